#pragma once

#include "models/staff.h"

#include <QStringList>

namespace features::staff {

// What one card of the staff list shows.
struct StaffCardLines {
    QString name;
    QString second;  // "<mobile> • Active", or "Inactive"
    QString badge;   // CHEF, WAITER, DELIVERY BOY...
    bool kitchen = false;
    QStringList zones;  // zone names (the id of a zone no longer known)
};
StaffCardLines staffCardLines(const StaffMember &member, const std::vector<Zone> &zones);

}  // namespace features::staff
