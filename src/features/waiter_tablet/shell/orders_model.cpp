/*
 * Converts stored orders into the plain values that the orders and history tabs show, and holds
 * the rules for filtering, counting, wording and cancelling them. waiterStatusOf() folds the many
 * stored statuses into four, and the filters, counts and labels work on that folded status.
 * cancelRefusal() and laterRoundsOf() instead look at the stored order, where a cancelled order
 * can still be told from a served one. None of the functions keeps state; the current time is
 * passed in where it matters.
 */
#include "features/waiter_tablet/shell/orders_model.h"

#include "features/waiter_tablet/taking/tablet_format.h"

namespace features::waiter_tablet {

// Finished orders of every sort, cancelled ones included, become served. A status not listed falls
// to pending, so a new one added to OrderStatus shows as pending until it gets a case here.
WaiterOrderStatus waiterStatusOf(OrderStatus status) {
    switch (status) {
    case OrderStatus::preparing: return WaiterOrderStatus::cooking;
    case OrderStatus::ready:
    case OrderStatus::outForDelivery: return WaiterOrderStatus::ready;
    case OrderStatus::served:
    case OrderStatus::delivered:
    case OrderStatus::billed:
    case OrderStatus::completed:
    case OrderStatus::cancelled: return WaiterOrderStatus::served;
    default: return WaiterOrderStatus::pending;
    }
}

namespace {
std::vector<ActiveOrderItem> linesOf(const WaiterOrder &order) {
    std::vector<ActiveOrderItem> lines;
    for (const WaiterOrderItem &item : order.items) lines.push_back({item.quantity, item.displayName(), item.note});
    return lines;
}
}  // namespace

ActiveOrder activeOrderOf(const WaiterOrder &order) {
    ActiveOrder a;
    a.orderId = order.id;
    a.orderNumber = order.displayOrderNumber();
    a.tableNumber = order.tableNumber;
    // The same rule as for alerts and history: seat 0 becomes 1, so the card's title and the
    // address of the order screen agree.
    a.seatNumber = order.seatNumber == 0 ? 1 : order.seatNumber;
    a.parcel = order.orderType == QLatin1String("Parcel");
    a.customerName = order.customerName;
    // Only a blank name is replaced; any other is kept untrimmed.
    a.waiterName = order.waiterName.trimmed().isEmpty() ? QStringLiteral("Waiter") : order.waiterName;
    a.status = waiterStatusOf(order.status);
    a.createdAt = order.createdAt;
    a.lines = linesOf(order);
    a.voiceUrl = order.voiceRecordingUrl;
    a.voiceDurationMs = order.voiceRecordingDurationMs;
    a.billNumber = order.billNumber;
    return a;
}

std::vector<ActiveOrder> filterOrders(const std::vector<ActiveOrder> &orders, OrderFilter filter) {
    if (filter == OrderFilter::all) return orders;
    // Served orders have no filter of their own, so they appear under "all" alone.
    const WaiterOrderStatus wanted = filter == OrderFilter::ready     ? WaiterOrderStatus::ready
                                     : filter == OrderFilter::cooking ? WaiterOrderStatus::cooking
                                                                      : WaiterOrderStatus::pending;
    std::vector<ActiveOrder> kept;
    for (const ActiveOrder &o : orders)
        if (o.status == wanted) kept.push_back(o);
    return kept;
}

// All four keys are set at the start, so a filter without orders reads 0. The three statuses need
// not add up to "all": one ready, two cooking and one served order give all 4, ready 1, cooking 2,
// pending 0.
QMap<OrderFilter, int64_t> orderCounts(const std::vector<ActiveOrder> &orders) {
    QMap<OrderFilter, int64_t> counts{{OrderFilter::all, int64_t(orders.size())},
                                      {OrderFilter::ready, 0},
                                      {OrderFilter::cooking, 0},
                                      {OrderFilter::pending, 0}};
    for (const ActiveOrder &o : orders) {
        if (o.status == WaiterOrderStatus::ready) ++counts[OrderFilter::ready];
        if (o.status == WaiterOrderStatus::cooking) ++counts[OrderFilter::cooking];
        if (o.status == WaiterOrderStatus::pending) ++counts[OrderFilter::pending];
    }
    return counts;
}

QString orderCardTitle(const ActiveOrder &order) {
    if (order.parcel)
        return order.customerName && !order.customerName->isEmpty() ? *order.customerName
                                                                    : QStringLiteral("Parcel Order");
    return QStringLiteral("Table %1 Seat %2").arg(paddedTable(order.tableNumber)).arg(order.seatNumber);
}

QString orderCardLine(const ActiveOrder &order) {
    return QStringLiteral("Order #%1 · %2 · %3").arg(order.orderNumber, clockTime(order.createdAt, false), order.waiterName);
}

QString waiterStatusLabel(WaiterOrderStatus status) {
    switch (status) {
    case WaiterOrderStatus::ready: return QStringLiteral("READY");
    case WaiterOrderStatus::cooking: return QStringLiteral("COOKING");
    case WaiterOrderStatus::pending: return QStringLiteral("PENDING");
    case WaiterOrderStatus::served: return QStringLiteral("SERVED");
    }
    return {};
}

// The order of the tests picks the message: an order both served and billed is refused with its
// bill number, as the bill is tested before the status. A blank bill number counts as no bill.
QString cancelRefusal(const WaiterOrder &stored) {
    if (stored.status == OrderStatus::cancelled) return QStringLiteral("Order already cancelled");
    if (stored.billNumber && !stored.billNumber->trimmed().isEmpty())
        return QStringLiteral("Bill %1 is already settled — cannot cancel now").arg(stored.billNumber->trimmed());
    switch (stored.status) {
    case OrderStatus::served:
    case OrderStatus::delivered: return QStringLiteral("Order already served");
    case OrderStatus::billed:
    case OrderStatus::completed: return QStringLiteral("Order already closed");
    default: return {};
    }
}

// Finds direct children only; a round whose parent is itself a later round is not followed.
std::vector<WaiterOrder> laterRoundsOf(const QString &orderId, const std::vector<WaiterOrder> &active) {
    std::vector<WaiterOrder> rounds;
    for (const WaiterOrder &o : active)
        if (o.parentOrderId == orderId && o.status != OrderStatus::cancelled) rounds.push_back(o);
    return rounds;
}

QString cancelQuestion(const ActiveOrder &order) {
    if (order.parcel) return QStringLiteral("Cancel Parcel · #%1?").arg(order.orderNumber);
    return QStringLiteral("Cancel Table %1 · #%2?").arg(order.tableNumber).arg(order.orderNumber);
}

// No later rounds means no warning at all rather than an empty text; 1 gives "1 later round", 2
// give "2 later rounds".
std::optional<QString> cancelWarning(std::size_t laterRounds) {
    if (laterRounds == 0) return std::nullopt;
    return QStringLiteral("This also cancels %1 later %2 of this order.")
        .arg(laterRounds)
        .arg(laterRounds == 1 ? QStringLiteral("round") : QStringLiteral("rounds"));
}

HistoryOrder historyOrderOf(const WaiterOrder &order) {
    HistoryOrder h;
    h.orderId = order.id;
    h.tableNumber = order.tableNumber;
    h.seatNumber = order.seatNumber == 0 ? 1 : order.seatNumber;
    h.updatedAt = order.updatedAt;
    // The history's total is the order's subtotal.
    h.total = order.subtotal();
    h.lines = linesOf(order);
    return h;
}

std::vector<HistoryOrder> filterHistory(const std::vector<HistoryOrder> &orders, HistoryDateFilter filter,
                                        const QString &search, const DateTime &now) {
    // Midnight is taken in local time and then compared as microseconds since the epoch, so the
    // orders' own time zones do not matter.
    const DateTime today = now.toLocal().startOfDay();
    const int64_t day = 24LL * 3600 * 1'000'000;
    const int64_t start = today.microsecondsSinceEpoch();
    const QString q = search.toLower();
    std::vector<HistoryOrder> kept;
    for (const HistoryOrder &o : orders) {
        const int64_t t = o.updatedAt.microsecondsSinceEpoch();
        bool inDates = false;
        // Today, week and month have no upper bound, while yesterday ends before today's midnight.
        // With midnight on the 10th, yesterday covers the 9th, and week starts after midnight on
        // the 3rd. An order stamped exactly at today's midnight is in week and month but in
        // neither today nor yesterday.
        switch (filter) {
        case HistoryDateFilter::today: inDates = t > start; break;
        case HistoryDateFilter::yesterday: inDates = t > start - day && t < start; break;
        case HistoryDateFilter::week: inDates = t > start - 7 * day; break;
        case HistoryDateFilter::month: inDates = t > start - 30 * day; break;
        }
        if (!inDates) continue;
        // The table number matches by any part of its digits: "1" finds tables 1, 10 and 21. The
        // lines are searched only if the table did not match, and the loop stops at the first hit.
        bool found = q.isEmpty() || QString::number(o.tableNumber).contains(q);
        for (std::size_t i = 0; !found && i < o.lines.size(); ++i) found = o.lines[i].displayName.toLower().contains(q);
        if (found) kept.push_back(o);
    }
    return kept;
}

}  // namespace features::waiter_tablet
