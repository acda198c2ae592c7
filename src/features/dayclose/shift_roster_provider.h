#pragma once

// The staff the shift sign-in offers. The sign-in area's live roster feeds it once the
// application wires it (an override); until then, and in a run without it, it is empty and only
// "Owner / Admin" can open a shift.

#include "core/state/providers.h"
#include "core/state/stream.h"
#include "models/staff.h"

#include <vector>

namespace features::dayclose {

inline const auto shiftRosterProvider = state::StreamProvider<std::vector<StaffMember>>(
    QStringLiteral("shiftRoster"), [](state::Ref &) { return state::Stream<std::vector<StaffMember>>::value({}); });

}  // namespace features::dayclose
