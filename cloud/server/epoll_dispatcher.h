#pragma once

#include <QAbstractEventDispatcher>

#include <atomic>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

struct epoll_event;

namespace cloud::server {

// An event loop for a thread that owns hundreds of sockets: Qt's own asks the kernel about every
// socket on each turn (poll), which at thousands of connections costs the server more than the
// work it wakes for; this one keeps the sockets in an epoll set and hears only the ready ones.
// Sockets are watched level-triggered, as Qt's are; timers fire to the millisecond.
class EpollDispatcher final : public QAbstractEventDispatcher {
public:
    EpollDispatcher();
    ~EpollDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    // The notifiers on one socket: epoll knows a socket once, with what any of them waits for.
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        QSocketNotifier *exception = nullptr;
    };
    struct Timer {
        qint64 intervalMs = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject *object = nullptr;
        qint64 dueNs = 0;
        bool firing = false;  // not again while its own event runs
    };

    static uint32_t wanted(const Watch &w);
    void rewatch(int fd);
    // Activates the notifiers of the ready sockets; whether any was.
    bool activateSockets(const epoll_event *events, int count);
    bool fireTimers();
    int waitMs() const;

    int epoll_ = -1;
    int wake_ = -1;  // an eventfd: posted events and interrupts reach the waiting thread through it
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> wakePending_{false};  // written to wake_ and not read back yet: no second write
    std::unordered_map<int, Watch> watches_;
    std::unordered_map<int, Timer> timers_;
    std::set<std::pair<qint64, int>> due_;  // (due, timer id)
};

}  // namespace cloud::server
