#pragma once

#include "core/utils/log_category.h"

namespace features::staff {

// The staff pages' log: "[Staff] ..." lines.
inline const utils::LogCategory staffLog("zerbano.staff", QStringLiteral("Staff"));

}  // namespace features::staff
