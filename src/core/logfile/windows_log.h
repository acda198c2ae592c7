#pragma once

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// How big the log may grow: rotation at start, the hard stop of one run, the reopen pace.
struct LogLimits {
    int64_t rotateAboveBytes = 1'048'576;
    int64_t hardStopAboveUnits = 4'194'304;
    int64_t reopenEveryMicros = 5'000'000;
};

// The run's plain-text log "zerbano.log": rotated at start when it grew too big, one
// "[<local ISO time>] <text>" entry per line, a hard stop for a run that logs in a loop,
// and a reopen (at most every few seconds) after a failed write. Never throws.
class WindowsLog {
public:
    using Limits = LogLimits;
    // Opens a file for appending (created when missing); null when it cannot be opened.
    using FileOpener = std::function<std::unique_ptr<QIODevice>(const QString &path)>;

    static constexpr auto kLogName = "zerbano.log";
    static constexpr auto kPrevLogName = "zerbano.prev.log";
    static constexpr auto kStartEntry = "=== Zerbano POS 2.5.38 start ===";

    explicit WindowsLog(QString folder, Limits limits = {}, FileOpener opener = {});
    ~WindowsLog();
    WindowsLog(const WindowsLog &) = delete;
    WindowsLog &operator=(const WindowsLog &) = delete;

    // Settles the folder, rotates an oversized log, opens it and writes the start entry.
    void open();
    // Writes one entry (a text with line breaks stays one entry) or drops it.
    void writeLine(const QString &text);

    QString folder() const { return folder_; }
    bool isHardStopped() const;

    // The log folder: "Zerbano" in LOCALAPPDATA, else "Zerbano" under the current folder.
    static QString defaultFolder();

    // Process-wide: opens the log in `folder`, routes logLine(), Qt's messages and uncaught
    // errors into it, and starts the heartbeat with the render watchdog 10 s later.
    // Called once by main after the cloud start; never fails.
    static void install(const QString &folder = defaultFolder());
    // The installed log, or null before install().
    static WindowsLog *instance();

private:
    bool settleFolder() const;
    void rotate() const;
    std::unique_ptr<QIODevice> openFile() const;
    bool reopenLocked();
    bool writeEntry(QIODevice &file, const QString &text) const;

    const QString folder_;
    const Limits limits_;
    const FileOpener opener_;
    mutable std::mutex mutex_;
    std::unique_ptr<QIODevice> sink_;
    bool hardStopped_ = false;
    int64_t unitsWritten_ = 0;
    int64_t lastReopenMicros_ = 0;  // the epoch, so the first reopen is always allowed
};
