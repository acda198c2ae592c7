#pragma once

#include <QString>
#include <QStringList>

// A program with its arguments, kept as data so callers can be checked without running it.
struct ProcessCommand {
    QString program;
    QStringList arguments;

    bool operator==(const ProcessCommand &) const = default;
};

// Starts programs that outlive this process.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Returns once the new process exists; false when it could not be started.
    virtual bool startDetached(const ProcessCommand &command) = 0;
};

// The operating system's process creation. On Windows the arguments are handed to the
// program verbatim, joined by spaces: the command interpreter parses its own line.
class SystemProcessStarter final : public ProcessStarter {
public:
    bool startDetached(const ProcessCommand &command) override;
};
