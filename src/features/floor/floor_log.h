#pragma once

// The floor plan's log lines.

#include "core/utils/log_category.h"

namespace features::floor {

inline const utils::LogCategory floorLog("zerbano.floor", QStringLiteral("floor"));

}  // namespace features::floor
