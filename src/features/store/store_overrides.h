#pragma once

// The settings hub's sign-out is the session's and its "Buy a Printer" the shop's entry.

#include "core/state/provider_container.h"

#include <vector>

namespace features::store {

std::vector<state::Override> storeOverrides();

}  // namespace features::store
