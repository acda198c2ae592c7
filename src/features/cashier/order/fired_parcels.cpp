/*
 * Picks out the counter's recent parcels that still need a bill, each with its later rounds. One
 * filter over the active orders yields the candidates; first rounds without a bill number are
 * drawn from them, checked against the stored bills, sorted newest first and joined with their
 * children. Until the join, the lists hold pointers into activeOrders; the result holds copies.
 */
#include "features/cashier/order/fired_parcels.h"

#include <algorithm>

namespace features::cashier {

namespace {

constexpr int64_t kWindowMicros = 86'400LL * 1'000'000;

}  // namespace

std::vector<FiredParcel> firedUnbilledParcels(const std::vector<WaiterOrder> &activeOrders, const DateTime &now,
                                              const std::function<QSet<QString>()> &billedKitchenOrderIds) {
    // The comparison below is strict, so an order created exactly 24 hours before now is already
    // out.
    const int64_t since = now.microsecondsSinceEpoch() - kWindowMicros;
    std::vector<const WaiterOrder *> candidates;
    for (const WaiterOrder &order : activeOrders) {
        if (order.orderType == QLatin1String("Parcel") && order.waiterId == QLatin1String("cashier") &&
            order.status != OrderStatus::awaitingPayment && order.createdAt.microsecondsSinceEpoch() > since) {
            candidates.push_back(&order);
        }
    }
    std::vector<const WaiterOrder *> primaries;
    for (const WaiterOrder *order : candidates) {
        if (!order->parentOrderId && order->billNumber.value_or(QString()).isEmpty()) primaries.push_back(order);
    }
    if (primaries.empty()) return {};
    const QSet<QString> billed = billedKitchenOrderIds();
    primaries.erase(std::remove_if(primaries.begin(), primaries.end(),
                                   [&](const WaiterOrder *order) { return billed.contains(order->id); }),
                    primaries.end());
    std::stable_sort(primaries.begin(), primaries.end(), [](const WaiterOrder *a, const WaiterOrder *b) {
        return a->createdAt.microsecondsSinceEpoch() > b->createdAt.microsecondsSinceEpoch();
    });
    std::vector<FiredParcel> parcels;
    parcels.reserve(primaries.size());
    for (const WaiterOrder *primary : primaries) {
        FiredParcel parcel{*primary, {}};
        for (const WaiterOrder *order : candidates) {
            // Children are sought among the candidates, so a later round that awaits payment or is
            // older than the window is left out, while one with its own bill number stays.
            if (order->parentOrderId == primary->id) parcel.children.push_back(*order);
        }
        parcels.push_back(std::move(parcel));
    }
    return parcels;
}

}  // namespace features::cashier
