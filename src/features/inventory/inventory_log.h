/*
 * One inline log category, shared by each file including it.
 */
#pragma once

#include "core/utils/log_category.h"

namespace features::inventory {
inline const utils::LogCategory inventoryLog("zerbano.inventory", QStringLiteral("Inventory"));
}
