#pragma once

#include "core/utils/log_category.h"

namespace features::help {

// The help area's log: "[Help] ..." lines.
inline const utils::LogCategory helpLog("zerbano.help", QStringLiteral("Help"));

}  // namespace features::help
