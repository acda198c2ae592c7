/*
 * Decides which orders the sheet lists under a filter and a search, how they are counted, and
 * which ones a cash verification marks. The counts go through the same `matchesFilter` test as the
 * filter itself, so a rule changed there changes both. These functions keep no state and work on
 * the orders they are given.
 */
#include "features/delivery/orders_sheet_model.h"

namespace features::delivery {

QString filterLabel(OrderFilter filter) {
    switch (filter) {
        case OrderFilter::all: return QStringLiteral("All");
        case OrderFilter::pending: return QStringLiteral("Pending");
        case OrderFilter::active: return QStringLiteral("Active");
        case OrderFilter::complete: return QStringLiteral("Complete");
        case OrderFilter::pickup: return QStringLiteral("Pickup");
    }
    // Reached just for a value outside the enum, since the switch covers each named filter.
    return QString();
}

QString emptyText(OrderFilter filter) {
    switch (filter) {
        case OrderFilter::all: return QStringLiteral("No delivery orders today");
        case OrderFilter::pending: return QStringLiteral("No pending deliveries");
        case OrderFilter::active: return QStringLiteral("No active deliveries");
        case OrderFilter::complete: return QStringLiteral("No completed deliveries");
        case OrderFilter::pickup: return QStringLiteral("No pickup orders today");
    }
    return QString();
}

// Pending here is wider than the status of that name: it takes in the stages from awaiting
// acceptance to ready. Served, out for delivery, delivered and cancelled fall outside.
bool isPendingStatus(OrderStatus status) {
    return status == OrderStatus::awaitingAcceptance || status == OrderStatus::placed ||
           status == OrderStatus::preparing || status == OrderStatus::ready || status == OrderStatus::pending;
}

// The filters overlap: a ready pickup matches both Pending and Pickup. Cancelled orders appear
// under All, and under Pickup if they are pickups, so the counts need not add up to All.
bool matchesFilter(const WaiterOrder &order, OrderFilter filter) {
    switch (filter) {
        case OrderFilter::all: return true;
        case OrderFilter::pending: return isPendingStatus(order.status);
        case OrderFilter::active: return order.status == OrderStatus::outForDelivery;
        case OrderFilter::complete: return order.status == OrderStatus::delivered;
        case OrderFilter::pickup: return order.isPickup;
    }
    return false;
}

// An empty or blank query matches every order. A missing name or phone reads as empty text and
// matches no other query.
bool matchesSearch(const WaiterOrder &order, const QString &query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    return order.displayOrderNumber().toLower().contains(q) ||
           order.customerName.value_or(QString()).toLower().contains(q) ||
           order.customerPhone.value_or(QString()).contains(q);
}

int countFor(const Orders &orders, OrderFilter filter) {
    int n = 0;
    for (const WaiterOrder &order : orders)
        if (matchesFilter(order, filter)) ++n;
    return n;
}

// An order without a payment method counts as not paid by card and is marked. The case of the
// method does not matter, and the result holds copies, leaving `row` as it was.
Orders ordersToVerify(const DeliveryBoyToday &row) {
    Orders marked;
    for (const WaiterOrder &order : row.orders)
        if (order.paymentMethod.value_or(QString()).toLower() != QLatin1String("card") && !order.collectionVerified)
            marked.push_back(order);
    return marked;
}

}  // namespace features::delivery
