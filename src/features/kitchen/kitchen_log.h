/*
 * Gives the kitchen code one shared log category, labelled "Kitchen".
 */
#pragma once

#include "core/utils/log_category.h"

namespace features::kitchen {
inline const utils::LogCategory kitchenLog("zerbano.kitchen", QStringLiteral("Kitchen"));
}
