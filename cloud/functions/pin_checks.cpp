#include "cloud/functions/pin_checks.h"

#include "cloud/engine/resume_point.h"
#include "cloud/value/error.h"
#include "core/security/pin_hash.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <utility>

namespace cloud::functions {

namespace {

// The hashing thread gives way to every other thread of the machine that wants its CPU: a
// PIN check is slow by design, the event loop and the commits are not. It runs only on CPU
// time nothing else wants (an idle-class thread): even the lowest niceness still takes a slice
// from a commit that wakes on a busy machine. (A thread's low Qt priority does nothing on
// Linux, where its class and niceness are what count.)
void yieldToOthers() {
#ifdef Q_OS_LINUX
    static thread_local bool done = false;
    if (std::exchange(done, true)) return;
    const sched_param idle{};
    sched_setscheduler(pid_t(gettid()), SCHED_IDLE, &idle);
    setpriority(PRIO_PROCESS, pid_t(gettid()), 19);  // where the idle class is not allowed
#endif
}

// nullopt: given up (the budget ran out, or the checks were stopped).
using Outcome = std::optional<std::vector<bool>>;

struct Job {
    QString pin;
    QStringList hashes;
    QElapsedTimer since;
    qint64 budgetMs = 0;
    std::shared_ptr<QPromise<Outcome>> promise;
};

}  // namespace

// The waiting checks by restaurant, started in turn: a restaurant with a check running gets
// no second worker until it is done.
struct PinChecks::Queue {
    QThreadPool pool;
    std::mutex mutex;
    std::map<QString, std::deque<Job>> waiting;
    std::set<QString> running;
    QString lastStarted;  // turns go round from here
    int workersBusy = 0;
    int workers = 0;
    int total = 0;
    int maxWaiting = 0;
    std::atomic<bool> stopping{false};

    // Called with the mutex held.
    void startNext() {
        while (workersBusy < workers && !waiting.empty()) {
            auto it = waiting.upper_bound(lastStarted);
            std::optional<QString> next;
            for (int pass = 0; pass < 2 && !next; ++pass) {
                for (; it != waiting.end(); ++it)
                    if (!running.contains(it->first)) {
                        next = it->first;
                        break;
                    }
                it = waiting.begin();
            }
            if (!next) return;
            auto queue = waiting.find(*next);
            Job job = std::move(queue->second.front());
            queue->second.pop_front();
            if (queue->second.empty()) waiting.erase(queue);
            running.insert(*next);
            lastStarted = *next;
            ++workersBusy;
            // The pool is waited for before the queue goes, so the plain pointer outlives the task.
            Queue *self = this;
            pool.start([self, job = std::move(job), restaurant = *next]() mutable {
                yieldToOthers();
                Outcome out = self->run(job);
                {
                    // Its place is free before its caller hears: a caller answered and asking
                    // again at once finds the room it left.
                    std::lock_guard lock(self->mutex);
                    self->running.erase(restaurant);
                    --self->workersBusy;
                    --self->total;
                    self->startNext();
                }
                job.promise->addResult(std::move(out));
                job.promise->finish();
            });
        }
    }

    Outcome run(const Job &job) {
        const auto stop = [&] { return stopping.load() || job.since.elapsed() > job.budgetMs; };
        Outcome out;
        std::vector<bool> matches;
        for (const QString &hash : job.hashes) {
            const auto match = PinHash::verifyUnless(job.pin, hash, stop);
            if (!match) break;
            matches.push_back(*match);
        }
        if (matches.size() == size_t(job.hashes.size())) out = std::move(matches);
        return out;
    }
};

PinChecks::PinChecks(int workers, int maxWaiting, qint64 budgetMs)
    : queue_(std::make_shared<Queue>()), budgetMs_(budgetMs) {
    queue_->workers = workers;
    queue_->maxWaiting = maxWaiting;
    queue_->pool.setMaxThreadCount(workers);
    // Under load the event loop, which answers every restaurant, goes first.
    queue_->pool.setThreadPriority(QThread::LowPriority);
}

PinChecks::~PinChecks() {
    queue_->stopping = true;
    {
        std::lock_guard lock(queue_->mutex);
        for (auto &[restaurant, jobs] : queue_->waiting)
            for (auto &job : jobs) {
                job.promise->addResult(Outcome());
                job.promise->finish();
            }
        queue_->total -= int(std::accumulate(queue_->waiting.begin(), queue_->waiting.end(), size_t(0),
                                             [](size_t n, const auto &q) { return n + q.second.size(); }));
        queue_->waiting.clear();
    }
    queue_->pool.waitForDone();
}

QCoro::Task<std::vector<bool>> PinChecks::verify(QString restaurant, QString pin, QStringList hashes) {
    Job job;
    job.pin = std::move(pin);
    job.hashes = std::move(hashes);
    job.since.start();
    job.budgetMs = budgetMs_;
    job.promise = std::make_shared<QPromise<Outcome>>();
    job.promise->start();
    QFuture<Outcome> done = job.promise->future();
    {
        std::lock_guard lock(queue_->mutex);
        // The restaurant's places: its waiting checks and the one it may have running.
        auto waiting = queue_->waiting.find(restaurant);
        const size_t taken = (waiting == queue_->waiting.end() ? 0 : waiting->second.size()) +
                             (queue_->running.contains(restaurant) ? 1 : 0);
        const bool full = queue_->total >= queue_->maxWaiting || taken >= size_t(kMaxWaitingPerRestaurant);
        if (full || queue_->stopping)
            throw Error(ErrorCode::Unavailable, QStringLiteral("too many PIN checks at once; try again shortly"));
        ++queue_->total;
        queue_->waiting[restaurant].push_back(std::move(job));
        queue_->startNext();
    }
    const std::weak_ptr<Queue> alive = queue_;
    // Taken up where the caller works (its restaurant's worker), whichever thread hashed.
    const auto result = co_await engine::awaitFuture(done);
    const auto owner = alive.lock();
    if (!owner || owner->stopping) throw Error(ErrorCode::Unavailable, QStringLiteral("the PIN checks are stopped"));
    if (!result) throw Error(ErrorCode::DeadlineExceeded, QStringLiteral("the PIN check took too long; try again"));
    co_return *result;
}

}  // namespace cloud::functions
