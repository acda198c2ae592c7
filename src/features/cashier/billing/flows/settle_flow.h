#pragma once

// Settling a pay-later bill loaded in the cart: re-stamped in place (same id, number and date)
// with the chosen payment, moved into the settling shift, stored and pushed. A refusal or a
// failure leaves it pending.

#include "core/state/provider_container.h"
#include "features/cashier/billing/flows/flow_messenger.h"
#include "features/cashier/order/current_order.h"

#include <QCoroTask>

namespace features::cashier {

// The caller holds the billing guard. Never throws.
QCoro::Task<> settlePendingFromCart(state::ProviderContainer *container, FlowMessenger messenger, QString billId,
                                    CurrentOrder cart, bool wantedPaper);

}  // namespace features::cashier
