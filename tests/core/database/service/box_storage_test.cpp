/*
 * Tests where BoxStorage puts the box files: under the local data root if it can, otherwise in
 * Documents. The first start copies the box files from Documents and leaves a marker in both
 * folders, and either marker keeps later starts from copying again. A failed or slow copy falls
 * back to Documents without markers, so the next start can try again. Each test builds both places
 * inside a temporary folder and runs init() there, with a fixed clock for the marker's text.
 */
#include "core/database/box_storage.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

class BoxStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        docs_ = root_.filePath("Documents");
        local_ = root_.filePath("Local");
        data_ = local_ + "/Zerbano/data";
        QDir().mkpath(docs_);
        QDir().mkpath(local_);
    }

    static void write(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray read(const QString &path) {
        QFile f(path);
        // A missing file gives a text of its own, so it can't pass for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList files(const QString &folder) {
        // Hidden is needed to list ".migrated", whose name starts with a dot. Subfolders are not
        // listed.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QString init(BoxStorage::Places places) {
        box::BoxStore store;
        const QString folder = runTask(BoxStorage::init(store, std::move(places)));
        // The store must be pointed at the same folder that init() returns, whichever way the
        // choice went.
        EXPECT_EQ(store.folder(), folder);
        return folder;
    }
    BoxStorage::Places places() const { return BoxStorage::Places{local_, docs_}; }

    QTemporaryDir root_;
    QString docs_, local_, data_;
    // Gives the exact marker text "2025-01-02T09:30:15.250" expected below.
    ScopedManualClock clock_{DateTime::local(2025, 1, 2, 9, 30, 15, 250).microsecondsSinceEpoch()};
};

TEST_F(BoxStorageTest, WithoutLocalAppDataTheDocumentsFolderIsUsedQuietly) {
    write(docs_ + "/bills.box", "x");
    // A null string and an empty one both mean that there is no local data root.
    for (const QString &local : {QString(), QString("")}) {
        LogCapture log;
        EXPECT_EQ(init(BoxStorage::Places{local, docs_}), docs_);
        EXPECT_TRUE(log.lines().isEmpty());
    }
    EXPECT_EQ(files(docs_), QStringList{"bills.box"});
}

TEST_F(BoxStorageTest, FirstStartCopiesTheBoxFilesOnceAndMarksBothFolders) {
    // Only the .box and .boxc files directly in Documents are copied, which makes the 2 in the
    // log. The lock file, the text file and the nested box stay behind, and the older bills.box at
    // the target is overwritten.
    write(docs_ + "/bills.box", "bills");
    write(docs_ + "/menu_items.boxc", "compacting");
    write(docs_ + "/bills.lock", "");
    write(docs_ + "/notes.txt", "mine");
    write(docs_ + "/sub/inner.box", "nested");
    write(data_ + "/bills.box", "older copy");

    LogCapture log;
    EXPECT_EQ(init(places()), data_);
    EXPECT_EQ(files(data_), (QStringList{".migrated", "bills.box", "menu_items.boxc"}));
    EXPECT_EQ(read(data_ + "/bills.box"), "bills");
    EXPECT_EQ(read(data_ + "/.migrated"), "2025-01-02T09:30:15.250");
    EXPECT_EQ(read(docs_ + "/.zerbano-moved-to-localappdata"), data_.toUtf8());
    EXPECT_EQ(read(docs_ + "/bills.box"), "bills");  // a move only copies
    EXPECT_EQ(log.lines(), (QStringList{
                               QString("[BoxStorage] migrated 2 box file(s) from %1 to %2").arg(docs_, data_),
                               QString("[BoxStorage] boxes at %1 (off OneDrive)").arg(data_),
                           }));

    // The next start copies nothing.
    write(docs_ + "/bills.box", "changed later");
    LogCapture second;
    EXPECT_EQ(init(places()), data_);
    EXPECT_EQ(read(data_ + "/bills.box"), "bills");
    EXPECT_EQ(second.lines(), QStringList{QString("[BoxStorage] boxes at %1 (off OneDrive)").arg(data_)});
}

