#pragma once

#include <QCoroTask>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class QThreadPool;

namespace cloud::functions {

// PIN checks run on a few worker threads of their own: a slow stored hash holds neither the
// event loop nor, beyond its turn, the checks of other restaurants.
class PinChecks {
public:
    static constexpr int kWorkers = 4;
    static constexpr int kMaxWaiting = 64;
    static constexpr qint64 kBudgetMs = 5000;

    PinChecks(int workers = kWorkers, int maxWaiting = kMaxWaiting, qint64 budgetMs = kBudgetMs);
    ~PinChecks();

    // For each stored hash, whether `pin` matches it. Fails with unavailable when too many
    // checks already wait, and with deadline-exceeded when the checks of this one request
    // are not done within the budget (counted from the request), or unavailable when the
    // checks are stopped meanwhile (their owner is gone).
    QCoro::Task<std::vector<bool>> verify(QString pin, QStringList hashes);

private:
    std::unique_ptr<QThreadPool> pool_;
    std::shared_ptr<std::atomic<int>> waiting_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    int maxWaiting_;
    qint64 budgetMs_;
};

}  // namespace cloud::functions
