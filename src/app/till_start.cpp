/*
 * Wraps the start-up so that a local store failure ends in an error screen rather than an
 * exception. The store step is replaced by one that records its exception in a shared slot and
 * rethrows it, which stops runStartup; the filled slot then tells that failure apart from those of
 * the other steps.
 */
#include "app/till_start.h"

#include "core/utils/log.h"

namespace {

// Both arguments are taken by value, so they stay in the coroutine's frame across the await.
QCoro::Task<void> openNotingFailure(std::function<QCoro::Task<void>()> open,
                                    std::shared_ptr<std::exception_ptr> failure) {
    try {
        auto opening = open();
        co_await opening;
    } catch (...) {
        *failure = std::current_exception();
        throw;
    }
}

}  // namespace

QCoro::Task<std::unique_ptr<StoreErrorScreen>> startTill(StartupSteps steps, std::function<QString()> storeFolder) {
    auto failure = std::make_shared<std::exception_ptr>();
    // Copied before steps is moved away, as the failure path below still needs it.
    const std::function<void()> installLog = steps.installLog;
    steps.openLocalStore = [open = std::move(steps.openLocalStore), failure] {
        return openNotingFailure(open, failure);
    };
    try {
        auto startup = runStartup(std::move(steps));
        co_await startup;
    } catch (...) {
        if (!*failure) throw;
    }
    if (!*failure) co_return std::unique_ptr<StoreErrorScreen>();
    const StoreProblem problem = storeProblemOf(*failure, storeFolder());
    // The start stopped before the log file was installed: install it so the cause is kept there.
    if (installLog) installLog();
    logLine(QStringLiteral("[Startup] local store could not be opened: %1 (data folder %2)")
                .arg(problem.cause, problem.folder));
    auto screen = std::make_unique<StoreErrorScreen>(problem);
    screen->show();
    co_return screen;
}
