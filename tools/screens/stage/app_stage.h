#pragma once

#include "core/state/provider_container.h"

#include <vector>

namespace screens {

// Puts the application's own pages in place, as main() and the root view do, and takes back
// whatever an earlier picture changed of them: the route table holds the real pages. Called
// before every picture.
void stageApplication();

// The application's wiring that every picture's container takes: the cashier screen's entries
// and flows (so its top bar shows the Orders and Pending pills and its panel the real buttons).
std::vector<state::Override> stagedOverrides();

}  // namespace screens
