/*
 * Defines one log category, `inline` so that including files share it.
 */
#pragma once

#include "core/utils/log_category.h"

namespace features::waiter_tablet {
inline const utils::LogCategory waiterTabletLog("zerbano.waitertablet", QStringLiteral("Waiter"));
}
