#pragma once

#include "core/widgets/widgets_fwd.h"
#include "models/bill.h"

#include <QCoroTask>

namespace state {
class ProviderContainer;
}

namespace features::dashboard {

// The owner's void of a bill from the dashboard: the closed-shift warning when the bill's
// shift is no longer open, the void confirmation, the void itself, then the figures, voided
// bills and reports made stale and a snack bar. Stops quietly on any cancel and at every step
// once `screen` has gone; the void is not undone by a screen closing during it.
QCoro::Task<> voidBillFlow(QWidget *screen, state::ProviderContainer &container, Bill bill);

// Whether the bill's shift counts as closed: it has a shift id and this device has no open shift
// of that id; with several billing counters the cloud's answer decides. Bound to `screen`.
QCoro::Task<bool> isBillShiftClosed(QWidget *screen, state::ProviderContainer &container, QString shiftId);

}  // namespace features::dashboard
