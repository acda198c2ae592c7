/*
 * Runs a Qt event loop on Linux epoll. Each turn of processEvents() sends posted events, waits for
 * sockets, the wake descriptor or the next timer, then notifies sockets and fires timers. Socket
 * notifiers are grouped by descriptor into one watch, whose epoll registration follows the slots
 * in use. Timers are held by id and also ordered by due time, and both must change together. Other
 * threads reach the loop through wakeUp() and interrupt(), which use atomic flags and an eventfd.
 */
#include "cloud/server/epoll_dispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace cloud::server {

namespace {

// Sockets ready beyond this many are not lost: epoll is level-triggered here, so the next wait
// reports them.
constexpr int kEventsATurn = 256;
constexpr qint64 kNsPerMs = 1'000'000;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Errors and hang-ups need no bit here, because epoll reports them whether asked or not.
uint32_t EpollDispatcher::wanted(const Watch &w) {
    uint32_t events = 0;
    if (w.read) events |= EPOLLIN | EPOLLRDHUP;
    if (w.write) events |= EPOLLOUT;
    if (w.exception) events |= EPOLLPRI;
    return events;
}

EpollDispatcher::EpollDispatcher() {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    // Non-blocking, so that neither a wakeUp() on a full counter nor a read of an empty one can
    // stall a thread.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0) qFatal("epoll dispatcher: %s", strerror(errno));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wake_;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev) != 0) qFatal("epoll dispatcher: %s", strerror(errno));
}

EpollDispatcher::~EpollDispatcher() {
    ::close(wake_);
    ::close(epoll_);
}

// Brings the kernel's registration in line with the watch after a slot changed. A watch with no
// notifier left is removed, so an entry in the table always has at least one once this returns.
void EpollDispatcher::rewatch(int fd) {
    const auto it = watches_.find(fd);
    if (it == watches_.end()) return;
    const Watch &w = it->second;
    if (!w.read && !w.write && !w.exception) {
        watches_.erase(it);
        // Fails harmlessly when the socket was closed first: the kernel dropped it from the set then.
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        return;
    }
    epoll_event ev{};
    ev.events = wanted(w);
    ev.data.fd = fd;
    // A closed socket leaves the set by itself, and its number may come back as a new socket.
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) != 0 && errno == ENOENT &&
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0)
        qWarning("epoll dispatcher: cannot watch socket %d: %s", fd, strerror(errno));
}

void EpollDispatcher::registerSocketNotifier(QSocketNotifier *notifier) {
    const int fd = int(notifier->socket());
    // Must be asked before the next line, which creates the entry. A new descriptor is added to
    // epoll directly, a known one goes through rewatch().
    const bool known = watches_.count(fd) > 0;
    Watch &w = watches_[fd];
    switch (notifier->type()) {
        case QSocketNotifier::Read:
            w.read = notifier;
            break;
        case QSocketNotifier::Write:
            w.write = notifier;
            break;
        case QSocketNotifier::Exception:
            w.exception = notifier;
            break;
    }
    if (known) {
        rewatch(fd);
        return;
    }
    epoll_event ev{};
    ev.events = wanted(w);
    ev.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0 &&
        (errno != EEXIST || ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) != 0))
        qWarning("epoll dispatcher: cannot watch socket %d: %s", fd, strerror(errno));
}

void EpollDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier) {
    const int fd = int(notifier->socket());
    const auto it = watches_.find(fd);
    if (it == watches_.end()) return;
    Watch &w = it->second;
    // Slots are compared by pointer, so a notifier that has since been replaced in its slot does
    // not clear its successor.
    if (w.read == notifier) w.read = nullptr;
    if (w.write == notifier) w.write = nullptr;
    if (w.exception == notifier) w.exception = nullptr;
    rewatch(fd);
}

void EpollDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) {
    Timer t;
    t.intervalMs = std::max<qint64>(0, interval);
    t.type = timerType;
    t.object = object;
    // The due time is also the key in the ordered set: whoever changes it must erase the old pair
    // first and insert the new one, or the set keeps an entry no timer matches. The timer type is
    // only kept for registeredTimers() and does not shift the due time.
    t.dueNs = nowNs() + t.intervalMs * kNsPerMs;
    timers_[timerId] = t;
    due_.emplace(t.dueNs, timerId);
}

bool EpollDispatcher::unregisterTimer(int timerId) {
    const auto it = timers_.find(timerId);
    if (it == timers_.end()) return false;
    due_.erase({it->second.dueNs, timerId});
    timers_.erase(it);
    return true;
}

