#include "features/cashier/order/cashier_side_state.h"

#include "core/billing/counter_series.h"
#include "models/restaurant_settings.h"

namespace features::cashier {

std::optional<QString> activeBillingCounterId(const RestaurantSettings &settings) {
    if (settings.billingCounters < 2) return std::nullopt;
    return CounterSeries::active(settings).counterId;
}

}  // namespace features::cashier
