#include "cloud/server/tenant_queues.h"

#include "core/utils/log.h"

#include <algorithm>
#include <exception>

namespace cloud::server {

namespace {
// Jobs one restaurant runs before its thread goes to the next restaurant waiting.
constexpr int kJobsPerTurn = 8;
}  // namespace

TenantQueues::TenantQueues(int threads) {
    pool_.setMaxThreadCount(std::max(1, threads));
    pool_.setExpiryTimeout(-1);  // threads stay: a restaurant's next job starts without a thread's start
    door_->queues = this;
}

engine::ResumePoint TenantQueues::resumePoint(const QString &tenant) const {
    return [door = door_, tenant](std::function<void()> work) {
        QMutexLocker lock(&door->mutex);
        if (door->queues) door->queues->post(tenant, std::move(work));
    };
}

TenantQueues::~TenantQueues() {
    stop();
}

void TenantQueues::post(const QString &tenant, std::function<void()> job) {
    {
        QMutexLocker lock(&mutex_);
        if (!stopped_) {
            Queue &q = queues_[tenant];
            q.jobs.push_back(std::move(job));
            if (q.running) return;
            q.running = true;
            pool_.start([this, tenant] { drain(tenant); });
            return;
        }
    }
    job();
}

void TenantQueues::drain(const QString &tenant) {
    for (int done = 0;; ++done) {
        std::function<void()> job;
        {
            QMutexLocker lock(&mutex_);
            auto it = queues_.find(tenant);
            if (it == queues_.end()) return;
            if (it->jobs.empty() || stopped_) {
                queues_.erase(it);
                return;
            }
            if (done == kJobsPerTurn) {
                // Back of the line: restaurants that waited meanwhile go first.
                pool_.start([this, tenant] { drain(tenant); });
                return;
            }
            job = std::move(it->jobs.front());
            it->jobs.pop_front();
        }
        try {
            const engine::ResumeHere here(resumePoint(tenant));
            job();
        } catch (const std::exception &e) {
            // A job answers its own failures; one that escapes must not end the thread.
            logLine(QStringLiteral("[cloud-server] a job of %1 failed: %2").arg(tenant, QString::fromUtf8(e.what())));
        }
    }
}

void TenantQueues::stop() {
    {
        QMutexLocker lock(&door_->mutex);
        door_->queues = nullptr;
    }
    {
        QMutexLocker lock(&mutex_);
        stopped_ = true;
    }
    pool_.waitForDone();
    QMutexLocker lock(&mutex_);
    queues_.clear();
}

}  // namespace cloud::server
