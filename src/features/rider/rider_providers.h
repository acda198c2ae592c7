#pragma once

// The rider's derived lists over the shared live lists (a list still loading or in error counts
// as empty) and the signed-in rider.

#include "core/state/providers.h"
#include "features/rider/rider_lists.h"
#include "models/staff.h"

#include <optional>

namespace features::rider {

extern const state::Provider<std::optional<StaffMember>> riderProvider;
extern const state::Provider<Orders> myAssignedDeliveriesProvider;
extern const state::Provider<Orders> availableDeliveryOffersProvider;
extern const state::Provider<Orders> waitingDeliveryOrdersProvider;
extern const state::Provider<CashToDeposit> cashToDepositProvider;
// The active list has delivered its first value.
extern const state::Provider<bool> activeOrdersLoadedProvider;

}  // namespace features::rider
