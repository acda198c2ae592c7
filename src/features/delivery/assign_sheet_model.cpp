/*
 * Pure functions over staff and order lists, holding no state: they pick who may ride, count each
 * rider's open deliveries and word the sheet's answers. The roster is meant to go through ridersOf
 * first, because leastLoadedDeliveryBoy checks neither role nor activity.
 */
#include "features/delivery/assign_sheet_model.h"

#include "models/order_status.h"

namespace features::delivery {

std::vector<StaffMember> ridersOf(const std::vector<StaffMember> &staff) {
    std::vector<StaffMember> riders;
    for (const StaffMember &member : staff)
        if (member.role == StaffRole::deliveryBoy && member.isActive) riders.push_back(member);
    return riders;
}

int riderLoad(const QString &riderId, const std::vector<WaiterOrder> &active) {
    int load = 0;
    for (const WaiterOrder &order : active) {
        // An order that is not a rider delivery adds nothing, even if it still carries this
        // rider's id.
        if (!order.isRiderDelivery() || order.assignedDeliveryBoyId != riderId) continue;
        if (order.status == OrderStatus::ready || order.status == OrderStatus::outForDelivery) ++load;
    }
    return load;
}

// With Ravi at 2, Sam at 1 and Amit at 1, Sam replaces Ravi on load, then Amit replaces Sam on
// name. An equal load and name keeps the earlier rider.
std::optional<StaffMember> leastLoadedDeliveryBoy(const std::vector<StaffMember> &riders,
                                                  const std::vector<WaiterOrder> &active) {
    std::optional<StaffMember> best;
    int bestLoad = 0;
    for (const StaffMember &rider : riders) {
        const int load = riderLoad(rider.id, active);
        // QString's operator< compares UTF-16 code units, not the locale's collation.
        if (!best || load < bestLoad || (load == bestLoad && rider.name < best->name)) {
            best = rider;
            bestLoad = load;
        }
    }
    return best;
}

QString loadLine(int load) {
    return QStringLiteral("%1 active %2").arg(load).arg(load == 1 ? QStringLiteral("delivery")
                                                                  : QStringLiteral("deliveries"));
}

// An empty result means the sheet opens, so an order delivered by the counter itself passes here.
std::optional<QString> assignNotOpened(const WaiterOrder &order) {
    if (order.isRiderDelivery() || order.selfHandled) return std::nullopt;
    if (order.isPickup) return QStringLiteral("Pickup order — the customer collects it.");
    return QStringLiteral("%1 sends its own rider.").arg(OrderChannel::label(order.channel.value_or(QString())));
}

QString assignRefused(const WaiterOrder &order) {
    if (order.selfHandled)
        return QStringLiteral("You are delivering this one yourself. Tap \"We are delivering this\" first to hand it "
                              "back to the riders.");
    return QStringLiteral("That order is not ours to deliver.");
}

}  // namespace features::delivery
