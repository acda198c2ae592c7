#pragma once

// SEND KOT in progress: the panel's busy flag and the count the kitchen reconciliation checks, so
// the cart is never rebuilt from a half-written send.

#include "core/state/providers.h"

namespace features::cashier {

// True while a send to the kitchen or a cash-on-delivery dispatch runs; never stored.
inline const auto cashierSendInFlightProvider =
    state::StateProvider<bool>(QStringLiteral("cashierSendInFlight"), [](state::Ref &) { return false; });

// SEND KOT sends in progress (process-wide); the reconciliation listener stands still above 0.
int &cashierSendsInFlight();

}  // namespace features::cashier
