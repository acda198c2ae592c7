#pragma once

#include "core/utils/log_category.h"

namespace features::report_screens {
// The report exports and screens: "[Reports] ...".
inline const utils::LogCategory reportsLog("zerbano.reports", QStringLiteral("Reports"));
}  // namespace features::report_screens
