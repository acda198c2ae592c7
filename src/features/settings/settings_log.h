#pragma once

#include "core/utils/log_category.h"

namespace features::settings {

// The settings area's log: "[settings] ..." lines.
inline const utils::LogCategory settingsLog("zerbano.settings", QStringLiteral("settings"));

}  // namespace features::settings
