// The one parked parcel draft, and the links a parcel brings into the cart.
#include "core/utils/date_time.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/current_order_notifier.h"

#include <algorithm>

namespace features::cashier {

// Either leaves the slot alone, empties it or replaces its draft. Only a parcel cart gets past the
// first check, so callers must save before they change the type.
void CurrentOrderNotifier::saveParcelDraft() {
    const CurrentOrder &cart = state();
    if (cart.orderType != QLatin1String("Parcel")) return;
    // A held parcel or a pending bill is never parked; the older draft stays.
    if (peek(orderSideProvider).settlingPendingBill || peek(orderSideProvider).parcelOrderId) return;
    const std::optional<KotFired> fired = peek(orderSideProvider).kotFired;
    // An empty cart whose ticket has gone to the kitchen is still parked, because the ticket and
    // its baseline would otherwise be lost.
    if (cart.isEmpty() && !fired) {
        setOrderSide(side(orderSideProvider), &OrderSide::parcelDraft, std::nullopt);
        return;
    }
    ParcelDraft draft;
    draft.activeSetIndex = cart.activeSetIndex;
    // Parked with the items, so that after a restore the cart still knows what the kitchen has
    // been sent.
    draft.baseline = peek(orderSideProvider).kitchenSent;
    if (cart.discountType) draft.discount = DraftDiscount{cart.discountReason, *cart.discountType, cart.discountValue};
    draft.info = peek(orderSideProvider).parcelInfo;
    draft.kotFired = fired;
    draft.loyaltyPhone = cart.loyaltyPhone;
    draft.savedAt = DateTime::now();
    draft.sets = cart.parcelSets;
    setOrderSide(side(orderSideProvider), &OrderSide::parcelDraft, std::move(draft));
}

void CurrentOrderNotifier::restoreParcelDraft() {
    setOrderSide(side(orderSideProvider), &OrderSide::linkedWaiterOrders, QStringList());
    std::optional<ParcelDraft> draft = peek(orderSideProvider).parcelDraft;
    // Only a draft that never reached the kitchen expires; one with a fired ticket is kept however
    // old it is.
    if (draft && !draft->kotFired) {
        const int64_t age = DateTime::now().microsecondsSinceEpoch() - draft->savedAt.microsecondsSinceEpoch();
        if (age > kDraftLifeMicros) {
            draft.reset();
            setOrderSide(side(orderSideProvider), &OrderSide::parcelDraft, std::nullopt);
        }
    }
    if (!draft) {
        setState(CurrentOrder());
        // The baseline is emptied with the cart, or the previous cart's sent lines would count for
        // the new one.
        setOrderSide(side(orderSideProvider), &OrderSide::kitchenSent, KitchenSent());
        return;
    }
    CurrentOrder next;
    if (!draft->sets.empty()) next.parcelSets = draft->sets;
    // The sets must be assigned first, since setCount reads them. With 2 sets a saved index of 5
    // becomes 1.
    next.activeSetIndex = draft->sets.empty() ? 0 : std::clamp<int64_t>(draft->activeSetIndex, 0, next.setCount() - 1);
    if (draft->discount) {
        next.discountType = draft->discount->type;
        next.discountValue = draft->discount->value;
        next.discountReason = draft->discount->reason;
    }
    next.loyaltyPhone = draft->loyaltyPhone;
    setState(std::move(next));
    OrderSide restored = peek(orderSideProvider);
    restored.kotFired = draft->kotFired;
    restored.kitchenSent = draft->baseline;
    restored.parcelInfo = draft->info;
    // The draft now lives in the cart, so the slot is emptied. All four fields change in one
    // setState, and listeners do not see the ticket without its baseline.
    restored.parcelDraft.reset();
    side(orderSideProvider).setState(std::move(restored));
}

bool CurrentOrderNotifier::restoreParcelDraftIfAny() {
    if (!peek(orderSideProvider).parcelDraft) return false;
    restoreParcelDraft();
    // True means the cart now holds something, not just that a draft existed: an expired draft is
    // dropped and leaves a default cart.
    return !state().isEmpty();
}

void CurrentOrderNotifier::clearParcelDraft() {
    setOrderSide(side(orderSideProvider), &OrderSide::parcelDraft, std::nullopt);
}

// Leaves parcelDraft, linkedWaiterOrders and kitchenSent as they are. setOrderType and setChannel
// depend on that, as they save the draft before this call and check the linked orders after it.
void CurrentOrderNotifier::clearParcelAndFireLinks() {
    OrderSide next = peek(orderSideProvider);
    next.parcelOrderId.reset();
    next.parcelVoice.reset();
    next.parcelInfo.reset();
    next.kotFired.reset();
    next.cardBrand.reset();
    next.settlingPendingBill.reset();
    side(orderSideProvider).setState(std::move(next));
}

}  // namespace features::cashier
