#pragma once

// The delivery desk's figures, computed in memory from the shared order documents: summaries of
// delivered orders, one row per handler of the day, the report block of a date range, an order's
// value and a receipt bill for an order that has no bill of its own. Plain functions; the
// providers in delivery_providers.h feed them the live lists.

#include "core/utils/date_time.h"
#include "models/bill.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QString>

#include <functional>
#include <utility>

#include <vector>

namespace features::delivery {

using Orders = std::vector<WaiterOrder>;

// Built only by summarizeDeliveries.
struct DeliverySummary {
    int count = 0;
    double collected = 0;
    double cash = 0;
    double card = 0;
    double deliveryCharges = 0;
    bool operator==(const DeliverySummary &) const = default;
};

// One handler of the business day's delivered orders (a rider, unassigned, own staff, pickups).
struct DeliveryBoyToday {
    QString key;
    QString name;
    DeliverySummary summary;
    double cashToVerify = 0;
    int cashOrders = 0;
    Orders orders;  // newest delivery first
    bool operator==(const DeliveryBoyToday &) const = default;
};

struct BoyDeliveryStat {
    QString name;
    DeliverySummary summary;
    bool operator==(const BoyDeliveryStat &) const = default;
};

// The reports' delivery block for a date range.
struct DeliveryReport {
    DeliverySummary collected;
    double ordersCard = 0;
    double ordersCash = 0;
    int ordersCount = 0;
    double ordersTax = 0;
    double ordersValue = 0;
    std::vector<BoyDeliveryStat> perBoy;
    bool operator==(const DeliveryReport &) const = default;
};

// The trimmed channel is one of the partners.
bool isPartnerOrder(const WaiterOrder &order);
// The payment method (missing: "") is a partner's settlement method.
bool paidBySettlement(const WaiterOrder &order);

DeliverySummary summarizeDeliveries(const Orders &orders);

// Who handled a delivered order: "pickup", "self", the rider's id or "unassigned".
QString handlerKey(const WaiterOrder &order);
QString handlerLabel(const WaiterOrder &order);

// Delivered orders whose deliveredAt falls on the local calendar date of `day`.
Orders deliveredOn(const Orders &orders, const DateTime &day);
// Delivered orders with from <= deliveredAt < to.
Orders deliveredInRange(const Orders &orders, const DateTime &from, const DateTime &to);

// The cash a handler holds that the counter has not verified: (amount, orders).
std::pair<double, int> unverifiedCash(const Orders &orders);

// The day's handler rows, from every delivery order; `inDay` tells the business day.
std::vector<DeliveryBoyToday> deliveryBoysToday(const Orders &orders, const std::function<bool(const DateTime &)> &inDay);

// The report block of the dates from..to (whole local days, both included).
DeliveryReport deliveryReport(const Orders &orders, const RestaurantSettings &settings, const DateTime &fromDate,
                              const DateTime &toDate);

// The bill total of an order under the region's rules and its channel's tax mode.
double computedOrderTotal(const WaiterOrder &order, const RestaurantSettings &settings);
// The collected amount when above 0, else the computed total.
double deliveryOrderValue(const WaiterOrder &order, const RestaurantSettings &settings);
// An unsaved bill to print a receipt of an order that has no bill.
Bill deliveryReceiptBill(const WaiterOrder &order, const RestaurantSettings &settings);

}  // namespace features::delivery
