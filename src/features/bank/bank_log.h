/*
 * Holds one log category object, shared by every source file that includes it.
 */
#pragma once

#include "core/utils/log_category.h"

namespace features::bank {
inline const utils::LogCategory accountsLog("zerbano.accounts", QStringLiteral("Accounts"));
}
