#pragma once

// The messenger of a counter flow started from a widget: the snack bars of its window, and the
// overlay, the UPI dialog, the customer dialogs and the "Confirm Bill" dialog over its screen.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/billing/flows/flow_messenger.h"

namespace features::cashier {

// The screen of `from`, with the counter's entries of `container` for the overlay, the UPI
// dialog and the customer dialogs.
FlowMessenger counterMessenger(QWidget *from, state::ProviderContainer &container);

}  // namespace features::cashier
