/*
 * Works out the rider's lists and figures from the orders passed in, keeping no state, so each
 * result can be computed again whenever a list changes. The three selections filter by delivery
 * kind, holder and, for unclaimed orders, status, then share one newest-first sort. The cash,
 * stage, payment and distance functions read optional order fields and settle what a missing one
 * means.
 */
#include "features/rider/rider_lists.h"

#include "core/billing/bill_totals.h"
#include "core/region/region_config.h"
#include "models/order_status.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace features::rider {

namespace {

void newestFirst(Orders &orders) {
    std::stable_sort(orders.begin(), orders.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isAfter(b.createdAt); });
}

// An empty holder id counts as no holder, just like a missing one.
bool unheld(const WaiterOrder &order) {
    return order.assignedDeliveryBoyId.value_or(QString()).isEmpty();
}

}  // namespace

Orders myAssignedDeliveries(const Orders &active, const QString &riderId) {
    Orders mine;
    // An empty rider id would otherwise match orders whose holder id is present but empty.
    if (riderId.isEmpty()) return mine;
    for (const WaiterOrder &order : active)
        if (order.isRiderDelivery() && order.assignedDeliveryBoyId == riderId) mine.push_back(order);
    newestFirst(mine);
    return mine;
}

Orders availableDeliveryOffers(const Orders &active) {
    Orders offers;
    for (const WaiterOrder &order : active)
        if (order.isRiderDelivery() && order.status == OrderStatus::ready && !order.isAssigned()) offers.push_back(order);
    newestFirst(offers);
    return offers;
}

Orders waitingDeliveryOrders(const Orders &active) {
    Orders waiting;
    for (const WaiterOrder &order : active) {
        if (!order.isRiderDelivery() || !unheld(order)) continue;
        if (order.status == OrderStatus::placed || order.status == OrderStatus::preparing ||
            order.status == OrderStatus::ready)
            waiting.push_back(order);
    }
    newestFirst(waiting);
    return waiting;
}

CashToDeposit cashToDeposit(const Orders &deliveries, const QString &riderId) {
    CashToDeposit cash;
    for (const WaiterOrder &order : deliveries) {
        // Only delivered orders of this rider count, and only until their collection is verified.
        if (order.status != OrderStatus::delivered || order.assignedDeliveryBoyId != riderId ||
            order.collectionVerified)
            continue;
        // An order without a method counts as cash, and lower case makes "Cash" and "cash" equal.
        const QString method = order.paymentMethod.value_or(QStringLiteral("cash")).toLower();
        if (OrderChannel::isAggregator(order.channel) || OrderChannel::isSettlementMethod(method)) continue;
        // Only the cash part of a split is owed. A split with 200 in cash and a cash order of 580
        // give 780 over two orders; a split without cash is not counted at all.
        if (method == QLatin1String("split")) {
            if (order.splitCash > 0) {
                cash.amount += order.splitCash;
                ++cash.count;
            }
        } else if (method != QLatin1String("card")) {
            // An order without a collected amount adds nothing to the sum but still raises the
            // count.
            cash.amount += order.collectedAmount.value_or(0);
            ++cash.count;
        }
    }
    return cash;
}

double grandTotalOf(const WaiterOrder &order, const RestaurantSettings &settings) {
    return billing::billTotalsFor(settings, {.subtotal = order.subtotal(), .deliveryCharge = order.deliveryCharge,
                                             .channel = order.channel})
        .total;
}

DeliveryStage deliveryStageOf(const WaiterOrder &order) {
    // Tested from the last stage backwards, because an order on its way normally keeps its pick-up
    // time too. Delivered rests on the status, the two middle stages on their times, and accepted
    // is what remains.
    if (order.status == OrderStatus::delivered) return DeliveryStage::delivered;
    if (order.onTheWayAt) return DeliveryStage::onTheWay;
    if (order.pickedUpAt) return DeliveryStage::pickedUp;
    return DeliveryStage::accepted;
}

QString stageLabel(DeliveryStage stage) {
    switch (stage) {
        case DeliveryStage::accepted: return QStringLiteral("Accepted");
        case DeliveryStage::pickedUp: return QStringLiteral("Picked up");
        case DeliveryStage::onTheWay: return QStringLiteral("On the way");
        case DeliveryStage::delivered: return QStringLiteral("Delivered");
    }
    // Reached only by a value outside the four named stages.
    return QString();
}

double haversineKm(double lat1, double lng1, double lat2, double lng2) {
    const double rad = std::numbers::pi / 180;
    const double phi1 = lat1 * rad;
    const double phi2 = lat2 * rad;
    const double dPhi = (lat2 - lat1) * rad;
    const double dLambda = (lng2 - lng1) * rad;
    const double a = std::pow(std::sin(dPhi / 2), 2) + std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(dLambda / 2), 2);
    // The arc tangent gives half the angle between the points, hence the diameter and not the
    // radius. One degree of latitude gives about 0.00873 × 12742, or 111.2 km.
    return std::atan2(std::sqrt(a), std::sqrt(1 - a)) * 12742;
}

std::optional<double> dropDistanceKm(const WaiterOrder &order, const RestaurantSettings &settings) {
    // One missing coordinate gives no distance, rather than one measured from zero.
    if (!settings.restaurantLat || !settings.restaurantLng || !order.deliveryLat || !order.deliveryLng)
        return std::nullopt;
    return haversineKm(*settings.restaurantLat, *settings.restaurantLng, *order.deliveryLat, *order.deliveryLng);
}

PayKind payKindOf(const WaiterOrder &order) {
    // A missing method, "split" and unknown words all end as cash; only the methods named below do
    // not.
    const QString method = order.paymentMethod.value_or(QString()).toLower();
    if (method == QLatin1String("card")) return PayKind::card;
    if (method == QLatin1String("paid") || method == QLatin1String("online") || method == QLatin1String("upi"))
        return PayKind::paid;
    return PayKind::cash;
}

QString itemsCount(int64_t n) {
    return QStringLiteral("%1 item%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace features::rider
