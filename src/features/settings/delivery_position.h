#pragma once

// Where "Detect my location" takes the device's position from (tests set their own).

#include "core/position/current_position.h"
#include "core/state/providers.h"

namespace features::settings {

using PositionLookup = std::function<QCoro::Task<std::optional<Position>>()>;
extern const state::Provider<PositionLookup> devicePositionProvider;

}  // namespace features::settings
