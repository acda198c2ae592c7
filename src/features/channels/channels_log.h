#pragma once

#include "core/utils/log_category.h"

namespace features::channels {

// The online channels area's log: "[channels] ..." lines.
inline const utils::LogCategory channelsLog("zerbano.channels", QStringLiteral("channels"));

}  // namespace features::channels
