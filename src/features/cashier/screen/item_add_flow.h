#pragma once

// Adding a menu item from the grid: the variation picker, the add-ons picker, then an
// immediate add or the dial pad, ending in the cart's addItemWithQty. Each dialog prices from
// the cart as it is when that dialog opens.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/menu.h"

#include <QCoroTask>

namespace features::cashier {

enum class AddTrigger { tap, enter };

// Runs over `from` (the grid); ends quietly when `from` closes meanwhile. Enter adds an item
// without variations and add-ons at once, whatever fast add says.
QCoro::Task<> runAddFlow(QWidget *from, state::ProviderContainer *container, MenuItem item, AddTrigger trigger);

}  // namespace features::cashier
