#pragma once

#include "core/utils/log_category.h"

namespace features::cashier {

// The cashier area's log: "[cashier] ..." lines.
inline const utils::LogCategory cashierLog("zerbano.cashier", QStringLiteral("cashier"));

}  // namespace features::cashier
