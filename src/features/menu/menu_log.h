#pragma once

#include "core/utils/log_category.h"

namespace features::menu {

// The menu area's log: "[Menu] ..." lines.
inline const utils::LogCategory menuLog("zerbano.menu", QStringLiteral("Menu"));

}  // namespace features::menu
