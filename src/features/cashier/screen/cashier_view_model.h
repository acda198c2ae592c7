#pragma once

// What the cashier screen shows: a gate, the wait, or order entry laid out for its width.

#include "features/dayclose/shift_gate_model.h"

namespace features::cashier {

enum class CashierView { counterPick, startShift, waiting, wideEntry, phoneEntry };

// The counter pick first, then the shift (a failed stream without a value lets order entry
// through), then the layout: 768 and wider is the wide one.
CashierView cashierViewFor(bool counterPickRequired, const dayclose::CurrentShift &shift, double width);

// "<n> items" of the phone's bill bar: every parcel set's units times its multiplier.
QString billBarItemsText(int64_t itemCount);

}  // namespace features::cashier
