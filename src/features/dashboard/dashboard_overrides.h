#pragma once

// A bill voided by a person cancels its kitchen order through the order service.

#include "core/state/provider_container.h"

#include <vector>

namespace features::dashboard {

std::vector<state::Override> dashboardOverrides();

}  // namespace features::dashboard
