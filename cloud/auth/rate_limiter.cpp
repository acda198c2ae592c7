/*
 * Limits events per key over a sliding window, keeping the event times as a list in one engine
 * document per key. Each change reads the document, drops times that have left the window, and
 * writes the list back only if the version is still the one read, starting over when another
 * writer came first. record, tryAcquire and reserve share that loop in add, while release runs its
 * own to take one time out. addressBlock turns a network address into the key that callers count
 * it under.
 */
#include "cloud/auth/rate_limiter.h"

#include "cloud/auth/server_docs.h"
#include "cloud/value/path.h"
#include "core/utils/clock.h"

#include <QCryptographicHash>
#include <QHostAddress>

#include <algorithm>

namespace cloud::auth {

namespace {

// How often a change is tried against competing writers before it gives up with Unavailable.
constexpr int kTries = 20;
const QString kEvents = QStringLiteral("events");
const QString kExpires = QStringLiteral("expiresAtMs");

qint64 nowMs() {
    return Clock::instance().nowMicros() / 1000;
}

}  // namespace

RateLimiter::RateLimiter(engine::Engine &engine, QString name, int limit, qint64 windowMs)
    : engine_(engine), name_(std::move(name)), limit_(limit), windowMs_(windowMs) {}

// Keys are hashed because they may hold characters that would split a path, such as the slash in
// the "/24" that addressBlock appends. The 40 hex digits kept are 160 bits of the hash.
QString RateLimiter::pathOf(const QString &key) const {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(40);
    return server_docs::systemPath(QStringLiteral("limits"), name_, QString::fromLatin1(hash));
}

std::deque<qint64> RateLimiter::eventsOf(const std::optional<RemoteDocument> &doc, qint64 now) const {
    std::deque<qint64> times;
    if (!doc) return times;
    const qint64 oldest = now - windowMs_;
    // An event exactly one window old no longer counts: with a window of 3600000 ms, one recorded
    // at 1000 drops out at 3601000.
    for (const QVariant &v : doc->data.value(kEvents).toList())
        if (v.toLongLong() > oldest) times.push_back(v.toLongLong());
    return times;
}

// The answer may be outdated by the time a caller acts on it; use tryAcquire or reserve where the
// limit has to hold.
bool RateLimiter::allows(const QString &key) {
    return int(eventsOf(server_docs::get(engine_, pathOf(key)), nowMs()).size()) < limit_;
}

std::optional<qint64> RateLimiter::add(const QString &key, bool onlyIfRoom) {
    const QString path = pathOf(key);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const qint64 now = nowMs();
        const auto doc = server_docs::get(engine_, path);
        std::deque<qint64> times = eventsOf(doc, now);
        // Refusing writes nothing, so tries made while the key is full do not prolong the wait.
        if (onlyIfRoom && int(times.size()) >= limit_) return std::nullopt;
        times.push_back(now);
        while (int(times.size()) > limit_) times.pop_front();  // only the newest `limit` tell anything
        QVariantList list;
        for (qint64 t : times) list.append(t);
        // For a key without a document the write requires that there still is none, so of two
        // servers counting a first event one fails and retries.
        const Precondition pre = doc ? Precondition::atVersion(doc->version) : Precondition::missing();
        try {
            // The expiry is the moment the event just added leaves the window, after which the
            // document has nothing left to count.
            server_docs::commit(engine_,
                                {server_docs::setWrite(path, {{kEvents, list}, {kExpires, now + windowMs_}}, pre)});
        } catch (const Error &e) {
            // Another server counted meanwhile: count again on its state.
            if (e.code() == ErrorCode::FailedPrecondition || e.code() == ErrorCode::AlreadyExists) continue;
            throw;
        }
        try {
            // The event is already stored here. Letting a failed sweep throw would report a
            // counted event as an error.
            server_docs::removeExpired(engine_, paths::parentOf(path), kExpires, now, 20);
        } catch (const Error &) {
            return now;  // swept on a later event
        }
        return now;
    }
    throw Error(ErrorCode::Unavailable, QStringLiteral("too busy; try again"));
}

void RateLimiter::record(const QString &key) {
    add(key, false);
}

bool RateLimiter::tryAcquire(const QString &key) {
    return add(key, true).has_value();
}

std::optional<qint64> RateLimiter::reserve(const QString &key) {
    return add(key, true);
}

void RateLimiter::release(const QString &key, qint64 at) {
    const QString path = pathOf(key);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const auto doc = server_docs::get(engine_, path);
        if (!doc) return;
        QVariantList list = doc->data.value(kEvents).toList();
        // Two events can share a millisecond. Only the first match is erased, and since equal
        // times are interchangeable it does not matter whose it was.
        const auto it = std::find_if(list.begin(), list.end(), [&](const QVariant &v) { return v.toLongLong() == at; });
        if (it == list.end()) return;  // out of the window already
        list.erase(it);
        try {
            server_docs::commit(engine_,
                                {server_docs::setWrite(path, {{kEvents, list}, {kExpires, doc->data.value(kExpires)}},
                                                       Precondition::atVersion(doc->version))});
            return;
        } catch (const Error &e) {
            // Another server counted meanwhile: take it back from its state.
            if (e.code() == ErrorCode::FailedPrecondition || e.code() == ErrorCode::NotFound) continue;
            throw;
        }
    }
    throw Error(ErrorCode::Unavailable, QStringLiteral("too busy; try again"));
}

void RateLimiter::forget(const QString &key) {
    server_docs::commit(engine_, {server_docs::deleteWrite(pathOf(key))});
}

qint64 RateLimiter::waitMs(const QString &key) {
    const qint64 now = nowMs();
    const auto times = eventsOf(server_docs::get(engine_, pathOf(key)), now);
    if (int(times.size()) < limit_) return 0;
    // Room returns when the limit-th newest event leaves the window. With limit 5, five events,
    // the oldest at 1000, a window of 3600000 and now at 2000, the wait is 3599000 ms.
    return times[times.size() - size_t(limit_)] + windowMs_ - now;
}

QString addressBlock(const QString &address) {
    QHostAddress host;
    if (!host.setAddress(address)) return address;
    bool isV4 = false;  // also an IPv4 address written as IPv6
    const quint32 v4 = host.toIPv4Address(&isV4);
    // The mask clears the last byte, so hosts 7 and 200 of one /24 share a key.
    if (isV4) return QHostAddress(v4 & 0xffffff00u).toString() + QStringLiteral("/24");
    if (host.protocol() != QAbstractSocket::IPv6Protocol) return address;
    Q_IPV6ADDR bytes = host.toIPv6Address();
    // Bytes 8 to 15 are the lower 64 bits, which leaves the /64 prefix.
    for (int i = 8; i < 16; ++i) bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

}  // namespace cloud::auth
