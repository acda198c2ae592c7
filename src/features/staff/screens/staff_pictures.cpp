// The staff list and the staff form for zerbano-screens.
#include "features/staff/staff_form_sheet.h"
#include "features/staff/staff_management_screen.h"
#include "features/staff/staff_providers.h"
#include "features/staff/staff_routes.h"
#include "core/state/provider_container.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>

using namespace features::staff;

namespace {

// The owner, with the restaurant's staff and zones as the screens read them from the cloud.
void ownerWithStaff(FixtureRestaurant &r) {
    // Both providers are replaced by fixed values. The staff list comes wrapped as AsyncValue
    // data, so a screen finds it already loaded and draws no waiting state.
    r.signIn(r.ownerSession(),
             {staffListProvider.overrideWithValue(state::AsyncValue<std::vector<StaffMember>>::data(r.staff())),
              staffZonesProvider.overrideWithValue(r.zones())});
}

// The form for the fixture's first member of `role`, or a new member with `role` picked.
screens::Entry formFor(StaffRole role, bool editing) {
    screens::Entry e{.name = QStringLiteral("staff.form%1%2")
                                 .arg(editing ? QStringLiteral("Edit") : QStringLiteral("New"),
                                      StaffRoleExt::label(role).remove(QLatin1Char(' '))),
                     .signIn = ownerWithStaff,
                     .build = [](screens::Context &c) { return new StaffManagementScreen(c.restaurant.container()); }};
    // The sheet can be opened only over a screen that exists, so this runs on the built list
    // screen, after `build`.
    e.state = [role, editing](screens::Context &c, QWidget *screen) {
        std::optional<StaffMember> member;
        // The loop runs to its end, so with several members of the role the last one is opened.
        for (const StaffMember &m : c.restaurant.staff())
            if (m.role == role && editing) member = m;
        StaffFormSheet::open(screen, c.restaurant.container(), member);
        // Lets the events queued by opening the sheet run before its chips are looked up.
        QCoreApplication::processEvents();
        if (!member) {
            // The chip's object name carries its place in the sheet's kRoles, so the enum's values
            // must follow that same order.
            const int index = int(role);
            // A click and not setChecked, because the sheet changes role on the button group's
            // idClicked, which setChecked does not emit.
            if (auto *chip = c.window.findChild<QAbstractButton *>(QStringLiteral("staffForm.role.%1").arg(index)))
                chip->click();
        }
    };
    return e;
}

}  // namespace

void registerStaffScreens(screens::Registry &registry) {
    registerStaffPages();
    registry.add(screens::Entry{.name = QStringLiteral("staff.list"), .signIn = ownerWithStaff, .build = [](screens::Context &c) {
                                    return new StaffManagementScreen(c.restaurant.container());
                                }});
    for (StaffRole role : {StaffRole::waiter, StaffRole::kitchen, StaffRole::manager, StaffRole::cashier,
                           StaffRole::deliveryBoy, StaffRole::other})
        registry.add(formFor(role, false));
    registry.add(formFor(StaffRole::waiter, true));
}
