/*
 * Defines both providers with default values in which every std::function is empty, so a caller
 * has to test an entry before calling it.
 */
#include "features/cashier/billing/counter_entries.h"

namespace features::cashier {

const state::Provider<CounterEntries> counterEntriesProvider(QStringLiteral("counterEntries"),
                                                             [](state::Ref &) { return CounterEntries(); });
const state::Provider<CounterFlows> counterFlowsProvider(QStringLiteral("counterFlows"),
                                                         [](state::Ref &) { return CounterFlows(); });

}  // namespace features::cashier
