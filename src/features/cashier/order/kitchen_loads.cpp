// The cart rebuilt from kitchen orders, and the loads of a fired parcel or a pending bill.
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/current_order_notifier.h"
#include "models/bill.h"
#include "models/waiter_order.h"

namespace features::cashier {

namespace {

// The pointers reach into the orders' own items, so the orders must outlive the result and their
// item lists must not change meanwhile.
std::vector<const WaiterOrderItem *> linesOf(const std::vector<const WaiterOrder *> &orders) {
    std::vector<const WaiterOrderItem *> lines;
    for (const WaiterOrder *order : orders) {
        for (const WaiterOrderItem &line : order->items) lines.push_back(&line);
    }
    return lines;
}

std::vector<ParcelSet> oneSet(std::vector<BillItem> items) {
    ParcelSet set;
    set.items = std::move(items);
    return {std::move(set)};
}

// The cart of a parcel taken in for payment: no seat, partner, payment, discount or loyalty
// phone; the tip stays.
CurrentOrder parcelCartOf(const CurrentOrder &cart, std::vector<BillItem> lines) {
    // Starts from the cleared terms for a parcel and adds the lines; whatever these changes do not
    // name is carried over from the given cart.
    CurrentOrder::Changes changes = CurrentOrder::clearedTermsAs(QStringLiteral("Parcel"));
    changes.parcelSets = oneSet(std::move(lines));
    changes.activeSetIndex = 0;
    return cart.copyWith(changes);
}

}  // namespace

// Replaces all cart lines with the merged lines of the given orders and links exactly these
// orders. An id linked before but not given here is thereby dropped, and an adopted later round
// becomes a linked order of its own.
void CurrentOrderNotifier::reconcileFromWaiterOrders(const std::vector<WaiterOrder> &orders) {
    std::vector<const WaiterOrder *> given;
    QStringList ids;
    for (const WaiterOrder &order : orders) {
        given.push_back(&order);
        ids << order.id;
    }
    KitchenSent sent;
    std::vector<BillItem> lines = mergedKitchenLines(linesOf(given), &sent);
    // One set is left: the active index follows it, or no line could be added any more.
    setState(state().copyWith({.parcelSets = oneSet(std::move(lines)), .activeSetIndex = 0}));
    syncLoyaltyDiscount();
    // Links and sent quantities are written together with the new lines, so that the next list is
    // compared with the same set of orders the cart was built from.
    setOrderSide(side(orderSideProvider), &OrderSide::linkedWaiterOrders, ids);
    setOrderSide(side(orderSideProvider), &OrderSide::kitchenSent, std::move(sent));
    autosaveDining();
}

// Without an order the parcel is gone: lines, loyalty phone, sent quantities and the fired link
// are cleared. With one, the kitchen's lines become the base, and what the cart holds beyond the
// quantities last sent is put back on top.
void CurrentOrderNotifier::reconcileFiredParcel(const std::optional<WaiterOrder> &order) {
    if (!order) {
        setState(state().copyWith({.parcelSets = oneSet({}), .activeSetIndex = 0, .loyaltyPhone = cleared<QString>()}));
        syncLoyaltyDiscount();
        setOrderSide(side(orderSideProvider), &OrderSide::kitchenSent, KitchenSent());
        setOrderSide(side(orderSideProvider), &OrderSide::kotFired, std::nullopt);
        autosaveDining();
        return;
    }
    // Read before anything is written: these are the quantities from the last sync, and the
    // differences below depend on them. Further down they are replaced by the kitchen's new ones.
    const KitchenSent sent = peek(orderSideProvider).kitchenSent;

    // The cart's quantity per key, with the first line of each key, in cart order.
    QHash<QString, int64_t> cartQty;
    // The hash has no order of its own, so this list keeps the cart's order for the lines added
    // back later.
    std::vector<std::pair<QString, BillItem>> cartFirst;
    for (const BillItem &line : state().allFlattenedItems()) {
        const QString key = lineKeyOf(line);
        // Must be checked before the addition below, which creates the key.
        if (!cartQty.contains(key)) cartFirst.emplace_back(key, line);
        cartQty[key] += line.quantity * line.parcelQty;
    }
    KitchenSent kitchen;
    std::vector<BillItem> kitchenLines = mergedKitchenLines(linesOf({&*order}), &kitchen);

    std::vector<BillItem> lines;
    for (BillItem &line : kitchenLines) {
        const QString key = lineKeyOf(line);
        // With 5 in the cart, 3 sent and the kitchen now at 2, 2 are unfired and the line becomes
        // 4. A cart below the sent quantity gives a negative number, which is ignored, so the
        // kitchen's quantity stands.
        const int64_t unfired = cartQty.value(key, 0) - sent.value(key, 0);
        if (unfired >= 1) line.quantity += unfired;
        lines.push_back(std::move(line));
    }
    // What the cashier added and has not sent yet survives on top of the kitchen's edits.
    for (const auto &[key, first] : cartFirst) {
        // Lines the kitchen still has were topped up in the loop above. For a key it no longer
        // has, only the unsent part stays: 5 in the cart with 3 sent leaves 2, and 3 with 3 sent
        // leaves nothing.
        if (kitchen.contains(key)) continue;
        const int64_t unfired = cartQty.value(key) - sent.value(key, 0);
        // The unfired number already includes the parcel factor, so that factor goes back to 1 or
        // it would be counted twice.
        if (unfired >= 1) lines.push_back(first.copyWith({.quantity = unfired, .parcelQty = 1}));
    }
    setState(state().copyWith({.parcelSets = oneSet(std::move(lines)), .activeSetIndex = 0}));
    syncLoyaltyDiscount();
    // Stores the kitchen's quantities and not the cart's, so the unfired additions still show as a
    // difference at the next sync.
    setOrderSide(side(orderSideProvider), &OrderSide::kitchenSent, std::move(kitchen));
    autosaveDining();
}

void CurrentOrderNotifier::loadFiredParcelForBilling(const WaiterOrder &primary,
                                                     const std::vector<WaiterOrder> &children) {
    const std::optional<KotFired> fired = peek(orderSideProvider).kotFired;
    // The parcel is already in the cart; loading it again would throw away additions not yet sent.
    if (fired && fired->id == primary.id) return;
    // The draft is saved while the cart still holds the old parcel, before the links are cleared
    // and the lines replaced.
    saveParcelDraft();
    clearParcelAndFireLinks();
    std::vector<const WaiterOrder *> rounds{&primary};
    for (const WaiterOrder &child : children) rounds.push_back(&child);
    KitchenSent sent;
    std::vector<BillItem> lines = mergedKitchenLines(linesOf(rounds), &sent);
    setState(parcelCartOf(state(), std::move(lines)));
    const QString number = primary.displayOrderNumber();
    // The reconciliation looks at linked orders before the fired parcel, so an id left here would
    // keep it from following this one.
    setOrderSide(side(orderSideProvider), &OrderSide::linkedWaiterOrders, QStringList());
    setOrderSide(side(orderSideProvider), &OrderSide::kotFired, KotFired{primary.id, number});
    setOrderSide(side(orderSideProvider), &OrderSide::kitchenSent, std::move(sent));
    setOrderSide(side(orderSideProvider), &OrderSide::parcelInfo, ParcelInfo{primary.customerName, number});
}

void CurrentOrderNotifier::loadHeldParcelForPayment(const WaiterOrder &order) {
    saveParcelDraft();
    clearParcelAndFireLinks();
    setOrderSide(side(orderSideProvider), &OrderSide::kitchenSent, KitchenSent());
    std::vector<BillItem> lines = mergedKitchenLines(linesOf({&order}));
    setState(parcelCartOf(state(), std::move(lines)));
    setOrderSide(side(orderSideProvider), &OrderSide::linkedWaiterOrders, QStringList{order.id});
    // While this id is set, reconcileCartWithKitchen leaves the cart alone, although the order is
    // also linked above.
    setOrderSide(side(orderSideProvider), &OrderSide::parcelOrderId, order.id);
    const QString url = order.voiceRecordingUrl.value_or(QString());
    // A missing and an empty recording address both mean no recording.
    setOrderSide(
        side(orderSideProvider), &OrderSide::parcelVoice,
        url.isEmpty() ? std::nullopt : std::optional<ParcelVoice>(ParcelVoice{order.voiceRecordingDurationMs, url}));
    setOrderSide(side(orderSideProvider), &OrderSide::parcelInfo,
                 ParcelInfo{order.customerName, order.displayOrderNumber()});
}

void CurrentOrderNotifier::loadPendingBillForSettle(const Bill &bill) {
    clearParcelAndFireLinks();
    clearOrderLinks();
    std::vector<BillItem> lines;
    lines.reserve(bill.items.size());
    // Folds the parcel factor into the quantity: 2 with a parcelQty of 3 becomes 6 with a
    // parcelQty of 1.
    for (const BillItem &line : bill.items)
        lines.push_back(line.copyWith({.quantity = line.quantity * line.parcelQty, .parcelQty = 1}));
    // Built from a fresh order and not from the present cart, so unlike the parcel loads it does
    // not carry over the cart's tip.
    CurrentOrder next = CurrentOrder::fresh(bill.orderType);
    next.parcelSets = oneSet(std::move(lines));
    next.discountType = bill.discountType;
    next.discountValue = bill.discountValue;
    next.discountReason = bill.discountReason;
    setState(std::move(next));
    setOrderSide(side(orderSideProvider), &OrderSide::settlingPendingBill, bill.id);
}

}  // namespace features::cashier
