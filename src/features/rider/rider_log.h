#pragma once

// The rider's app's log lines, each under its bracketed tag.

#include "core/utils/log_category.h"

namespace features::rider {

inline const utils::LogCategory riderLog("zerbano.rider", QStringLiteral("rider"));
inline const utils::LogCategory riderAlertLog("zerbano.rider.alert", QStringLiteral("riderAlert"));
inline const utils::LogCategory driverPresenceLog("zerbano.rider.presence", QStringLiteral("driverPresence"));

}  // namespace features::rider
