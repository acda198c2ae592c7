#pragma once

#include "core/utils/log_category.h"

namespace features::cashier {

// "[billing] ..." lines of the billing service.
inline const utils::LogCategory billingLog("zerbano.billing", QStringLiteral("billing"));

}  // namespace features::cashier
