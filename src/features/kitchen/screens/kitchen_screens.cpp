// The kitchen display, its views, dialogs and the printer sheet for zerbano-screens.
#include "core/state/provider_container.h"
#include "features/kitchen/kitchen_orders_screen.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/kitchen/widgets/kitchen_menu_view.h"
#include "features/kitchen/widgets/kitchen_printer_sheet.h"
#include "tools/screens/fixture/fixture_kitchen_orders.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <stdexcept>

namespace {

using namespace features::kitchen;

// What varies between the registered looks. The fields are filled by position below, so their
// order matters; the defaults give a working display that shows all orders.
struct Look {
    bool displayOn = true;
    bool failing = false;
    KitchenScope scope = KitchenScope::all;
};

// The fixture's orders as the live lists the kitchen reads.
std::vector<state::Override> liveLists(const FixtureRestaurant &r, const Look &look) {
    // One list feeds both the active orders and the recent voids, and the closures hold their own
    // copies of it. Only the active orders turn into an error when the look is failing; the voids
    // and the display state still deliver values.
    const Orders orders = fixtureKitchenOrders(r.country(), FixtureRestaurant::now(r.country()));
    return {
        activeOrdersStreamProvider.overrideWith([orders, failing = look.failing](state::Ref &) {
            // The error takes the place of the orders, so a failing look never delivers a list of
            // active orders.
            if (failing) return state::Stream<Orders>::error(std::make_exception_ptr(std::runtime_error("unavailable")));
            return state::Stream<Orders>::value(orders);
        }),
        kitchenRecentVoidsStreamProvider.overrideWith([orders](state::Ref &) { return state::Stream<Orders>::value(orders); }),
        kitchenDisplayStateStreamProvider.overrideWith(
            [on = look.displayOn](state::Ref &) { return state::Stream<KitchenGate>::value(KitchenGate{on, {}}); }),
    };
}

// The kitchen member signed in, in the look's scope.
void prepare(FixtureRestaurant &r, const Look &look) {
    state::ProviderContainer &c = r.container();
    // Each member is taken by value, so the changed scope stays out of the fixture's own staff
    // list. The loop does not stop at a match: with several kitchen members the last one ends up
    // signed in.
    for (StaffMember member : r.staff()) {
        if (member.role != StaffRole::kitchen) continue;
        member.kitchenScope = look.scope;
        c.notifier(currentKitchenStaffProvider).setState(member);
    }
}

// Builds one registry entry from a name, a look and an optional step that brings the screen into a
// further state. The callbacks run after this function has returned, so they capture the look and
// the step by value.
screens::Entry entry(const QString &name, Look look = {},
                     std::function<void(screens::Context &, KitchenOrdersScreen *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = [look](FixtureRestaurant &r) { r.signIn(r.staffSession(QStringLiteral("kitchen")), liveLists(r, look)); };
    e.build = [look](screens::Context &c) -> QWidget * {
        // The staff member and scope are set before the screen is constructed, so its constructor
        // already finds them in the container.
        prepare(c.restaurant, look);
        return new KitchenOrdersScreen(c.restaurant.container());
    };
    // Without a step, e.state is left as the entry was created, so nothing is run on the finished
    // screen.
    if (state) {
        e.state = [state](screens::Context &c, QWidget *screen) {
            // The registry hands over a plain QWidget; the cast gives null for another type and
            // the step is then skipped.
            if (auto *kitchen = qobject_cast<KitchenOrdersScreen *>(screen)) state(c, kitchen);
        };
    }
    return e;
}

}  // namespace

void registerKitchenScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("kitchen.orders")));
    // By position: display on, not failing, dining scope.
    registry.add(entry(QStringLiteral("kitchen.orders.dining"), Look{true, false, KitchenScope::dining}));
    registry.add(entry(QStringLiteral("kitchen.orders.displayOff"), Look{false}));
    // The display stays on while the active orders stream fails.
    registry.add(entry(QStringLiteral("kitchen.orders.reconnecting"), Look{true, true}));
    registry.add(entry(QStringLiteral("kitchen.orders.summary"), {}, [](screens::Context &, KitchenOrdersScreen *s) {
        s->setViewMode(KitchenOrdersScreen::ViewMode::summary);
    }));
    registry.add(entry(QStringLiteral("kitchen.orders.menu"), {}, [](screens::Context &, KitchenOrdersScreen *s) {
        s->setViewMode(KitchenOrdersScreen::ViewMode::menu);
    }));
    registry.add(
        entry(QStringLiteral("kitchen.orders.stockDialog"), {}, [](screens::Context &c, KitchenOrdersScreen *s) {
            // The menu view is shown first, because the dialog is opened through it. If no such
            // child is found, the screen simply stays on the menu.
            s->setViewMode(KitchenOrdersScreen::ViewMode::menu);
            if (auto *menu = s->findChild<KitchenMenuView *>()) {
                // A copy of the first menu item, which needs a fixture menu that is not empty. The
                // count of 8 is set on the copy, so the dialog opens with a number and the
                // fixture's item is unchanged.
                MenuItem item = c.restaurant.menuItems().front();
                item.stock = 8;
                menu->editStock(item);
            }
        }));
    registry.add(entry(QStringLiteral("kitchen.orders.logout"), {},
                       [](screens::Context &, KitchenOrdersScreen *s) { s->confirmLogout(); }));
    registry.add(entry(QStringLiteral("kitchen.orders.more"), {},
                       [](screens::Context &, KitchenOrdersScreen *s) { s->openMore(); }));
    registry.add(entry(QStringLiteral("kitchen.printerSheet"), {}, [](screens::Context &c, KitchenOrdersScreen *s) {
        KitchenPrinterSheet::show(s, c.restaurant.container());
    }));
}
