#pragma once

#include "core/state/provider_container.h"

#include <vector>

namespace app_wiring {

// What the application's container fills in for the lower layers and across areas: the started
// cloud's clients, each area's own joins (the counter screen's entries and flows, the cash
// sessions' counters for the settings, ...) and the joins between areas that do not stand on each
// other (the reports' dates for the delivery block, the kitchen's hooks, the delivery desk's services).
std::vector<state::Override> providerOverrides();

}  // namespace app_wiring
