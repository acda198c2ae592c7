/*
 * Logs a heartbeat and restarts the application when its main window stops drawing. One-shot
 * timers drive it: start leads to startHeartbeat, which subscribes to frames and schedules the
 * first tick, and each tick measures the frame age, runs check and schedules the next. It takes
 * two stale ticks to restart, the first to request a frame and a later one to find it unanswered.
 */
#include "core/logfile/render_watchdog.h"

#include "core/logfile/main_window_frames.h"
#include "core/logfile/restart_budget.h"
#include "core/utils/log.h"

#include <QCoreApplication>

RenderWatchdog::RenderWatchdog(QString folder, Platform platform)
    : folder_(std::move(folder)), platform_(std::move(platform)) {}

RenderWatchdog::~RenderWatchdog() {
    // The pending callback captures this, so it must not outlive the object. Zero means that no
    // timer is pending.
    if (timer_) Clock::instance().cancel(timer_);
}

void RenderWatchdog::start() {
    timer_ = Clock::instance().schedule(kStartDelayMs, [this] { startHeartbeat(); });
}

void RenderWatchdog::startHeartbeat() {
    timer_ = 0;
    try {
        platform_.frames.subscribe([this] { lastFrameMicros_ = Clock::instance().nowMicros(); });
    } catch (...) {
        // Without frames every tick reads a growing age; the probe then decides.
        logLine(QStringLiteral("[Watchdog] no frame signal: %1").arg(describeError(std::current_exception())));
    }
    timer_ = Clock::instance().schedule(kTickMs, [this] { tick(); });
}

int64_t RenderWatchdog::lastFrameMicros() {
    // With no frame yet, the age counts from the first tick. If none ever comes, ticks at 70, 130,
    // 190 and 250 s after start read about 0, 60, 120 and 180 s: the third probes and the fourth
    // may restart.
    if (!lastFrameMicros_) lastFrameMicros_ = Clock::instance().nowMicros();
    return *lastFrameMicros_;
}

void RenderWatchdog::tick() {
    timer_ = 0;
    try {
        const int64_t age = Clock::instance().nowMicros() - lastFrameMicros();
        logLine(QStringLiteral("heartbeat: last frame %1s ago").arg(age / 1'000'000));
        check(age);
    } catch (...) {
        // A failed check waits for the next tick.
        logLine(QStringLiteral("[Watchdog] check failed: %1").arg(describeError(std::current_exception())));
    }
    // Outside the try, so a failed check does not stop the heartbeat.
    if (!restarting_) timer_ = Clock::instance().schedule(kTickMs, [this] { tick(); });
}

void RenderWatchdog::check(int64_t frameAgeMicros) {
    if (frameAgeMicros < kFrozenMicros) {
        probing_ = false;
        return;
    }
    const int64_t seconds = frameAgeMicros / 1'000'000;
    if (!probing_) {
        probing_ = true;
        probeMicros_ = Clock::instance().nowMicros();
        logLine(QStringLiteral("watchdog: no frame for %1s — probing renderer").arg(seconds));
        platform_.frames.requestFrame();
        return;
    }
    // Matters when a tick runs late: a frame drawn just after the probe is then over 90 s old, yet
    // it still answers the probe.
    if (lastFrameMicros() > probeMicros_) {
        probing_ = false;
        return;
    }
    // Asked before the budget is touched, so a minimised window uses up no restart.
    if (platform_.window.isMainWindowMinimized()) {
        logLine(QStringLiteral("watchdog: window minimized — stale frames are normal"));
        return;
    }
    restartOrHold(seconds);
}

void RenderWatchdog::restartOrHold(int64_t seconds) {
    // On refusal the ticks continue, and a later one asks the budget again.
    if (!restart_budget::take(folder_, Clock::instance().nowMicros())) {
        logLine(QStringLiteral("watchdog: renderer stuck but restart budget spent — holding"));
        return;
    }
    logLine(QStringLiteral("=== watchdog: renderer frozen %1s, probe unanswered — restarting app ===").arg(seconds));
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    // Without a new process the frozen one stays: a restart must never end in no till at all.
    if (!platform_.starter.startDetached(relaunchCommand(platform_.executablePath, windows))) return;
    // Stops further ticks from being scheduled, since the exit call may return before the process
    // ends and another tick could start a second copy.
    restarting_ = true;
    platform_.exitApplication(0);
}

ProcessCommand RenderWatchdog::relaunchCommand(const QString &executablePath, bool windows) {
    // The start command reads its first quoted argument as a window title, so a quoted title has
    // to precede the path.
    if (windows) {
        // Six loopback echoes take about five seconds; by then this process has ended.
        return {QStringLiteral("cmd.exe"),
                {QStringLiteral("/c"), QStringLiteral("ping 127.0.0.1 -n 6 > nul & start \"\" \"%1\"")
                                           .arg(QString(executablePath).replace(QLatin1Char('/'), QLatin1Char('\\')))}};
    }
    // The path goes in as $0, never as shell text.
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 5; exec \"$0\""), executablePath}};
}

void RenderWatchdog::installForApplication(const QString &folder) {
    // Kept for the whole run and never destroyed: timers may still name them at exit.
    static auto *frames = new MainWindowFrames();
    static auto *probe = new DesktopWindowProbe();
    static auto *starter = new SystemProcessStarter();
    // Platform holds references to these objects, so they must live as long as the watchdog.
    static auto *watchdog =
        new RenderWatchdog(folder, Platform{*frames, *probe, *starter, QCoreApplication::applicationFilePath(),
                                            [](int code) { QCoreApplication::exit(code); }});
    watchdog->start();
}
