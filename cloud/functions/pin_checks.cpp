#include "cloud/functions/pin_checks.h"

#include "cloud/value/error.h"
#include "core/security/pin_hash.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace cloud::functions {

PinChecks::PinChecks(int workers, int maxWaiting, qint64 budgetMs)
    : pool_(std::make_unique<QThreadPool>()),
      waiting_(std::make_shared<std::atomic<int>>(0)),
      maxWaiting_(maxWaiting),
      budgetMs_(budgetMs) {
    pool_->setMaxThreadCount(workers);
    // Under load the event loop, which answers every restaurant, goes first.
    pool_->setThreadPriority(QThread::LowPriority);
}

PinChecks::~PinChecks() {
    pool_->clear();
    pool_->waitForDone();
}

QCoro::Task<std::vector<bool>> PinChecks::verify(QString pin, QStringList hashes) {
    if (waiting_->fetch_add(1) >= maxWaiting_) {
        waiting_->fetch_sub(1);
        throw Error(ErrorCode::Unavailable, QStringLiteral("too many PIN checks at once; try again shortly"));
    }
    QElapsedTimer since;
    since.start();
    const qint64 budget = budgetMs_;
    auto waiting = waiting_;
    // nullopt: the budget ran out before every hash was checked.
    QFuture<std::optional<std::vector<bool>>> run =
        QtConcurrent::run(pool_.get(), [pin, hashes, since, budget, waiting]() -> std::optional<std::vector<bool>> {
            std::vector<bool> matches;
            std::optional<std::vector<bool>> out;
            for (const QString &hash : hashes) {
                if (since.elapsed() > budget) break;
                matches.push_back(PinHash::verify(pin, hash));
            }
            if (matches.size() == size_t(hashes.size())) out = std::move(matches);
            waiting->fetch_sub(1);
            return out;
        });
    const std::weak_ptr<int> alive = alive_;
    const auto result = co_await run;
    if (alive.expired()) throw Error(ErrorCode::Unavailable, QStringLiteral("the PIN checks are stopped"));
    if (!result) throw Error(ErrorCode::DeadlineExceeded, QStringLiteral("the PIN check took too long; try again"));
    co_return *result;
}

}  // namespace cloud::functions
