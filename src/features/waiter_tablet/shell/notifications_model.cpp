/*
 * Turns the active orders into the waiter's alerts and keeps them current as time passes.
 * classifyOrder() gives each order at most one alert, waiterNotifications() filters by waiter and
 * sorts, and the small text functions word the result. At the end, the providers tie this to live
 * data: a timer stream and the order stream both feed the alert list, and the urgent count is
 * derived from that list.
 */
#include "features/waiter_tablet/shell/notifications_model.h"

#include "core/utils/clock.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/taking/seat_history_model.h"

#include <algorithm>
#include <memory>

namespace features::waiter_tablet {

namespace {
int64_t minutesSince(const DateTime &from, const DateTime &now) {
    // The division drops the fraction: 119 seconds count as 1 minute. A time ahead of now gives
    // zero or a negative number, which still passes as recent.
    return (now.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 60'000'000;
}
}  // namespace

std::optional<WaiterNotification> classifyOrder(const WaiterOrder &order, const DateTime &now) {
    WaiterNotification n;
    n.tableNumber = order.tableNumber;
    // Seat 0 is shown as seat 1.
    n.seatNumber = order.seatNumber == 0 ? 1 : order.seatNumber;
    n.itemCount = order.itemCount();
    switch (order.status) {
    case OrderStatus::pending:
    case OrderStatus::placed:
        // A new order is news for under two minutes; from 2 on it gives no alert until its status
        // changes.
        if (minutesSince(order.createdAt, now) >= 2) return std::nullopt;
        n.kind = NotificationKind::newOrder;
        n.time = order.createdAt;
        return n;
    case OrderStatus::preparing:
        // The wait is counted from the last update, not from creation: 19 minutes give nothing, 20
        // give a long wait.
        if (minutesSince(order.updatedAt, now) < 20) return std::nullopt;
        n.kind = NotificationKind::longWait;
        n.time = order.updatedAt;
        return n;
    case OrderStatus::ready:
        n.kind = NotificationKind::ready;
        n.time = order.updatedAt;
        return n;
    default: return std::nullopt;
    }
}

std::vector<WaiterNotification> waiterNotifications(const std::vector<WaiterOrder> &orders,
                                                    const std::optional<StaffMember> &waiter, const DateTime &now) {
    std::vector<WaiterNotification> out;
    for (const WaiterOrder &order : orders) {
        if (waiter && order.waiterId != waiter->id) continue;
        if (auto n = classifyOrder(order, now)) out.push_back(*n);
    }
    // The kinds sort by their place in the enum, so reordering NotificationKind reorders the list.
    // Alerts of equal kind and time keep the order of the input.
    std::stable_sort(out.begin(), out.end(), [](const WaiterNotification &a, const WaiterNotification &b) {
        if (a.kind != b.kind) return int(a.kind) < int(b.kind);
        return a.time.isAfter(b.time);
    });
    return out;
}

QString notificationSection(NotificationKind kind) {
    switch (kind) {
    case NotificationKind::ready: return QStringLiteral("READY TO SERVE");
    case NotificationKind::longWait: return QStringLiteral("LONG WAIT");
    case NotificationKind::newOrder: return QStringLiteral("NEW ORDERS");
    }
    return {};
}

QString notificationLine(const WaiterNotification &n, const DateTime &now) {
    return QStringLiteral("%1 %2 · %3")
        .arg(n.itemCount)
        .arg(n.itemCount == 1 ? QStringLiteral("item") : QStringLiteral("items"))
        .arg(ageText(n.time, now));
}

QString badgeText(int64_t count) {
    return count >= 10 ? QStringLiteral("9+") : QStringLiteral("%1").arg(count);
}

const state::StreamProvider<int64_t> notificationTickProvider(QStringLiteral("waiterNotificationTick"), [](state::Ref &) {
    return state::Stream<int64_t>([](state::Stream<int64_t>::OnData onValue, state::Stream<int64_t>::OnError) {
        // Ticks on the injectable clock for as long as somebody listens.
        struct Ticker {
            int64_t count = 0;
            Clock::TimerId timer = 0;
            std::function<void(const int64_t &)> deliver;
            void next() {
                // Each firing schedules the next one. The callback holds a bare pointer to the
                // ticker, which the subscription below keeps alive and whose timer it cancels on
                // release.
                timer = Clock::instance().schedule(kNotificationTickMs, [this] {
                    ++count;
                    deliver(count);
                    next();
                });
            }
        };
        auto ticker = std::make_shared<Ticker>();
        ticker->deliver = std::move(onValue);
        ticker->next();
        return state::Subscription([ticker] {
            if (ticker->timer) Clock::instance().cancel(ticker->timer);
            ticker->timer = 0;
        });
    });
});

const state::Provider<std::vector<WaiterNotification>> waiterNotificationsProvider(
    QStringLiteral("waiterNotifications"), [](state::Ref &ref) {
        // The tick's value is not used; watching it recomputes the list, so orders cross the 2 and
        // 20 minute limits without any change of their own.
        ref.watch(notificationTickProvider);
        return waiterNotifications(waiter::servedList(ref.watch(waiter::activeOrdersStreamProvider)),
                                   ref.watch(auth::currentWaiterProvider), DateTime::now());
    });

const state::Provider<int64_t> urgentNotificationCountProvider(
    QStringLiteral("urgentNotificationCount"), [](state::Ref &ref) {
        int64_t count = 0;
        for (const WaiterNotification &n : ref.watch(waiterNotificationsProvider))
            if (n.kind == NotificationKind::ready) ++count;
        return count;
    });

}  // namespace features::waiter_tablet
