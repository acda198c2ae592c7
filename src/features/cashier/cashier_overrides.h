#pragma once

// What the counter's screens fill in for its billing library below them: the counter screen's
// entries (the bill panel, its overlay and dialogs, the sheets of the billing flow, the table and
// seat selectors, the kitchen live sheet, the customer dialogs, the delivery desk's orders sheet)
// and the SEND KOT, PRINT BILL and QUICK BILL flows behind the bill panel's buttons.

#include "core/state/provider_container.h"

#include <vector>

namespace features::cashier {

std::vector<state::Override> cashierOverrides();

}  // namespace features::cashier
