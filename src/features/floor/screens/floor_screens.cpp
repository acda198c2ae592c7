/*
 * Registers six named floor screens, each with a sign-in step that seeds a fixture restaurant and
 * a build step that makes the widget. Five of them build the same table-management screen and
 * differ in the seeded lists or in a state step that opens a dialog or sheet over it; the sixth
 * builds a QR sticker on its own. The sign-in step replaces the live table and zone lists, and the
 * builders draw their tables, zones and settings from the same fixture.
 */
#include "core/region/region_config.h"
#include "core/widgets/bottom_sheet.h"
#include "features/floor/floor_routes.h"
#include "features/floor/manage_tables_screen.h"
#include "features/floor/table_form.h"
#include "features/floor/table_qr_panel.h"
#include "features/floor/zone_dialog.h"
#include "features/waiter/tables/tables_providers.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include "core/widgets/overlay_host.h"

#include <QVBoxLayout>

using namespace features::floor;
using features::waiter::firestoreTablesProvider;
using features::waiter::firestoreZonesProvider;

namespace {

// The floor plan as the live lists deliver it: the fixture's, or none at all.
std::function<void(FixtureRestaurant &)> floorOf(bool filled) {
    // Only the flag is captured, so the fixture is read when the callback runs and not when the
    // screen is registered.
    return [filled](FixtureRestaurant &r) {
        const std::vector<RestaurantTable> tables = filled ? r.tables() : std::vector<RestaurantTable>();
        const std::vector<Zone> zones = filled ? r.zones() : std::vector<Zone>();
        // The provider lambdas capture their lists by value and so stay valid after this callback
        // returns. With `filled` false both streams still deliver a value, an empty list, so the
        // screen shows its empty state and not a loading one.
        r.signIn(r.ownerSession(),
                 {firestoreTablesProvider.overrideWith([tables](state::Ref &) { return state::Stream<std::vector<RestaurantTable>>::value(tables); }),
                  firestoreZonesProvider.overrideWith([zones](state::Ref &) { return state::Stream<std::vector<Zone>>::value(zones); })});
    };
}

// Without `existing` the dialog opens in add mode, with it in edit mode. The three callbacks stay
// unset, which the dialog allows for: it tests each before calling it, and without `tablesNow` its
// Delete stops at the message that tables are still loading.
ZoneDialog::Context zoneContext(FixtureRestaurant &r, std::optional<Zone> existing) {
    ZoneDialog::Context context;
    context.zonesCount = int64_t(r.zones().size());
    context.existing = std::move(existing);
    context.currencySymbol = RegionConfig::fromCountry(r.country()).currencySymbol;
    return context;
}

}  // namespace

void registerFloorScreens(screens::Registry &registry) {
    registerFloorPages();
    // Captures nothing and makes a new widget on each call, so the entries below can share it
    // without sharing a screen.
    const auto screen = [](screens::Context &c) -> QWidget * {
        return new ManageTablesScreen(c.restaurant.container());
    };
    registry.addPushed(screens::Entry{.name = QStringLiteral("floor.manageTables"), .signIn = floorOf(true), .build = screen});
    registry.addPushed(screens::Entry{.name = QStringLiteral("floor.manageTablesEmpty"), .signIn = floorOf(false), .build = screen});
    registry.addPushed(screens::Entry{.name = QStringLiteral("floor.addZone"),
                                      .signIn = floorOf(true),
                                      .build = screen,
                                      .state = [](screens::Context &c, QWidget *shown) {
                                          OverlayHost::of(shown)->push(new ZoneDialog(
                                              c.restaurant.container(), zoneContext(c.restaurant, std::nullopt)));
                                      }});
    registry.addPushed(screens::Entry{.name = QStringLiteral("floor.editZoneFlat"),
                                .signIn = floorOf(true),
                                .build = screen,
                                .state = [](screens::Context &c, QWidget *shown) {
                                    // A copy, so the edits below stay out of the fixture; front()
                                    // needs at least one zone there. With `chargePercent` false
                                    // the dialog starts on its second segment, the currency one,
                                    // with 50 as the charge.
                                    Zone zone = c.restaurant.zones().front();
                                    zone.charge = 50;
                                    zone.chargePercent = false;
                                    OverlayHost::of(shown)->push(
                                        new ZoneDialog(c.restaurant.container(), zoneContext(c.restaurant, zone)));
                                }});
    registry.addPushed(screens::Entry{.name = QStringLiteral("floor.tableForm"),
                                .signIn = floorOf(true),
                                .build = screen,
                                .state = [](screens::Context &c, QWidget *shown) {
                                    SheetOptions options;
                                    options.heightShare = 0.9;
                                    // Passing a table puts the form in edit mode: the fields are
                                    // filled, Delete is present and no number is suggested.
                                    // front() needs a fixture with at least one table.
                                    openBottomSheet(shown,
                                                    new TableForm(c.restaurant.container(),
                                                                  c.restaurant.tables().front(), c.restaurant.zones()),
                                                    options);
                                }});
    registry.add(screens::Entry{.name = QStringLiteral("floor.qrSticker"),
                                .signIn = floorOf(true),
                                .build = [](screens::Context &c) -> QWidget * {
                                    auto *sticker = new TableQrSticker(c.restaurant.tables().front(),
                                                                       QStringLiteral("https://order.zerbano.app/o/u1/t/1"));
                                    // The constructor leaves the name label empty, so the name has
                                    // to be set separately.
                                    sticker->setRestaurantName(c.restaurant.settings().restaurantName);
                                    // At its own size, as "Save" draws it.
                                    auto *page = new QWidget;
                                    auto *column = new QVBoxLayout(page);
                                    // The alignment keeps the layout from widening the sticker,
                                    // and the stretch below takes the spare height, so it stays at
                                    // the top. The page becomes the sticker's parent through the
                                    // layout and deletes it.
                                    column->addWidget(sticker, 0, Qt::AlignHCenter);
                                    column->addStretch(1);
                                    return page;
                                }});
}
