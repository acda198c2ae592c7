/*
 * Two process-wide tables, default-built on the first call and shared by reference afterwards.
 */
#include "features/cashier/counter_entries.h"

namespace features::cashier {

CounterEntries &counterEntries() {
    static CounterEntries entries;
    return entries;
}

CounterFlows &counterFlows() {
    static CounterFlows flows;
    return flows;
}

}  // namespace features::cashier
