#pragma once

// The delivery tests' orders: a customer's two of one dish, to their address.

#include "models/waiter_order.h"

#include <algorithm>

namespace delivery_testing {

struct DeliveryCustomer {
    QString name;
    QString phone;
    QString address;
    QString dish;
    double price = 0;
};

// The desk's and the rider's screens' customer.
inline DeliveryCustomer ravi() {
    return {QStringLiteral("Ravi Kumar"), QStringLiteral("9876543210"), QStringLiteral("12 MG Road"),
            QStringLiteral("Chicken Biryani"), 250};
}

// The loopback tests' customer, the one of the web order (biryani_order.h).
inline DeliveryCustomer asha() {
    return {QStringLiteral("Asha"), QStringLiteral("9845012345"), QStringLiteral("12 Lake Road"),
            QStringLiteral("Biryani"), 180};
}

inline WaiterOrder deliveryOrder(const char *id, const char *number, OrderStatus status, const DateTime &createdAt,
                                 const DeliveryCustomer &customer) {
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderNumber = QString::fromLatin1(number);
    o.orderType = QStringLiteral("Delivery");
    o.status = status;
    o.createdAt = createdAt;
    o.customerName = customer.name;
    o.customerPhone = customer.phone;
    o.deliveryAddress = customer.address;
    WaiterOrderItem item;
    item.name = customer.dish;
    item.price = customer.price;
    item.quantity = 2;
    o.items = {item};
    return o;
}

// `minutesAgo`, but never before today began: the desk lists today's orders, and just after
// midnight an order of an hour ago is yesterday's. Orders keep their order either way.
inline DateTime todayMinutesAgo(int minutesAgo) {
    const DateTime now = DateTime::now();
    const DateTime at = now.addSeconds(-60 * minutesAgo);
    const DateTime dayStart = now.toLocal().startOfDay();
    return at.isBefore(dayStart) ? dayStart.addMicroseconds(1000 * std::max(0, 1000 - minutesAgo)) : at;
}

// Ravi's order, placed `minutesAgo`.
inline WaiterOrder raviDelivery(const char *id, const char *number, OrderStatus status, int minutesAgo) {
    return deliveryOrder(id, number, status, todayMinutesAgo(minutesAgo), ravi());
}

}  // namespace delivery_testing
