#pragma once

#include "core/utils/log_category.h"

namespace features::businesses {

// The businesses area's log: "[Businesses] ..." lines.
inline const utils::LogCategory businessesLog("zerbano.businesses", QStringLiteral("Businesses"));

}  // namespace features::businesses
