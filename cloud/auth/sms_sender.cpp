/*
 * Delivers sign-in codes in two ways: by running an external program, or by printing them to the
 * console. The program variant is a coroutine that waits for the process on the event loop and
 * reports each failure as an exception, which PhoneVerification::sendCode turns into its own
 * error.
 */
#include "cloud/auth/sms_sender.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace cloud::auth {

QCoro::Task<void> ProgramSmsSender::send(QString phoneNumber, QString code) {
    // A program that is not there fails at once rather than after the start time-out.
    const QString executable = QStandardPaths::findExecutable(program_);
    if (executable.isEmpty()) throw std::runtime_error("the SMS program was not found or cannot be run");
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    // The number and code come last, after the configured arguments. They are passed as separate
    // arguments without a shell, so they need no quoting.
    process->setArguments(leading_ + QStringList{phoneNumber, code});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    auto started = qCoro(*process).start();
    if (!co_await started) throw std::runtime_error("the SMS program could not be started");
    auto finished = qCoro(*process).waitForFinished(std::chrono::milliseconds(kTimeoutMs));
    if (!co_await finished) {
        process->kill();
        // This wait blocks, for at most a second, so that the killed process can end before its
        // QProcess is destroyed.
        process->waitForFinished(1000);
        throw std::runtime_error("the SMS program did not finish in time");
    }
    // The exit code only means something after a normal exit, so a crash is tested for first.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        throw std::runtime_error("the SMS program failed with exit code " + std::to_string(process->exitCode()));
}

QCoro::Task<void> ConsoleSmsSender::send(QString phoneNumber, QString code) {
    std::fprintf(stdout, "[Auth] development mode: sign-in code for %s is %s\n", qPrintable(phoneNumber),
                 qPrintable(code));
    // Output to a pipe or file may be buffered; flushing makes the code show up at once.
    std::fflush(stdout);
    // Makes this function a coroutine, although it never waits.
    co_return;
}

}  // namespace cloud::auth