bool EpollDispatcher::unregisterTimers(QObject *object) {
    bool any = false;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second.object == object) {
            due_.erase({it->second.dueNs, it->first});
            it = timers_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollDispatcher::registeredTimers(QObject *object) const {
    QList<TimerInfo> list;
    for (const auto &[id, t] : timers_)
        if (t.object == object) list.append(TimerInfo(id, int(t.intervalMs), t.type));
    return list;
}

int EpollDispatcher::remainingTime(int timerId) {
    const auto it = timers_.find(timerId);
    if (it == timers_.end()) return -1;
    // Rounded up to whole milliseconds, so 1.2 ms left reads as 2, and 0 means the timer is due.
    return int(std::max<qint64>(0, (it->second.dueNs - nowNs() + kNsPerMs - 1) / kNsPerMs));
}

void EpollDispatcher::wakeUp() {
    // Every event posted to the loop calls this: one write wakes it for all posted before it reads.
    if (wakePending_.exchange(true)) return;
    const uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void EpollDispatcher::interrupt() {
    // The flag is set before the wake, so the loop finds it when it comes out of its wait.
    interrupted_.store(true);
    wakeUp();
}

// The timeout for epoll_wait: -1 waits without limit when there are no timers, 0 returns at once
// when one is due. Rounding up matters: 0.3 ms cut down to 0 would make the loop spin until the
// timer was due.
int EpollDispatcher::waitMs() const {
    if (due_.empty()) return -1;
    const qint64 left = due_.begin()->first - nowNs();
    return left <= 0 ? 0 : int(std::min<qint64>((left + kNsPerMs - 1) / kNsPerMs, INT_MAX));
}

bool EpollDispatcher::activateSockets(const epoll_event *events, int count) {
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wake_) continue;
        const uint32_t ready = events[i].events;
        // Looked up again before each: a notifier's own event may remove it or its neighbours.
        const auto notify = [&](QSocketNotifier *Watch::*slot) {
            const auto it = watches_.find(fd);
            if (it == watches_.end()) return;
            if (QSocketNotifier *n = it->second.*slot) {
                QEvent event(QEvent::SockAct);
                QCoreApplication::sendEvent(n, &event);
                any = true;
            }
        };
        // A hang-up or an error is news for whoever reads and whoever writes, as with poll.
        if (ready & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) notify(&Watch::read);
        if (ready & (EPOLLOUT | EPOLLHUP | EPOLLERR)) notify(&Watch::write);
        if (ready & EPOLLPRI) notify(&Watch::exception);
    }
    return any;
}

// Fires each timer due at the start of the call at most once. The ids are collected first because
// handlers may add or remove timers while they run; a timer of interval 0 is due again at once but
// waits for the next call.
bool EpollDispatcher::fireTimers() {
    const qint64 now = nowNs();
    std::vector<int> ripe;
    for (auto it = due_.begin(); it != due_.end() && it->first <= now; ++it) ripe.push_back(it->second);
    bool any = false;
    for (const int id : ripe) {
        auto it = timers_.find(id);
        // An earlier handler may have removed this timer, or it may be firing already further up
        // the stack, when its handler runs a nested event loop; it is not entered twice.
        if (it == timers_.end() || it->second.firing) continue;
        Timer &t = it->second;
        due_.erase({t.dueNs, id});
        // Keeps its beat; a timer that fell behind starts a fresh one rather than firing in a burst.
        t.dueNs += t.intervalMs * kNsPerMs;
        // For a 10 ms timer due at 100, firing at 103 sets the next to 110. Firing at 125 would
        // leave 110, already past, so it becomes 135.
        if (t.dueNs <= now) t.dueNs = now + t.intervalMs * kNsPerMs;
        due_.emplace(t.dueNs, id);
        t.firing = true;
        QObject *object = t.object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        any = true;
        // Looked up afresh, since the handler may have unregistered its own timer and left the old
        // iterator and reference invalid.
        it = timers_.find(id);
        if (it != timers_.end()) it->second.firing = false;
    }
    return any;
}

// Returns whether the turn was woken, notified a socket or fired a timer. An interrupt is checked
// after the posted events, before blocking, and again after the sockets, before the timers.
bool EpollDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    interrupted_.store(false);
    emit awake();
    QCoreApplication::sendPostedEvents();
    if (interrupted_.load()) return false;

    const bool wait = flags.testFlag(QEventLoop::WaitForMoreEvents);
    if (wait) emit aboutToBlock();
    epoll_event events[kEventsATurn];
    // Without WaitForMoreEvents this only polls. With it, the wait ends at the next timer, a ready
    // socket or a wake.
    int count = ::epoll_wait(epoll_, events, kEventsATurn, wait ? waitMs() : 0);
    if (count < 0) {
        // A signal that cuts the wait short counts as nothing ready, and the turn goes on to its
        // timers.
        if (errno != EINTR) qWarning("epoll dispatcher: %s", strerror(errno));
        count = 0;
    }
    if (wait) emit awake();
    bool woken = false;
    for (int i = 0; i < count; ++i)
        if (events[i].data.fd == wake_) {
            uint64_t drained = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake_, &drained, sizeof drained);
            // What is posted from here on is sent below, or wakes the next wait.
            wakePending_.store(false);
            woken = true;
        }
    bool any = woken;
    // The call stands left of `||` so that it runs even when the loop was woken. Sockets left out
    // by the flag stay ready in epoll and are reported again.
    if (!flags.testFlag(QEventLoop::ExcludeSocketNotifiers)) any = activateSockets(events, count) || any;
    if (interrupted_.load()) return any;
    any = fireTimers() || any;
    // What was posted while this thread waited runs now, not a turn later.
    if (woken) QCoreApplication::sendPostedEvents();
    return any;
}

}  // namespace cloud::server
