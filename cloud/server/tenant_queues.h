#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>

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

private:
    struct Queue {
        std::deque<std::function<void()>> jobs;
        bool running = false;
    };
    void drain(const QString &tenant);

    QThreadPool pool_;
    QMutex mutex_;
    QHash<QString, Queue> queues_;
    bool stopped_ = false;
};

}  // namespace cloud::server
