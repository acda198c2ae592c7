#pragma once

#include "core/state/providers.h"
#include "core/state/business_scoped.h"
#include "core/state/stream.h"
#include "models/staff.h"

#include <vector>

// The roster for the screens: the cached roster at once, then every live list, each non-empty
// one written through to the cache before the next is taken. Resolves the root every 2 s
// until there is one. Bound to the business active when it starts.
state::Stream<std::vector<StaffMember>> staffRosterStream();

// Alive for the run once read; re-scoped by invalidateBusinessScopedProviders.
inline const auto staffRosterProvider = state::StreamProvider<std::vector<StaffMember>>(
    QStringLiteral("staffRoster"), [](state::Ref &) { return staffRosterStream(); });
ZERBANO_BUSINESS_SCOPED(staffRosterProvider, state::ScopedSlot::staffRoster);
