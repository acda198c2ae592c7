/*
 * Exercises the log writer against a temporary folder and a hand-driven clock, comparing the whole
 * file text so that stamps, order and lost entries all show. Where a sink has to fail, a test
 * passes its own opener to the log and flips a flag between writes, because a lost sink is only
 * opened again by a later write. The remaining tests cover the hooks that feed the log while they
 * are alive and the choice of the default folder.
 */
#include "core/logfile/windows_log.h"
#include "core/logfile/log_hooks.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// 2023-11-15T03:43:20.000 in Asia/Kolkata.
constexpr int64_t kStart = 1'700'000'000'000'000;
// kStart is 22:13:20 UTC on 14 November; adding 5 h 30 min gives 03:43:20 on the 15th, so the
// expected stamps need a local time of UTC+5:30.
const QString kStamp = QStringLiteral("[2023-11-15T03:43:20.000] ");

// Returns a marker instead of failing, so a comparison tells an absent file from an empty one.
QString readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// ASSERT_TRUE only returns from this helper, not from the calling test. The file closes when f
// goes out of scope, so the content is on disk before a log opens it.
void writeFile(const QString &path, const QByteArray &content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

class LogFolder : public ::testing::Test {
protected:
    QString path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    QString log() const { return readFile(path("zerbano.log")); }

    ScopedManualClock clock{kStart};
    QTemporaryDir dir;
};

TEST_F(LogFolder, StartsWithTheStartEntryAndWritesStampedEntries) {
    WindowsLog log(QDir(dir.path()).filePath(QStringLiteral("a/b")));
    log.open();
    log.writeLine(QStringLiteral("[KOT] FAILED order 7"));
    // advance counts milliseconds and setNowMicros microseconds: one step here turns .000 into
    // .001, while the 1'234'567 below prints as 21.234567 because it is no whole millisecond.
    clock->advance(1);
    // A text of several lines is one entry: only its first line gets a stamp.
    log.writeLine(QStringLiteral("Error: boom\n#0 frame one"));
    clock->setNowMicros(kStart + 1'234'567);
    log.writeLine(QStringLiteral("µs"));
    EXPECT_EQ(readFile(QDir(dir.path()).filePath(QStringLiteral("a/b/zerbano.log"))),
              kStamp + "=== Zerbano POS 2.5.38 start ===\n" + kStamp + "[KOT] FAILED order 7\n" +
                  "[2023-11-15T03:43:20.001] Error: boom\n#0 frame one\n" + "[2023-11-15T03:43:21.234567] µs\n");
}

TEST_F(LogFolder, AppendsAcrossRuns) {
    writeFile(path("zerbano.log"), "old run\n");
    // The temporary log is destroyed at the end of this statement, before the file is read back.
    WindowsLog(dir.path()).open();
    EXPECT_EQ(log(), QStringLiteral("old run\n") + kStamp + "=== Zerbano POS 2.5.38 start ===\n");
}

TEST_F(LogFolder, RotatesOnlyALogAboveOneMebibyte) {
    struct Case {
        qsizetype size;
        bool rotated;
    };
    // The limit itself still fits: 1'048'576 bytes are appended to, one byte more moves the file
    // to zerbano.prev.log and replaces the older one there. Both files are rewritten in each
    // round, so the rounds do not affect each other.
    for (const Case c : {Case{1'048'576, false}, Case{1'048'577, true}}) {
        SCOPED_TRACE(c.size);
        writeFile(path("zerbano.log"), QByteArray(c.size, 'x'));
        writeFile(path("zerbano.prev.log"), "older");
        WindowsLog(dir.path()).open();
        const QString start = kStamp + "=== Zerbano POS 2.5.38 start ===\n";
        if (c.rotated) {
            EXPECT_EQ(QFileInfo(path("zerbano.prev.log")).size(), c.size);
            EXPECT_EQ(log(), start);
        } else {
            EXPECT_EQ(readFile(path("zerbano.prev.log")), QStringLiteral("older"));
            EXPECT_EQ(QFileInfo(path("zerbano.log")).size(), c.size + start.toUtf8().size());
        }
    }
}

TEST_F(LogFolder, HardStopWritesTheEntryThatCrossesTheLimitThenDropsEverything) {
    // The start entry counts 32 + 32 = 64 units; each 18-character text 50 more.
    WindowsLog log(dir.path(), WindowsLog::Limits{.hardStopAboveUnits = 164});
    log.open();
    log.writeLine(QStringLiteral("line one 123456789"));  // 114
    log.writeLine(QStringLiteral("line two 123456789"));  // 164: not above
    EXPECT_FALSE(log.isHardStopped());
    log.writeLine(QStringLiteral("line three 1234567"));  // 214: written, then the stop
    EXPECT_TRUE(log.isHardStopped());
    // A minute is far beyond the five seconds after which a lost sink may be reopened, which shows
    // that a hard stop does not lapse with time.
    clock->advance(60'000);
    log.writeLine(QStringLiteral("dropped"));
    const QString start = kStamp + "=== Zerbano POS 2.5.38 start ===\n";
    EXPECT_EQ(this->log(), start + kStamp + "line one 123456789\n" + kStamp + "line two 123456789\n" + kStamp +
                               "line three 1234567\n" + kStamp +
                               "=== log hard-stop (runaway) — later lines dropped ===\n");
}

// A log file whose writes fail while `failing` is set.
class FlakyFile : public QBuffer {
public:
    // Both pointers are borrowed and must outlive the sink. Content lives outside the buffer, so
    // it survives when the log lets go of one sink and opens the next, and the flag is read at
    // each write, so a test can flip it while the sink is open.
    FlakyFile(QByteArray *content, const bool *failing) : QBuffer(content), failing_(failing) {}

protected:
    qint64 writeData(const char *data, qint64 len) override { return *failing_ ? -1 : QBuffer::writeData(data, len); }

private:
    const bool *failing_;
};

TEST_F(LogFolder, AFailedWriteReopensTheSinkAtMostEveryFiveSeconds) {
    QByteArray content;
    bool failing = false;
    int opens = 0;
    WindowsLog log(dir.path(), {}, [&](const QString &) -> std::unique_ptr<QIODevice> {
        ++opens;
        auto file = std::make_unique<FlakyFile>(&content, &failing);
        // Append is needed: a QBuffer opened with WriteOnly alone truncates, and each reopen would
        // wipe the earlier entries.
        file->open(QIODevice::WriteOnly | QIODevice::Append);
        return file;
    });
    log.open();
    failing = true;
    log.writeLine(QStringLiteral("lost, sink forgotten"));
    failing = false;
    // The first reopen of the run is allowed at once.
    log.writeLine(QStringLiteral("after first reopen"));
    failing = true;
    log.writeLine(QStringLiteral("lost again"));
    failing = false;
    // The first reopen happened at 0 ms, so at 4'999 ms the text is dropped without calling the
    // opener, and at 5'000 ms the next attempt is allowed. That makes three opens: the initial one
    // and two reopens.
    clock->advance(4'999);
    log.writeLine(QStringLiteral("dropped within five seconds"));
    clock->advance(1);
    log.writeLine(QStringLiteral("after second reopen"));
    EXPECT_EQ(opens, 3);
    const QString t5 = QStringLiteral("[2023-11-15T03:43:25.000] ");
    EXPECT_EQ(QString::fromUtf8(content), kStamp + "=== Zerbano POS 2.5.38 start ===\n" + kStamp +
                                              "=== log sink reopened ===\n" + kStamp + "after first reopen\n" + t5 +
                                              "=== log sink reopened ===\n" + t5 + "after second reopen\n");
}

TEST_F(LogFolder, AnUnopenableLogDropsTextsUntilAReopenSucceeds) {
    bool refuse = true;
    WindowsLog log(dir.path(), {}, [&](const QString &p) -> std::unique_ptr<QIODevice> {
        if (refuse) return nullptr;
        auto file = std::make_unique<QFile>(p);
        // Unbuffered lets the text reach the disk while the log still holds the file, which is
        // when it is read below.
        file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        return file;
    });
    log.open();
    log.writeLine(QStringLiteral("dropped: the reopen fails"));
    refuse = false;
    // A failed attempt starts the five-second wait too, so this text is lost although the opener
    // would now succeed.
    log.writeLine(QStringLiteral("dropped: last attempt under five seconds ago"));
    clock->advance(5'000);
    log.writeLine(QStringLiteral("kept"));
    const QString t5 = QStringLiteral("[2023-11-15T03:43:25.000] ");
    EXPECT_EQ(this->log(), t5 + "=== log sink reopened ===\n" + t5 + "kept\n");
}

TEST_F(LogFolder, HooksRouteLogLinesAndQtMessagesIntoTheLog) {
    WindowsLog log(dir.path());
    log.open();
    {
        // The hooks work for the length of this block; their destructor detaches the log, so the
        // line after it must not reach the file.
        LogHooks hooks(log);
        logLine(QStringLiteral("[Printer] resume: retrying"));
        qDebug().noquote() << "plain debug";
        qWarning().noquote() << "a warning";
    }
    logLine(QStringLiteral("after the hooks: console only"));
    const QString text = this->log();
    EXPECT_TRUE(text.contains(kStamp + "[Printer] resume: retrying\n"));
    EXPECT_TRUE(text.contains(kStamp + "plain debug\n"));
    EXPECT_TRUE(text.contains(kStamp + "QT ERROR (warning): a warning"));
    EXPECT_FALSE(text.contains(QStringLiteral("console only")));
}

TEST(LogHooksTest, UncaughtEntryKeepsErrorAndPlaceInOneEntry) {
    EXPECT_EQ(LogHooks::uncaughtEntry(QStringLiteral("boom"), QStringLiteral("in a timer")),
              QStringLiteral("UNCAUGHT: boom\nin a timer"));
}

TEST(WindowsLogFolderTest, FollowsLocalAppDataElseTheCurrentFolder) {
    const QByteArray saved = qgetenv("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", "/tmp/lad");
    EXPECT_EQ(WindowsLog::defaultFolder(), QStringLiteral("/tmp/lad/Zerbano"));
    qunsetenv("LOCALAPPDATA");
    EXPECT_EQ(WindowsLog::defaultFolder(), QDir::current().filePath(QStringLiteral("Zerbano")));
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so this restores exactly what was there.
    if (!saved.isNull()) qputenv("LOCALAPPDATA", saved);
}

}  // namespace
