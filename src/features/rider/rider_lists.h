#pragma once

// The rider's lists and figures, as plain functions of the shared order lists: the rider's own
// deliveries, the offers open to claim, the orders still being cooked, the cash held for the
// counter, the amount to collect, the stage of a delivery and the distance to the drop point.

#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::rider {

using Orders = std::vector<WaiterOrder>;

// The rider's active rider deliveries, newest first.
Orders myAssignedDeliveries(const Orders &active, const QString &riderId);
// Ready rider deliveries that nobody holds, newest first.
Orders availableDeliveryOffers(const Orders &active);
// Rider deliveries nobody holds that are placed, being cooked or ready, newest first.
Orders waitingDeliveryOrders(const Orders &active);

struct CashToDeposit {
    double amount = 0;
    int count = 0;
    bool operator==(const CashToDeposit &) const = default;
};
// Every delivered, unverified order of the rider, whatever its day.
CashToDeposit cashToDeposit(const Orders &deliveries, const QString &riderId);

// The amount a rider collects: the region's bill total with the channel's tax mode and the
// delivery charge.
double grandTotalOf(const WaiterOrder &order, const RestaurantSettings &settings);

enum class DeliveryStage { accepted = 0, pickedUp = 1, onTheWay = 2, delivered = 3 };
DeliveryStage deliveryStageOf(const WaiterOrder &order);
QString stageLabel(DeliveryStage stage);

// The straight-line distance in kilometres (the Earth's diameter 12,742 km).
double haversineKm(double lat1, double lng1, double lat2, double lng2);
// From the restaurant to the drop point, when both are known.
std::optional<double> dropDistanceKm(const WaiterOrder &order, const RestaurantSettings &settings);

// The payment badge: "CARD", "ALREADY PAID", or `otherwise` ("CASH ON DELIVERY" or "CASH").
enum class PayKind { card, paid, cash };
PayKind payKindOf(const WaiterOrder &order);

// "<n> item" with "s" unless n is exactly 1.
QString itemsCount(int64_t n);

}  // namespace features::rider
