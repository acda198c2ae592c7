#pragma once

#include "features/settings/settings_routes.h"

#include <QString>

namespace features::staff {

using features::settings::kStaffManagementPath;

// Attaches the staff list to its route (once, at start-up).
void registerStaffPages();

}  // namespace features::staff
