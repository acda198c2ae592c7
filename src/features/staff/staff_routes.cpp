/*
 * Registers a builder that makes a new StaffManagementScreen, without a parent, whenever the
 * router calls it for this path.
 */
#include "features/staff/staff_routes.h"

#include "core/router/screen_builders.h"
#include "features/staff/staff_management_screen.h"

namespace features::staff {

void registerStaffPages() {
    registerScreen(kStaffManagementPath, [](const Location &, state::ProviderContainer &container) {
        return new StaffManagementScreen(container);
    });
}

}  // namespace features::staff
