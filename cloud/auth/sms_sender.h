#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace cloud::auth {

// Hands a sign-in code to the phone. Fails (any exception) when the message could not be handed on.
class SmsSender {
public:
    virtual ~SmsSender() = default;
    virtual QCoro::Task<void> send(QString phoneNumber, QString code) = 0;
};

// Runs the configured program with the phone number and the code as its two last arguments,
// directly (never through a shell); a non-zero exit, a crash or 30 seconds without an end fail.
class ProgramSmsSender final : public SmsSender {
public:
    static constexpr int kTimeoutMs = 30'000;
    explicit ProgramSmsSender(QString program, QStringList leadingArguments = {})
        : program_(std::move(program)), leading_(std::move(leadingArguments)) {}
    QCoro::Task<void> send(QString phoneNumber, QString code) override;

private:
    QString program_;
    QStringList leading_;
};

// Development mode: writes the code to the server's console instead of sending it.
class ConsoleSmsSender final : public SmsSender {
public:
    QCoro::Task<void> send(QString phoneNumber, QString code) override;
};

}  // namespace cloud::auth
