#pragma once

// SEND KOT: the cart's lines the kitchen has not had become one kitchen order document, a first
// or later round of a Dining seat or a counter parcel fired whole, and this device prints its
// ticket when it can.

#include "core/state/provider_container.h"
#include "features/cashier/billing/flows/flow_messenger.h"

#include <QCoroTask>

namespace features::cashier {

// Reads and writes through `container` (the application's), so the send finishes when the
// screen that started it closes; only its messages are dropped then.
QCoro::Task<> sendKot(state::ProviderContainer *container, FlowMessenger messenger);

}  // namespace features::cashier
