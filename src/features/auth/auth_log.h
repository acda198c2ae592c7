#pragma once

#include "core/utils/log_category.h"

namespace features::auth {
// The staff roster and the staff sign-in paths: "[StaffService] ...".
inline const utils::LogCategory staffServiceLog("zerbano.auth.staff", QStringLiteral("StaffService"));
// The session and the sign-in screens: "[Auth] ...".
inline const utils::LogCategory authLog("zerbano.auth", QStringLiteral("Auth"));
}  // namespace features::auth
