#pragma once

// The live mirrors follow the signed-in session.

#include "core/state/provider_container.h"

#include <vector>

std::vector<state::Override> authOverrides();
