// Order type, partner channel and the re-pricing that follows a kept cart.
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/current_order_notifier.h"
#include "features/menu/menu_providers.h"
#include "models/menu_pricing.h"
#include "models/order_status.h"

#include <QHash>

namespace features::cashier {

namespace {

const QString kParcel = QStringLiteral("Parcel");
const QString kDining = QStringLiteral("Dining");
const QString kDelivery = QStringLiteral("Delivery");
const QString kLoyalty = QStringLiteral("loyalty");

}  // namespace

// Leaves the old type step by step before the cart itself changes. Going to Parcel brings back the
// parked draft. Between other types the items stay and are priced again. Leaving a parcel, or a
// cart linked to waiter orders, starts a fresh cart instead.
void CurrentOrderNotifier::setOrderType(const QString &orderType) {
    if (orderType == state().orderType) return;
    if (peek(orderSideProvider).settlingPendingBill) clearActiveSeat();
    // Read after clearActiveSeat, so both flags describe the cart as that call left it.
    const bool wasParcel = state().orderType == kParcel;
    const bool linked = !peek(orderSideProvider).linkedWaiterOrders.isEmpty();
    // The reward is cancelled when the dining cart is about to be replaced. Dining to Delivery
    // without linked orders keeps it, and reprice brings the discount up to date at the end.
    if (state().orderType == kDining && (orderType == kParcel || linked) && state().discountType == kLoyalty) {
        cancelLoyaltyReward();
    }
    // Must come before the links are cleared: the draft takes parcelInfo and kotFired from the
    // order side, and clearParcelAndFireLinks empties both.
    if (wasParcel) saveParcelDraft();
    clearParcelAndFireLinks();
    if (orderType == kParcel) {
        restoreParcelDraft();
        return;
    }
    if (!wasParcel && peek(orderSideProvider).linkedWaiterOrders.isEmpty()) {
        // The table, seat, partner and partner reference belong to the old type and must not
        // follow the items into the new one.
        setState(state().copyWith({.orderType = orderType,
                                   .tableNumber = cleared<int64_t>(),
                                   .seatNumber = cleared<int64_t>(),
                                   .channel = cleared<QString>(),
                                   .aggregatorRef = cleared<QString>()}));
        reprice();
        return;
    }
    clearOrderLinks();
    setState(CurrentOrder::fresh(orderType));
}

// A value that is not an aggregator counts as none. The cart ends up as Delivery even when the
// channel is being cleared. As in setOrderType, the items survive unless the cart was a parcel or
// is linked to waiter orders.
void CurrentOrderNotifier::setChannel(const std::optional<QString> &channel) {
    const std::optional<QString> partner = OrderChannel::isAggregator(channel) ? channel : std::nullopt;
    if (partner == state().channel) return;
    const bool parcel = state().orderType == kParcel;
    if (parcel) saveParcelDraft();
    clearParcelAndFireLinks();
    if (partner) setOrderSide(side(orderSideProvider), &OrderSide::deliveryInfo, std::nullopt);
    if (state().discountType == kLoyalty) cancelLoyaltyReward();
    if (!parcel && peek(orderSideProvider).linkedWaiterOrders.isEmpty()) {
        CurrentOrder::Changes changes = CurrentOrder::clearedTermsAs(kDelivery);
        changes.tipAmount = 0.0;
        changes.channel = Clearable<QString>(partner);
        setState(state().copyWith(changes));
        // The new channel has to be in the state by now, because prices are resolved from
        // cart.channel.
        reprice();
        return;
    }
    clearOrderLinks();
    setState(CurrentOrder::fresh(kDelivery).copyWith({.channel = Clearable<QString>(partner)}));
}

void CurrentOrderNotifier::setOnlineOrder(const QString &channel, const QString &reference) {
    if (!OrderChannel::isAggregator(channel)) return;
    // The channel goes first: for a parcel or a linked cart setChannel builds a fresh cart, and a
    // reference set before it would not be carried over. If the channel is already the same, only
    // the reference changes.
    setChannel(channel);
    setAggregatorRef(reference);
}

void CurrentOrderNotifier::clearOnlineOrder() {
    setChannel(std::nullopt);
}

void CurrentOrderNotifier::setAggregatorRef(const QString &reference) {
    const QString trimmed = reference.trimmed();
    // Blank text is stored as none, so clearing an already missing reference does not publish a
    // new state.
    const std::optional<QString> next = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (next == state().aggregatorRef) return;
    setState(state().copyWith({.aggregatorRef = Clearable<QString>(next)}));
}

std::vector<AddOn> CurrentOrderNotifier::repriceAddOns(const std::vector<AddOn> &addOns, const MenuItem &item) const {
    if (addOns.empty()) return addOns;
    const CurrentOrder &cart = state();
    std::vector<AddOn> repriced;
    repriced.reserve(addOns.size());
    for (const AddOn &addOn : addOns) {
        auto offered = std::find_if(item.addOns.begin(), item.addOns.end(),
                                    [&](const AddOn &candidate) { return candidate.id == addOn.id; });
        // An add-on the item no longer offers keeps its old name and price, so it does not vanish
        // from the line.
        if (offered == item.addOns.end()) {
            repriced.push_back(addOn);
        } else {
            repriced.push_back(
                AddOn{offered->id, offered->name, priceForChannel(*offered, cart.channel, cart.usesParcelPricing())});
        }
    }
    return repriced;
}

void CurrentOrderNotifier::reprice() {
    const auto &menu = peek(menu::menuItemsProvider);
    // Without a loaded menu there is nothing to price from, and the old prices stand.
    if (menu.empty()) return;
    // The pointers reach into the provider's own list, so this map must not outlive the call.
    QHash<QString, const MenuItem *> byId;
    byId.reserve(static_cast<qsizetype>(menu.size()));
    for (const MenuItem &item : menu) byId.insert(item.id, &item);  // a later item of an id wins

    const CurrentOrder &cart = state();
    const bool parcel = cart.usesParcelPricing();
    // Works on a copy and publishes it with one setState, so listeners do not see a cart with only
    // some lines priced again.
    std::vector<ParcelSet> sets = cart.parcelSets;
    for (ParcelSet &set : sets) {
        std::vector<BillItem> items = set.items;
        for (BillItem &line : items) {
            const MenuItem *item = byId.value(line.menuItemId);
            // A line whose item has left the menu keeps its price and add-ons.
            if (!item) continue;
            line = line.copyWith({.price = resolvePrice(*item, parcel, line.variationName, cart.channel),
                                  .addOns = repriceAddOns(line.addOns, *item)});
        }
        set = set.copyWith({.items = std::move(items)});
    }
    setState(cart.copyWith({.parcelSets = std::move(sets)}));
    // Comes after setState so that it works with the new prices.
    syncLoyaltyDiscount();
}

}  // namespace features::cashier
