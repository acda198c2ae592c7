/*
 * Derives the side record for the next order and the counter id for bills. Both keptFor methods
 * start from an empty record and copy in what survives, so a field added to OrderSide is dropped
 * there unless it is named.
 */
#include "features/cashier/order/cashier_side_state.h"

#include "core/billing/counter_series.h"
#include "models/restaurant_settings.h"

namespace features::cashier {

OrderSide OrderSide::keptForNextSeat() const {
    OrderSide next;
    next.creditInfo = creditInfo;
    next.deliveryInfo = deliveryInfo;
    next.b2bInfo = b2bInfo;
    next.parcelDraft = parcelDraft;
    return next;
}

OrderSide OrderSide::keptAfterBill() const {
    OrderSide next;
    next.parcelDraft = parcelDraft;
    return next;
}

std::optional<QString> activeBillingCounterId(const RestaurantSettings &settings) {
    if (settings.billingCounters < 2) return std::nullopt;
    return CounterSeries::active(settings).counterId;
}

}  // namespace features::cashier
