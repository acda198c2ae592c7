// The one parked parcel draft, and the links a parcel brings into the cart.
#include "core/utils/date_time.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/current_order_notifier.h"

#include <algorithm>

namespace features::cashier {

void CurrentOrderNotifier::saveParcelDraft() {
    const CurrentOrder &cart = state();
    if (cart.orderType != QLatin1String("Parcel")) return;
    // A held parcel or a pending bill is never parked; the older draft stays.
    if (peek(cashierSettlingPendingBillProvider) || peek(cashierParcelOrderIdProvider)) return;
    const auto &fired = peek(cashierKotFiredProvider);
    if (cart.isEmpty() && !fired) {
        side(cashierParcelDraftProvider).setState(std::nullopt);
        return;
    }
    ParcelDraft draft;
    draft.activeSetIndex = cart.activeSetIndex;
    draft.baseline = peek(cashierKitchenSentProvider);
    if (cart.discountType) draft.discount = DraftDiscount{cart.discountReason, *cart.discountType, cart.discountValue};
    draft.info = peek(cashierParcelInfoProvider);
    draft.kotFired = fired;
    draft.loyaltyPhone = cart.loyaltyPhone;
    draft.savedAt = DateTime::now();
    draft.sets = cart.parcelSets;
    side(cashierParcelDraftProvider).setState(std::move(draft));
}

void CurrentOrderNotifier::restoreParcelDraft() {
    side(cashierLinkedWaiterOrdersProvider).setState(QStringList());
    auto &drafts = side(cashierParcelDraftProvider);
    if (const auto &draft = drafts.state(); draft && !draft->kotFired) {
        const int64_t age = DateTime::now().microsecondsSinceEpoch() - draft->savedAt.microsecondsSinceEpoch();
        if (age > kDraftLifeMicros) drafts.setState(std::nullopt);
    }
    const std::optional<ParcelDraft> draft = drafts.state();
    if (!draft) {
        setState(CurrentOrder());
        side(cashierKitchenSentProvider).setState(KitchenSent());
        return;
    }
    CurrentOrder next;
    if (!draft->sets.empty()) next.parcelSets = draft->sets;
    next.activeSetIndex = draft->sets.empty() ? 0 : std::clamp<int64_t>(draft->activeSetIndex, 0, next.setCount() - 1);
    if (draft->discount) {
        next.discountType = draft->discount->type;
        next.discountValue = draft->discount->value;
        next.discountReason = draft->discount->reason;
    }
    next.loyaltyPhone = draft->loyaltyPhone;
    setState(std::move(next));
    side(cashierKotFiredProvider).setState(draft->kotFired);
    side(cashierKitchenSentProvider).setState(draft->baseline);
    side(cashierParcelInfoProvider).setState(draft->info);
    drafts.setState(std::nullopt);
}

bool CurrentOrderNotifier::restoreParcelDraftIfAny() {
    if (!peek(cashierParcelDraftProvider)) return false;
    restoreParcelDraft();
    return !state().isEmpty();
}

void CurrentOrderNotifier::clearParcelDraft() {
    side(cashierParcelDraftProvider).setState(std::nullopt);
}

void CurrentOrderNotifier::clearParcelAndFireLinks() {
    side(cashierParcelOrderIdProvider).setState(std::nullopt);
    side(cashierParcelVoiceProvider).setState(std::nullopt);
    side(cashierParcelInfoProvider).setState(std::nullopt);
    side(cashierKotFiredProvider).setState(std::nullopt);
    side(cashierCardBrandProvider).setState(std::nullopt);
    side(cashierSettlingPendingBillProvider).setState(std::nullopt);
}

}  // namespace features::cashier
