#pragma once

#include <QHash>
#include <QString>

#include <deque>

namespace cloud::auth {

// At most `limit` events per key within a sliding window, on the injectable clock. Held in
// memory by one server process.
class RateLimiter {
public:
    RateLimiter(int limit, qint64 windowMs) : limit_(limit), windowMs_(windowMs) {}

    // Whether one more event fits now (nothing is counted).
    bool allows(const QString &key);
    void record(const QString &key);
    // Records the event when it fits; false when the key is over its limit.
    bool tryAcquire(const QString &key);
    void forget(const QString &key) { events_.remove(key); }
    // Milliseconds until the key has room again (0 when it has room now).
    qint64 waitMs(const QString &key);

private:
    std::deque<qint64> &pruned(const QString &key);

    int limit_;
    qint64 windowMs_;
    QHash<QString, std::deque<qint64>> events_;
};

}  // namespace cloud::auth
