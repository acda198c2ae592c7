#pragma once

#include "core/utils/clock.h"
#include "platform/process_starter.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Frames drawn by the main window, and a way to ask it for one.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Calls `onFrame` after every frame drawn from now on, for the rest of the run.
    virtual void subscribe(std::function<void()> onFrame) = 0;
    virtual void requestFrame() = 0;
};

// Whether the main window "Zerbano POS" is minimised (no when it is not found or on any failure).
class WindowProbe {
public:
    virtual ~WindowProbe() = default;
    virtual bool isMainWindowMinimized() = 0;
};

// The heartbeat and the render watchdog. The heartbeat starts 10 s after start() and then
// logs the age of the last frame every 60 s. A frame age of 90 s alone only asks for a
// frame (a still screen draws nothing); when the next tick still finds no newer frame the
// renderer counts as frozen and the application restarts itself, within the restart budget,
// unless the window is minimised.
class RenderWatchdog {
public:
    static constexpr int64_t kStartDelayMs = 10'000;
    static constexpr int64_t kTickMs = 60'000;
    static constexpr int64_t kFrozenMicros = 90'000'000;

    struct Platform {
        FrameSource &frames;
        WindowProbe &window;
        ProcessStarter &starter;
        QString executablePath;
        std::function<void(int exitCode)> exitApplication;
    };

    // `folder` holds the restart record.
    RenderWatchdog(QString folder, Platform platform);
    ~RenderWatchdog();
    RenderWatchdog(const RenderWatchdog &) = delete;
    RenderWatchdog &operator=(const RenderWatchdog &) = delete;

    void start();
    bool isProbing() const { return probing_; }

    // The command that starts this executable again about five seconds from now.
    static ProcessCommand relaunchCommand(const QString &executablePath, bool windows);

    // The process-wide watchdog over the application's main window (WindowsLog::install).
    static void installForApplication(const QString &folder);

private:
    void startHeartbeat();
    void tick();
    void check(int64_t frameAgeMicros);
    void restartOrHold(int64_t seconds);
    int64_t lastFrameMicros();

    const QString folder_;
    Platform platform_;
    Clock::TimerId timer_ = 0;
    std::optional<int64_t> lastFrameMicros_;  // the current time at its first use
    bool probing_ = false;
    int64_t probeMicros_ = 0;
    bool restarting_ = false;
};
