#pragma once

// SEND KOT in progress: the panel's busy flag (the count the kitchen reconciliation checks is in
// its listener memory).

#include "core/state/providers.h"

namespace features::cashier {

// True while a send to the kitchen or a cash-on-delivery dispatch runs; never stored.
inline const auto cashierSendInFlightProvider =
    state::StateProvider<bool>(QStringLiteral("cashierSendInFlight"), [](state::Ref &) { return false; });

}  // namespace features::cashier
