#pragma once

// The cash screen hears of the expenses changing through the cash sessions' provider the
// expenses fill.

#include "core/state/provider_container.h"

#include <vector>

namespace features::expenses {

std::vector<state::Override> expensesOverrides();

}  // namespace features::expenses
