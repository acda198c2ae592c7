#pragma once

#include "core/utils/log_category.h"

namespace features::store {

// The printer shop's log: "[Store] ..." lines.
inline const utils::LogCategory storeLog("zerbano.store", QStringLiteral("Store"));

}  // namespace features::store
