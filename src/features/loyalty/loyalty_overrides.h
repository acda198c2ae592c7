#pragma once

// A fresh bill's receipt carries the loyalty join QR when the restaurant asks for it.

#include "core/state/provider_container.h"

#include <vector>

namespace features::loyalty {

std::vector<state::Override> loyaltyOverrides();

}  // namespace features::loyalty
