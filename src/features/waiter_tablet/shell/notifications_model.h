#pragma once

// The waiter's alerts: a pure function of the active orders, the signed-in waiter and the time.

#include "core/state/providers.h"
#include "models/staff.h"
#include "models/waiter_order.h"

#include <optional>
#include <vector>

namespace features::waiter_tablet {

enum class NotificationKind { ready, longWait, newOrder };

struct WaiterNotification {
    NotificationKind kind = NotificationKind::newOrder;
    int64_t tableNumber = 0;
    int64_t seatNumber = 1;
    int64_t itemCount = 0;
    DateTime time;
    bool operator==(const WaiterNotification &) const = default;
};

std::optional<WaiterNotification> classifyOrder(const WaiterOrder &order, const DateTime &now);
// Only the signed-in waiter's orders (all without one); ready, then long waits, then new orders,
// the latest first within a kind.
std::vector<WaiterNotification> waiterNotifications(const std::vector<WaiterOrder> &orders,
                                                    const std::optional<StaffMember> &waiter, const DateTime &now);
QString notificationSection(NotificationKind kind);
QString notificationLine(const WaiterNotification &n, const DateTime &now);
// "9+" from ten on.
QString badgeText(int64_t count);

inline constexpr int64_t kNotificationTickMs = 30'000;
extern const state::StreamProvider<int64_t> notificationTickProvider;
extern const state::Provider<std::vector<WaiterNotification>> waiterNotificationsProvider;
extern const state::Provider<int64_t> urgentNotificationCountProvider;

}  // namespace features::waiter_tablet
