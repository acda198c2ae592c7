#pragma once

#include "core/utils/log_category.h"

namespace features::cashier {

// "[finalize] ...", "[settle] ..." and "[delivery] ..." lines of the counter's sale flows.
inline const utils::LogCategory finalizeLog("zerbano.cashier.finalize", QStringLiteral("finalize"));
inline const utils::LogCategory settleLog("zerbano.cashier.settle", QStringLiteral("settle"));
inline const utils::LogCategory deliveryLog("zerbano.cashier.delivery", QStringLiteral("delivery"));

}  // namespace features::cashier
