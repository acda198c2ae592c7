#pragma once

// What the order details sheet shows: the live order when read, else what the order-sent
// screen handed over.

#include "core/region/region_config.h"
#include "models/waiter_order.h"

#include <QColor>
#include <QString>

#include <optional>

struct RestaurantSettings;

namespace features::waiter_tablet {

struct DetailsInputs {
    int64_t table = 1;
    int64_t seat = 1;
    QString orderId;
    int64_t count = 0;
    double total = 0;
    OrderStatus status = OrderStatus::placed;
};

struct DetailsView {
    QString header;       // "Order #0042" or "Order …"
    QString statusLabel;
    QColor statusColour;
    QString time;         // "7:05 pm"
    QString countBadge;   // "3 items"
    QString subtotal;
    QString taxLabel;     // "Tax (5%)", "Incl. Tax (5%)"
    QString tax;
    QString grandTotal;
    QString table;
    QString seat;
    QString waiter;
};

QString detailsStatusLabel(OrderStatus status);
QColor detailsStatusColour(OrderStatus status);
// "HEAD WAITER (floor 2)" gives "Head"; none or blank gives "—".
QString waiterFirstName(const std::optional<QString> &waiterName);
DetailsView detailsView(const DetailsInputs &inputs, const std::optional<WaiterOrder> &order,
                        const RestaurantSettings &settings, const RegionConfig &symbolRegion, const DateTime &now);

}  // namespace features::waiter_tablet
