#pragma once

// What the reports fill in for the areas below them: the cash screen hears of the bills
// changing, a day close refreshes the dashboard's and the reports' figures, and so does a good
// bill refresh.

#include "core/state/provider_container.h"

#include <vector>

namespace features::reports {

std::vector<state::Override> reportsOverrides();

}  // namespace features::reports
