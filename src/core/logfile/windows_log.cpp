/*
 * Appends timestamped entries to one log file that the threads of a process share under a mutex.
 * open() settles the folder, rotates and opens the sink; writeLine() writes to it, drops it after
 * a failed write and lets a later text reopen it through reopenLocked(). The units written are
 * counted over the run, and passing the limit ends logging for good. install() opens the
 * process-wide log before the hooks are attached, so the start entry comes ahead of the messages
 * they route.
 */
#include "core/logfile/windows_log.h"

#include "core/logfile/log_hooks.h"
#include "core/logfile/render_watchdog.h"
#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

constexpr auto kReopenedEntry = "=== log sink reopened ===";
constexpr auto kHardStopEntry = "=== log hard-stop (runaway) — later lines dropped ===";
// Counted on top of each text's length, so a loop of empty texts also reaches the hard stop, with
// the default limit after about 131'000 entries.
constexpr int64_t kUnitsPerEntry = 32;

std::unique_ptr<QIODevice> openForAppend(const QString &path) {
    // Unbuffered, so a failing write is seen at once and the sink can be reopened.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return nullptr;
    return file;
}

}  // namespace

WindowsLog::WindowsLog(QString folder, Limits limits, FileOpener opener)
    : folder_(std::move(folder)), limits_(limits), opener_(opener ? std::move(opener) : FileOpener(openForAppend)) {}

WindowsLog::~WindowsLog() = default;

QString WindowsLog::defaultFolder() {
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    return QDir::cleanPath(QDir(base.isEmpty() ? QDir::currentPath() : base).filePath(QStringLiteral("Zerbano")));
}

bool WindowsLog::isHardStopped() const {
    std::lock_guard lock(mutex_);
    return hardStopped_;
}

bool WindowsLog::settleFolder() const {
    return QDir().mkpath(folder_);
}

void WindowsLog::rotate() const {
    const QString current = QDir(folder_).filePath(QString::fromLatin1(kLogName));
    const QString previous = QDir(folder_).filePath(QString::fromLatin1(kPrevLogName));
    const QFileInfo info(current);
    // A log of exactly the limit stays; by default 1'048'577 bytes is the smallest size that
    // rotates.
    if (!info.exists() || info.size() <= limits_.rotateAboveBytes) return;
    // When the older copy cannot be removed, the current log goes on growing.
    if (QFileInfo::exists(previous) && !QFile::remove(previous)) return;
    // QFile::rename does not overwrite, which is why the older copy has to be gone by now.
    QFile::rename(current, previous);
}

std::unique_ptr<QIODevice> WindowsLog::openFile() const {
    return opener_(QDir(folder_).filePath(QString::fromLatin1(kLogName)));
}

bool WindowsLog::writeEntry(QIODevice &file, const QString &text) const {
    const QByteArray entry =
        (QLatin1Char('[') + DateTime::now().toIso8601String() + QStringLiteral("] ") + text + QLatin1Char('\n'))
            .toUtf8();
    // A partial write counts as a failure too; the size compared is that of the UTF-8 bytes, not
    // of the text.
    return file.write(entry) == entry.size();
}

void WindowsLog::open() {
    std::lock_guard lock(mutex_);
    try {
        if (!settleFolder()) return;
        rotate();
        sink_ = openFile();
    } catch (...) {
        sink_.reset();
    }
    if (!sink_) return;
    if (writeEntry(*sink_, QString::fromLatin1(kStartEntry)))
        unitsWritten_ += QString::fromLatin1(kStartEntry).size() + kUnitsPerEntry;
    else
        sink_.reset();
}

// The caller must hold mutex_, which is not recursive and so is not locked here again.
bool WindowsLog::reopenLocked() {
    const int64_t now = Clock::instance().nowMicros();
    if (now - lastReopenMicros_ < limits_.reopenEveryMicros) return false;
    // Set before the attempt, so failed attempts are paced as well: by default a text 3 s after
    // one is dropped without touching the disk.
    lastReopenMicros_ = now;
    if (!settleFolder()) return false;
    auto file = openFile();
    if (!file || !writeEntry(*file, QString::fromUtf8(kReopenedEntry))) return false;
    sink_ = std::move(file);
    return true;
}

void WindowsLog::writeLine(const QString &text) {
    // A message raised while writing (a Qt warning of the file) would come back here.
    thread_local bool writing = false;
    // Checked before locking, because the thread of a nested call already holds mutex_. The flag
    // is per thread, so other threads wait for the lock instead of losing their text.
    if (writing) return;
    writing = true;
    const auto done = qScopeGuard([] { writing = false; });
    std::lock_guard lock(mutex_);
    try {
        if (!sink_ && (hardStopped_ || !reopenLocked())) return;
        if (!writeEntry(*sink_, text)) {
            sink_.reset();  // the next text tries to reopen it
            return;
        }
        unitsWritten_ += text.size() + kUnitsPerEntry;
        if (unitsWritten_ > limits_.hardStopAboveUnits) {
            hardStopped_ = true;
            // The text that crossed the limit is already written. With sink_ now empty and
            // hardStopped_ set, later texts return before a reopen is tried.
            auto last = std::move(sink_);
            writeEntry(*last, QString::fromUtf8(kHardStopEntry));
            last->close();
        }
    } catch (...) {
        sink_.reset();
    }
}

namespace {
std::unique_ptr<WindowsLog> g_log;
}

WindowsLog *WindowsLog::instance() {
    return g_log.get();
}

void WindowsLog::install(const QString &folder) {
    if (g_log) return;
    try {
        g_log = std::make_unique<WindowsLog>(folder);
        g_log->open();
        // Constructed after g_log, so at exit the hooks are destroyed before the log they refer
        // to.
        static LogHooks hooks(*g_log);
        RenderWatchdog::installForApplication(folder);
    } catch (...) {
        // Whatever was set up so far stays; the application starts either way.
        logLine(QStringLiteral("[Log] file log not started: %1").arg(describeError(std::current_exception())));
    }
}
