#pragma once

#include <QString>

#include <exception>
#include <functional>

// The process-wide diagnostic log. Lines carry their bracketed tag ("[Printer] ...").
// Until the log file is installed, lines reach the debug console, and the first lines are kept
// for the file: installing it writes them there first.
void logLine(const QString &text);

// The message of an error for a log line; "unknown error" for one that is no std::exception.
QString describeError(std::exception_ptr error);

using LogSink = std::function<void(const QString &)>;
// Routes every later line to `sink` (the log file); an empty sink restores the console.
void setLogSink(LogSink sink);

// Keeps a copy of every line logged while it lives (tests read what was logged).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const QStringList &lines() const;
    bool contains(const QString &fragment) const;

private:
    struct Impl;
    Impl *d;
};
