/*
 * Checks that FileExistsCache asks the file system once per path and then answers from memory,
 * even after the files have changed. Each test puts files in a temporary folder, asks the cache
 * through exists() or prewarm(), and reads from CountingChecker how often the real check ran. The
 * counts matter as much as the answers, because a right answer alone would not show where it came
 * from.
 */
#include "platform/file_exists_cache.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

namespace {

// Counts the file-system questions per path; the real check underneath.
struct CountingChecker {
    // Held by shared pointers, so the checker given to a cache and the struct in the fixture use
    // the same counts.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<QHash<QString, int>> asked = std::make_shared<QHash<QString, int>>();

    // The lambda captures the pointers, not this. It counts before it can throw, so a failing
    // check is counted too, and the guard releases the mutex on the way out.
    FileExistsCache::Checker checker() const {
        return [mutex = mutex, asked = asked](const QString &path) {
            std::lock_guard lock(*mutex);
            ++(*asked)[path];
            if (path.endsWith(QStringLiteral("throws"))) throw std::runtime_error("unreadable");
            return QFile::exists(path);
        };
    }
    // value() gives 0 for a path that was not asked for and adds no entry.
    int count(const QString &path) const {
        std::lock_guard lock(*mutex);
        return asked->value(path);
    }
};

class PictureFiles : public ::testing::Test {
protected:
    QString touch(const char *name) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    QTemporaryDir dir;
    CountingChecker counting;
    // Must stay below counting, which has to be built before checker() is called on it.
    FileExistsCache cache{counting.checker()};
};

TEST_F(PictureFiles, FirstAnswerIsKeptForTheWholeRun) {
    const QString photo = touch("a.jpg");
    const QString later = QDir(dir.path()).filePath(QStringLiteral("later.jpg"));
    EXPECT_TRUE(cache.exists(photo));
    EXPECT_FALSE(cache.exists(later));
    // The disk now says the opposite of both earlier answers, so only remembered ones can pass.
    QFile::remove(photo);
    touch("later.jpg");
    EXPECT_TRUE(cache.exists(photo));
    EXPECT_FALSE(cache.exists(later));
    EXPECT_EQ(counting.count(photo), 1);
    EXPECT_EQ(counting.count(later), 1);
}

TEST_F(PictureFiles, AFailingCheckCountsAsMissing) {
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("throws"));
    EXPECT_FALSE(cache.exists(bad));
    // A second cache with its own memory but the same counter, hence the total of 2 below.
    FileExistsCache warmed(counting.checker());
    testing_support::runTask(warmed.prewarm({bad, touch("ok.jpg")}));
    EXPECT_TRUE(warmed.remembers(bad));
    EXPECT_FALSE(warmed.exists(bad));
    EXPECT_EQ(counting.count(bad), 2);  // once per memory
}

TEST_F(PictureFiles, PrewarmChecksEachNewPathOnceAndSkipsEmptyAndKnownOnes) {
    const QString a = touch("a.jpg");
    const QString b = QDir(dir.path()).filePath(QStringLiteral("missing.jpg"));
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("throws"));
    const QString known = touch("known.jpg");
    cache.exists(known);
    // Six entries but only three new checks: a comes twice, one path is empty, and known keeps its
    // count of 1 from the call above.
    testing_support::runTask(cache.prewarm({a, QString(), b, a, known, bad}));
    for (const QString &p : {a, b, known, bad}) EXPECT_EQ(counting.count(p), 1) << p.toStdString();
    EXPECT_EQ(counting.count(QString()), 0);
    EXPECT_FALSE(cache.remembers(QString()));
    // Answers now come from memory.
    QFile::remove(a);
    EXPECT_TRUE(cache.exists(a));
    EXPECT_FALSE(cache.exists(b));
    EXPECT_FALSE(cache.exists(bad));
    EXPECT_EQ(counting.count(a), 1);
}

}  // namespace
