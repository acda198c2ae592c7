#pragma once

#include <QCoroTask>
#include <QStringList>

#include <memory>
#include <vector>

namespace cloud::functions {

// PIN checks run on a few worker threads of their own: a slow stored hash holds neither the
// event loop nor the checks of other restaurants. Each restaurant's checks take turns on at
// most one worker; a check gives up inside its hashing once its budget is spent, and all of
// them give up when the checks are stopped.
class PinChecks {
public:
    static constexpr int kWorkers = 4;
    static constexpr int kMaxWaiting = 64;
    static constexpr int kMaxWaitingPerRestaurant = 8;
    static constexpr qint64 kBudgetMs = 5000;

    PinChecks(int workers = kWorkers, int maxWaiting = kMaxWaiting, qint64 budgetMs = kBudgetMs);
    // Abandons the running checks and waits only for them to notice (milliseconds).
    ~PinChecks();

    // For each stored hash, whether `pin` matches it. Fails with unavailable when too many
    // checks already wait (in all, or of this restaurant), with deadline-exceeded when the
    // checks of this one request are not done within the budget (counted from the request),
    // and with unavailable when the checks are stopped meanwhile (their owner is gone).
    QCoro::Task<std::vector<bool>> verify(QString restaurant, QString pin, QStringList hashes);
    // The same for a caller of no particular restaurant (they share one turn).
    QCoro::Task<std::vector<bool>> verify(QString pin, QStringList hashes) {
        return verify(QString(), std::move(pin), std::move(hashes));
    }

private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
    qint64 budgetMs_;
};

}  // namespace cloud::functions