TEST_F(BoxStorageTest, TheDocumentsMarkerStandsForAnEarlierMove) {
    write(docs_ + "/bills.box", "bills");
    // Only Documents carries a marker here. That alone stops the copy, so bills.box is not brought
    // over, and the data folder then gets its own marker.
    write(docs_ + "/.zerbano-moved-to-localappdata", "/somewhere");
    LogCapture log;
    EXPECT_EQ(init(places()), data_);
    EXPECT_EQ(files(data_), QStringList{".migrated"});
    EXPECT_EQ(read(data_ + "/.migrated"), "2025-01-02T09:30:15.250");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(BoxStorageTest, NoDocumentsFolderMovesNothingAndSucceeds) {
    LogCapture log;
    // A missing source folder counts as a move of zero files, not as a failure, so the marker is
    // written.
    EXPECT_EQ(init(BoxStorage::Places{local_, root_.filePath("gone")}), data_);
    EXPECT_TRUE(QFile::exists(data_ + "/.migrated"));
    EXPECT_TRUE(log.contains("migrated 0 box file(s)"));
}

TEST_F(BoxStorageTest, AFailedCopyRemovesWhatItCopiedAndIsTriedAgain) {
    write(docs_ + "/a.box", "a");
    write(docs_ + "/b.box", "b");
    // a.box is copied before b.box fails and has to be removed again, or the data folder would be
    // left half filled.
    QDir().mkpath(data_ + "/b.box");  // a folder in the way of the second file

    LogCapture log;
    EXPECT_EQ(init(places()), docs_);
    EXPECT_EQ(files(data_), QStringList{});
    EXPECT_TRUE(log.contains("[BoxStorage] copy failed: cannot replace"));
    EXPECT_TRUE(log.contains("[BoxStorage] migration failed — staying in Documents"));
    // With no marker in Documents, the start after the obstacle is gone copies both files.
    EXPECT_FALSE(QFile::exists(docs_ + "/.zerbano-moved-to-localappdata"));

    QDir(data_ + "/b.box").removeRecursively();
    EXPECT_EQ(init(places()), data_);
    EXPECT_EQ(files(data_), (QStringList{".migrated", "a.box", "b.box"}));
}

TEST_F(BoxStorageTest, ACopyOverThirtySecondsCountsAsFailed) {
    QSemaphore started, release;
    BoxStorage::Places slow = places();
    // Replaces the copy with one that reports its start and then blocks, so the test decides when
    // it ends.
    slow.copy = [&](const QString &, const QString &) {
        started.release();
        release.acquire();
        return 3;
    };
    box::BoxStore store;
    auto init = BoxStorage::init(store, slow);
    // Waits until the copy is really running before any time passes.
    started.acquire();
    // One step short of the limit nothing is decided yet: the store still has no folder.
    clock_->advance(BoxStorage::kCopyTimeoutMs - 1);
    testing_support::drainEvents();
    EXPECT_TRUE(store.folder().isEmpty());
    LogCapture log;
    clock_->advance(1);
    EXPECT_EQ(runTask(std::move(init)), docs_);
    EXPECT_TRUE(log.contains("migration failed — staying in Documents"));

    // The copy must end before the semaphores, which the lambda holds by reference, go out of
    // scope. Its late result must neither move the store nor leave a marker.
    release.release();  // the copy ends late and changes nothing
    QThreadPool::globalInstance()->waitForDone();
    testing_support::drainEvents();
    EXPECT_EQ(store.folder(), docs_);
    EXPECT_FALSE(QFile::exists(data_ + "/.migrated"));
}

TEST_F(BoxStorageTest, ADataRootThatCannotBeMadeFallsBack) {
    // A plain file stands where the root folder should be, so no folder can be created below it.
    write(root_.filePath("file-not-folder"), "x");
    LogCapture log;
    EXPECT_EQ(init(BoxStorage::Places{root_.filePath("file-not-folder"), docs_}), docs_);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("[BoxStorage] init failed (cannot create"));
    EXPECT_TRUE(log.lines()[0].endsWith(") — falling back"));
}

}  // namespace
