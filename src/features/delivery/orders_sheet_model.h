#pragma once

// The delivery orders sheet's decisions: its filters, the search, the handler rows' texts and
// which orders a cash verification marks.

#include "features/delivery/delivery_figures.h"

#include <QString>
#include <QStringList>

#include <array>

namespace features::delivery {

// In index order; the chips stand All, Pickup, Pending, Active, Complete.
enum class OrderFilter { all = 0, pending = 1, active = 2, complete = 3, pickup = 4 };
inline constexpr std::array<OrderFilter, 5> kChipOrder{OrderFilter::all, OrderFilter::pickup, OrderFilter::pending,
                                                       OrderFilter::active, OrderFilter::complete};

QString filterLabel(OrderFilter filter);
QString emptyText(OrderFilter filter);
bool isPendingStatus(OrderStatus status);
bool matchesFilter(const WaiterOrder &order, OrderFilter filter);
// Trimmed, lower-cased query in the number or name; the phone as typed.
bool matchesSearch(const WaiterOrder &order, const QString &query);
int countFor(const Orders &orders, OrderFilter filter);

// The orders a verification marks: every one not paid by card and not yet verified.
Orders ordersToVerify(const DeliveryBoyToday &row);

}  // namespace features::delivery
