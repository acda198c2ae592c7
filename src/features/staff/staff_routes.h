#pragma once

#include <QString>

namespace features::staff {

inline const QString kStaffManagementPath = QStringLiteral("/settings/staff");

// Attaches the staff list to its route (once, at start-up).
void registerStaffPages();

}  // namespace features::staff
