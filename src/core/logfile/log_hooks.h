#pragma once

#include <QString>
#include <QtGlobal>

#include <exception>

class WindowsLog;

// Routes every diagnostic line into a log while it lives: logLine(), Qt's own messages
// (warnings and errors marked as such) and errors that would end the process. Each line
// still reaches the console the way it did before. One at a time per process.
class LogHooks {
public:
    explicit LogHooks(WindowsLog &log);
    ~LogHooks();
    LogHooks(const LogHooks &) = delete;
    LogHooks &operator=(const LogHooks &) = delete;

    // The entry for an error that escaped to the event loop or the process edge.
    static QString uncaughtEntry(const QString &error, const QString &where);
    // The entry for a Qt message; warnings and worse carry the toolkit-error prefix.
    static QString qtEntry(QtMsgType type, const QMessageLogContext &context, const QString &message);

private:
    QtMessageHandler previousHandler_;
    std::terminate_handler previousTerminate_;
};
