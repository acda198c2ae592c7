#pragma once

#include "cloud/engine/engine.h"

#include <QString>

#include <deque>
#include <optional>

namespace cloud::auth {

// At most `limit` events per key within a sliding window, on the injectable clock. The count
// is a server document ("_system/limits/<name>/<hash of key>"), so every server on one store
// shares it and a restart keeps it; it is changed under a version precondition.
class RateLimiter {
public:
    RateLimiter(engine::Engine &engine, QString name, int limit, qint64 windowMs);

    // Whether one more event fits now (nothing is counted).
    bool allows(const QString &key);
    void record(const QString &key);
    // Records the event when it fits; false when the key is over its limit.
    bool tryAcquire(const QString &key);
    // The same, for a try that may be taken back: the time the event was recorded at (none when
    // the key is over its limit). Deciding and recording are one step, so tries made at once,
    // through any server on the store, never pass the limit together.
    std::optional<qint64> reserve(const QString &key);
    // Takes back one event recorded at `at` by reserve() (the try did not count after all).
    void release(const QString &key, qint64 at);
    void forget(const QString &key);
    // Milliseconds until the key has room again (0 when it has room now).
    qint64 waitMs(const QString &key);

private:
    QString pathOf(const QString &key) const;
    // The events still inside the window, oldest first.
    std::deque<qint64> eventsOf(const std::optional<RemoteDocument> &doc, qint64 now) const;
    // Adds an event and answers its time; with `onlyIfRoom`, not when the key is full (then none).
    std::optional<qint64> add(const QString &key, bool onlyIfRoom);

    engine::Engine &engine_;
    QString name_;
    int limit_;
    qint64 windowMs_;
};

// The block an address is counted under: IPv4 by its /24, IPv6 by its /64, so that a caller
// cannot gain a fresh budget by moving to a neighbouring address. Other texts stand for themselves.
QString addressBlock(const QString &address);

}  // namespace cloud::auth
