#pragma once

#include "core/utils/log_category.h"

namespace features::local_data {
// The restore self-heal: "[restoreHeal] ...".
inline const utils::LogCategory restoreHealLog("zerbano.local_data.heal", QStringLiteral("restoreHeal"));
// The bill freshness refresh: "[BillFreshness] ...".
inline const utils::LogCategory billFreshnessLog("zerbano.local_data.freshness", QStringLiteral("BillFreshness"));
}  // namespace features::local_data
