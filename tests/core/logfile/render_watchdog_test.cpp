/*
 * Drives RenderWatchdog through simulated time and checks when it logs, probes the renderer,
 * restarts the application or holds back. Rig joins the watchdog to a manual clock and to fakes
 * for frames, window state, process start and exit; moving the clock runs the heartbeats, and the
 * tests read the results from the log, the fakes and the restart record on disk. Ticks fall at
 * seconds 70, 130, 190 and so on, and most expected ages follow from the last frame before a tick.
 * The final tests cover the relaunch command and the real widget-based frame source.
 */
#include "core/logfile/render_watchdog.h"
#include "core/logfile/main_window_frames.h"
#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Microseconds since the epoch, on a whole second. Rig::at(10) therefore moves the clock to
// 1'700'000'010'000'000.
constexpr int64_t kStart = 1'700'000'000'000'000;

struct FakeFrames : FrameSource {
    // Stays empty until the watchdog subscribes, which lets tests see whether frames are being
    // watched yet.
    std::function<void()> onFrame;
    int requests = 0;
    void subscribe(std::function<void()> fn) override { onFrame = std::move(fn); }
    void requestFrame() override { ++requests; }
};

struct FakeWindow : WindowProbe {
    bool minimized = false;
    bool isMainWindowMinimized() override { return minimized; }
};

struct FakeStarter : ProcessStarter {
    bool succeeds = true;
    std::vector<ProcessCommand> started;
    bool startDetached(const ProcessCommand &command) override {
        // The command is recorded before the outcome is returned, so a failed start is counted
        // too.
        started.push_back(command);
        return succeeds;
    }
};

// A watchdog started at kStart over fakes, with a clock the test moves.
struct Rig {
    // Starting in the constructor body means that every member below already exists, and second 0
    // is the moment the Rig is built.
    Rig() { watchdog.start(); }

    // Moves the clock to `seconds` after the watchdog started, running heartbeats on the way.
    void at(int64_t seconds) { clock->advance((kStart + seconds * 1'000'000 - clock->nowMicros()) / 1000); }
    // Seconds count from the start, not from the previous call, so successive times must ascend.
    // Frames can be delivered from second 10 on, when the watchdog subscribes; the assertion
    // leaves only this helper, not the calling test.
    void frameAt(int64_t seconds) {
        at(seconds);
        ASSERT_TRUE(frames.onFrame) << "frames are not watched yet";
        frames.onFrame();
    }
    // A record that was never written reads as an empty string.
    QString record() const {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("watchdog_restarts.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString iso(int64_t seconds) {
        return DateTime::fromMicrosecondsSinceEpoch(kStart + seconds * 1'000'000).toIso8601String();
    }

    // Declaration order matters: the clock comes first so that the watchdog is built under manual
    // time, and the watchdog comes last because it uses the directory and the fakes. Destruction
    // runs in reverse, so it goes before them. The exit callback captures this, so a Rig must stay
    // where it was built.
    ScopedManualClock clock{kStart};
    QTemporaryDir dir;
    LogCapture log;
    FakeFrames frames;
    FakeWindow window;
    FakeStarter starter;
    std::vector<int> exits;
    RenderWatchdog watchdog{dir.path(), RenderWatchdog::Platform{frames, window, starter, QStringLiteral("/opt/z/pos"),
                                                                 [this](int code) { exits.push_back(code); }}};
};

class Watchdog : public ::testing::Test, protected Rig {};

TEST_F(Watchdog, HeartbeatStartsTenSecondsAfterStartThenTicksEveryMinute) {
    at(9);
    EXPECT_FALSE(frames.onFrame);
    at(10);
    EXPECT_TRUE(frames.onFrame);
    at(69);
    EXPECT_TRUE(log.lines().isEmpty());
    at(70);  // no frame yet: the last frame takes the time of its first use
    frameAt(100);
    at(130);
    EXPECT_EQ(log.lines(), QStringList({"heartbeat: last frame 0s ago", "heartbeat: last frame 30s ago"}));
}

// The tick at second 130 sees a frame from second 41 as 89s old and one from second 40 as 90s old,
// so the limit itself already counts as stale. Each case builds its own Rig, because time has
// moved on after the first.
TEST(WatchdogTest, AFrameAgeOfNinetySecondsStartsAProbeAndEightyNineDoesNot) {
    struct Case {
        int64_t frame;
        bool probes;
    };
    for (const Case c : {Case{41, false}, Case{40, true}}) {
        SCOPED_TRACE(c.frame);
        Rig rig;
        rig.frameAt(c.frame);
        rig.at(130);
        EXPECT_EQ(rig.watchdog.isProbing(), c.probes);
        EXPECT_EQ(rig.log.contains(QStringLiteral("watchdog: no frame for 90s — probing renderer")), c.probes);
        EXPECT_EQ(rig.frames.requests, c.probes ? 1 : 0);
    }
}

// With the last frame at second 10, tick 70 sees 60s and only logs, tick 130 sees 120s and probes,
// and tick 190 sees 180s with no answer and restarts. A restart therefore takes two stale ticks in
// a row.
TEST_F(Watchdog, FrozenWindowIsProbedThenRestartedThroughTheStarter) {
    frameAt(10);
    at(130);
    EXPECT_EQ(frames.requests, 1);
    EXPECT_TRUE(starter.started.empty());
    at(190);
    // mid(1) skips the plain heartbeat of tick 70.
    EXPECT_EQ(log.lines().mid(1), QStringList({
                                      "heartbeat: last frame 120s ago",
                                      "watchdog: no frame for 120s — probing renderer",
                                      "heartbeat: last frame 180s ago",
                                      "=== watchdog: renderer frozen 180s, probe unanswered — restarting app ===",
                                  }));
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0], RenderWatchdog::relaunchCommand(QStringLiteral("/opt/z/pos"), false));
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(record(), iso(190));
    at(400);  // the process is ending: no further ticks
    EXPECT_EQ(log.lines().size(), 5);
}

