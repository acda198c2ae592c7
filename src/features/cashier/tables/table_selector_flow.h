#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

// The Dining flow of the counter: the table selector, then the seat ring, then the cart on the
// chosen seat; a long press on an occupied table or seat opens its manage sheet and the move or
// merge picked there.

namespace features::cashier {

// Opens the table selector over the screen of `from` (nothing within 400 ms of the last opening).
void openTableSelector(QWidget *from, state::ProviderContainer &container);

}  // namespace features::cashier
