#pragma once

// The gates in front of billing: the open-shift check every billing action calls first, the
// shift id other records carry, the start of a shift, the counter pick rule and the check that
// keeps a device from leaving a counter it still bills into.
//
//   if (!dayclose::requireOpenShift(container, this)) return;   // the message is shown

#include "core/state/providers.h"
#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/shift_gate_model.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

namespace features::dayclose {

// False (with its snack bar over `from` while shown) without an open, uncounted shift.
bool requireOpenShift(state::ProviderContainer &container, QWidget *from);
std::optional<QString> tillSessionIdNow(state::ProviderContainer &container);
// Which gate the cashier screen shows now.
CashierGate currentCashierGate(state::ProviderContainer &container);

// Opens a new shift of this device's counter; none when refused or failed. Shows nothing.
QCoro::Task<std::optional<CashSession>> startShift(state::ProviderContainer *container,
                                                   std::optional<StaffSignIn> staff, double openingFloat);

extern const state::FutureProvider<int64_t> nextShiftNumberProvider;
extern const state::Provider<bool> counterPickRequiredProvider;

// The device's current counter when moving to `targetCounterId` would leave its open shift;
// empty otherwise (the cloud is asked only when counters are on, assigned, and the target differs).
QCoro::Task<QString> openShiftBeingLeft(state::ProviderContainer *container, QString targetCounterId);

}  // namespace features::dayclose
