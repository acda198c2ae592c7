#pragma once

#include "cloud/engine/resume_point.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>

namespace cloud::server {

// Work of many restaurants on a few threads: one restaurant's jobs run one at a time in the
// order they were posted, different restaurants' jobs run side by side. A restaurant with many
// jobs waiting gives its thread up after a few, so the others are never starved by it.
class TenantQueues {
public:
    explicit TenantQueues(int threads);
    ~TenantQueues();
    TenantQueues(const TenantQueues &) = delete;
    TenantQueues &operator=(const TenantQueues &) = delete;

    // Runs `job` after the jobs posted before for `tenant`. After stop() it runs at once, here.
    void post(const QString &tenant, std::function<void()> job);
    // Drops what has not started and waits for the jobs that run.
    void stop();
    // Where work of `tenant` that waited goes on: its queue, in its turn. Each job runs with it
    // as its thread's resume point. Once the queues are stopped such work is dropped: what it
    // would go on with may be gone.
    engine::ResumePoint resumePoint(const QString &tenant) const;

private:
    struct Door {
        QMutex mutex;
        TenantQueues *queues = nullptr;
    };
    struct Queue {
        std::deque<std::function<void()>> jobs;
        bool running = false;
    };
    void drain(const QString &tenant);

    QThreadPool pool_;
    QMutex mutex_;
    QHash<QString, Queue> queues_;
    bool stopped_ = false;
    std::shared_ptr<Door> door_ = std::make_shared<Door>();
};

}  // namespace cloud::server
