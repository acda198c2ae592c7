/*
 * Turns a staff member into the plain texts of a list card, with no widgets involved, looking up a
 * waiter's zone names by id.
 */
#include "features/staff/staff_card.h"

namespace features::staff {

StaffCardLines staffCardLines(const StaffMember &member, const std::vector<Zone> &zones) {
    StaffCardLines lines;
    lines.name = member.name;
    const QString mobile = member.mobile.isEmpty() ? QStringLiteral("No mobile") : member.mobile;
    lines.second = member.isActive ? mobile + QStringLiteral(" • Active") : QStringLiteral("Inactive");
    lines.badge = member.displayRole().toUpper();
    lines.kitchen = member.role == StaffRole::kitchen;
    if (member.role == StaffRole::waiter) {
        for (const QString &id : member.assignedZoneIds) {
            // Starts as the id, so a zone missing from `zones` still gets a line.
            QString name = id;
            for (const Zone &zone : zones)
                if (zone.id == id) name = zone.name;
            lines.zones << name;
        }
    }
    return lines;
}

}  // namespace features::staff
