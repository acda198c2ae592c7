#pragma once

#include "core/utils/log_category.h"

namespace features::loyalty {

// The loyalty area's log: "[loyalty] ..." lines.
inline const utils::LogCategory loyaltyLog("zerbano.loyalty", QStringLiteral("loyalty"));

}  // namespace features::loyalty
