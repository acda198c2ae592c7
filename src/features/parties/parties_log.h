#pragma once

#include "core/utils/log_category.h"

namespace features::parties {
// The credit book screens: "[CreditBook] ...".
inline const utils::LogCategory partiesLog("zerbano.parties", QStringLiteral("CreditBook"));
}  // namespace features::parties
