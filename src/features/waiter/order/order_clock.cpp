/*
 * Compares a customer order's two stored times with the server's and overwrites those too far off.
 * Each time is judged alone, so one may be replaced while the other stays.
 */
#include "features/waiter/order/order_clock.h"

#include "core/utils/log.h"

namespace features::waiter {

namespace {

// Puts the server's time in `time` when `time` stands outside the bounds around it.
bool corrected(const QString &orderId, const char *field, DateTime &time, const cloud::Timestamp &server) {
    if (server.seconds == 0 && server.nanoseconds == 0) return false;
    // Positive means ahead of the server. A time 330 minutes ahead gives 19,800,000 ms, over the
    // 300,000 allowed, and is replaced; one 90 minutes behind gives -5,400,000, within the
    // 7,200,000 allowed, and stays.
    const int64_t offMs = (time.microsecondsSinceEpoch() - server.toMicros()) / 1000;
    if (offMs <= kOrderTimeAheadMs && offMs >= -kOrderTimeBehindMs) return false;
    const DateTime serverTime = server.toDateTime();
    logLine(QStringLiteral("[orders] %1: %2 %3 is %4 min %5 the server's %6 — the site's clock is off; using the "
                           "server's time")
                .arg(orderId, QString::fromLatin1(field), time.toIso8601String())
                .arg(std::abs(offMs) / 60'000)
                .arg(offMs > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind"), serverTime.toIso8601String()));
    time = serverTime;
    return true;
}

}  // namespace

bool trustServerClock(WaiterOrder &order, const cloud::Timestamp &created, const cloud::Timestamp &updated) {
    if (order.waiterId != QLatin1String("web_customer")) return false;
    // Both calls run before the "or", which would otherwise skip updatedAt once createdAt was
    // corrected.
    const bool createdOff = corrected(order.id, "createdAt", order.createdAt, created);
    const bool updatedOff = corrected(order.id, "updatedAt", order.updatedAt, updated);
    return createdOff || updatedOff;
}

}  // namespace features::waiter
