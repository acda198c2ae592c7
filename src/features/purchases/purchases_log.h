#pragma once

#include "core/utils/log_category.h"

namespace features::purchases {

// The purchases area's log: "[purchases] ..." lines.
inline const utils::LogCategory purchasesLog("zerbano.purchases", QStringLiteral("purchases"));

}  // namespace features::purchases
