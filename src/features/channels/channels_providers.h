#pragma once

// The online channels area's providers: the settlement store, the live saved settlements, the
// chosen week and the rows the settlement screen shows for it.

#include "core/firebase/cloud_client_provider.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "features/channels/settlement_figures.h"
#include "features/channels/settlement_repository.h"

#include <vector>

namespace features::channels {

inline const auto settlementRepositoryProvider = state::Provider<SettlementRepository>(
    "settlementRepository", [](state::Ref &ref) { return SettlementRepository(ref.watch(cloudClientProvider)); });

// The saved settlements, live; kept once read.
extern const state::StreamProvider<std::vector<ChannelSettlement>> channelSettlementsProvider;

// A date inside the chosen week, first now; forgotten with its last watcher, so the settlement
// screen opens on the current week each time.
extern const state::StateProvider<DateTime> settlementWeekProvider;

// The chosen week's expected rows from the stored bills of that week's days.
extern const state::Provider<std::vector<ChannelSettlement>> settlementExpectedProvider;

// The chosen week's rows: the expected rows merged with the saved settlements.
extern const state::Provider<std::vector<ChannelSettlement>> settlementWeekRowsProvider;

}  // namespace features::channels
