#pragma once

// SEND DELIVERY: a Delivery cart goes to the kitchen and is billed at once, "COD" for the
// restaurant's own riders or the partner's settlement method. Without a kitchen order nothing is
// billed: the cart stays for another try.

#include "core/state/provider_container.h"
#include "features/cashier/billing/flows/flow_messenger.h"
#include "features/cashier/order/current_order.h"

#include <QCoroTask>

namespace features::cashier {

// The bound on the cash-on-delivery order's paid stamp.
inline constexpr int64_t kCodStampMs = 10'000;

// Never throws.
QCoro::Task<> sendDeliveryCod(state::ProviderContainer *container, FlowMessenger messenger, CurrentOrder cart);

}  // namespace features::cashier