// The frame at 150 is 40s old at tick 190, which ends the probe. At tick 250 it is 100s old, so
// the cycle begins again with a probe.
TEST_F(Watchdog, AFrameAfterTheProbeAnswersIt) {
    frameAt(10);
    at(130);
    frameAt(150);
    at(190);
    EXPECT_FALSE(watchdog.isProbing());
    at(250);  // frozen again: a new probe, not a restart
    EXPECT_TRUE(watchdog.isProbing());
    EXPECT_EQ(frames.requests, 2);
    EXPECT_TRUE(starter.started.empty());
}

// Being minimised does not stop the probe at tick 130; it blocks the restart that would follow at
// ticks 190, 250 and 310, hence three equal lines.
TEST_F(Watchdog, MinimisedWindowNeverRestarts) {
    window.minimized = true;
    frameAt(10);
    at(310);
    EXPECT_EQ(log.lines().filter(QStringLiteral("watchdog:")),
              QStringList({"watchdog: no frame for 120s — probing renderer",
                           "watchdog: window minimized — stale frames are normal",
                           "watchdog: window minimized — stale frames are normal",
                           "watchdog: window minimized — stale frames are normal"}));
    EXPECT_TRUE(starter.started.empty());
    EXPECT_TRUE(exits.empty());
}

// The file is written after the watchdog has started, so the history has to be read when a restart
// is due. At tick 190 the two entries are 3190s and 90s old, and at tick 250 they are 3250s and
// 150s old; both times they use up the budget. Holding back must leave the record unchanged.
TEST_F(Watchdog, SpentBudgetHoldsOnEveryFrozenTick) {
    QFile f(QDir(dir.path()).filePath(QStringLiteral("watchdog_restarts.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray earlier = (iso(-3000) + "\n" + iso(100)).toUtf8();
    f.write(earlier);
    f.close();
    frameAt(10);
    at(250);
    EXPECT_EQ(log.lines().filter(QStringLiteral("watchdog:")),
              QStringList({"watchdog: no frame for 120s — probing renderer",
                           "watchdog: renderer stuck but restart budget spent — holding",
                           "watchdog: renderer stuck but restart budget spent — holding"}));
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(record().toUtf8(), earlier);
}

TEST_F(Watchdog, AFailedRelaunchKeepsTheApplicationRunning) {
    starter.succeeds = false;
    frameAt(10);
    at(190);
    EXPECT_EQ(starter.started.size(), 1u);
    EXPECT_TRUE(exits.empty());
    at(250);  // still watching
    // Ticks 70, 130, 190 and 250 make four heartbeats, so the failed start at 190 did not stop the
    // timer.
    EXPECT_EQ(log.lines().filter(QStringLiteral("heartbeat:")).size(), 4);
}

// Six pings go out about a second apart, which gives roughly five seconds. The empty quotes after
// start fill its window title, which would otherwise swallow the quoted path, and forward slashes
// become backslashes. In the shell form, the argument after the script arrives as $0, so quotes
// and semicolons in a path remain plain text.
TEST(RelaunchCommandTest, WaitsAboutFiveSecondsThenStartsTheSameExecutable) {
    EXPECT_EQ(
        RenderWatchdog::relaunchCommand(QStringLiteral("C:/Program Files/Zerbano/zerbano-pos.exe"), true),
        (ProcessCommand{"cmd.exe",
                        {"/c", R"(ping 127.0.0.1 -n 6 > nul & start "" "C:\Program Files\Zerbano\zerbano-pos.exe")"}}));
    // Elsewhere the path is an argument of the shell, never part of its script.
    EXPECT_EQ(RenderWatchdog::relaunchCommand(QStringLiteral("/opt/z/it's \"odd\"; rm"), false),
              (ProcessCommand{"/bin/sh", {"-c", R"(sleep 5; exec "$0")", "/opt/z/it's \"odd\"; rm"}}));
}

// The two widgets differ only in their titles, and that decides whose paints are counted.
TEST(MainWindowFramesTest, CountsPaintsOfTheMainWindowOnlyAndAsksItForFrames) {
    QWidget main;
    main.setWindowTitle(QStringLiteral("Zerbano POS"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Something else"));
    MainWindowFrames frames;
    int count = 0;
    frames.subscribe([&] { ++count; });
    other.show();
    other.repaint();
    testing_support::drainEvents();
    EXPECT_EQ(count, 0);
    main.show();
    testing_support::drainEvents();
    // How many paints a show causes is not fixed, so the count is kept and the requested frame
    // only has to raise it.
    const int afterShow = count;
    EXPECT_GT(afterShow, 0);
    frames.requestFrame();
    testing_support::drainEvents();
    EXPECT_GT(count, afterShow);
    EXPECT_FALSE(DesktopWindowProbe().isMainWindowMinimized());
    main.showMinimized();
    testing_support::drainEvents();
    // The expected value comes from the widget itself, so the check holds whether or not the
    // platform really minimises the window.
    EXPECT_EQ(DesktopWindowProbe().isMainWindowMinimized(), main.isMinimized());
}

}  // namespace
