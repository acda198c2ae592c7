#pragma once

#include "core/state/state_fwd.h"

namespace features::cashier {

// After a sign-in, a restore or a business switch: the cashier's live lists, the root
// document's kitchen flags, the shift providers and the counter identity start again for the
// new business; the cart becomes the fresh "Parcel" cart and no seat stays parked. Runs at once.
void invalidateCashierBusinessScope(state::ProviderContainer &container);

}  // namespace features::cashier
