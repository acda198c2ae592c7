// The counter's table and seat selectors, manage and pick sheets, online order dialog, parcel
// payments sheet and company buyer dialog, for zerbano-screens.
#include "core/database/repositories/settings_repository.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/tables/company_buyer_dialog.h"
#include "features/cashier/tables/manage_sheet.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/online_order_dialog.h"
#include "features/cashier/tables/parcel_payments_sheet.h"
#include "features/cashier/tables/seat_selector_dialog.h"
#include "features/cashier/tables/table_selector_dialog.h"
#include "features/cashier/tables/table_selector_model.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/object_names.h"
#include "features/waiter/tables/floor_tile.h"
#include "features/waiter/tables/table_pick_sheet.h"
#include "features/waiter/tables/tables_providers.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>
#include <QLineEdit>

using namespace features::cashier;
namespace waiter = features::waiter;

namespace {

using Orders = std::vector<WaiterOrder>;

// Each live order has the same single line, 2 x 120 = 240, so only place and id tell them apart.
// Seat 0 means the order belongs to the whole table.
WaiterOrder liveOrder(const QString &id, int64_t table, int64_t seat, const DateTime &at) {
    WaiterOrder o;
    o.id = id;
    o.tableNumber = table;
    o.seatNumber = seat;
    o.status = OrderStatus::preparing;
    o.createdAt = at;
    WaiterOrderItem line;
    line.menuItemId = QStringLiteral("m1");
    line.name = QStringLiteral("Masala Dosa");
    line.price = 120;
    line.quantity = 2;
    o.items = {line};
    return o;
}

// Builds a parcel from pairs of price and quantity. A missing name is kept as missing, so the
// row's "Parcel" fallback can be seen.
WaiterOrder waitingParcel(const QString &id, const QString &number, std::optional<QString> name,
                          std::vector<std::pair<double, int64_t>> lines, const DateTime &at) {
    WaiterOrder o;
    o.id = id;
    o.orderNumber = number;
    o.orderType = QStringLiteral("Parcel");
    o.status = OrderStatus::awaitingPayment;
    o.customerName = std::move(name);
    o.createdAt = at;
    int i = 0;
    for (const auto &[price, quantity] : lines) {
        WaiterOrderItem line;
        // The counter goes up here and is reused for the name below, so the first line is "p1" and
        // "Item 1". Swapping the two statements would put them out of step.
        line.menuItemId = QStringLiteral("p%1").arg(++i);
        line.name = QStringLiteral("Item %1").arg(i);
        line.price = price;
        line.quantity = quantity;
        o.items.push_back(line);
    }
    return o;
}

// The owner at the counter: the fixture's floor, kitchen orders on T3 and T7, a parked cart on
// T2 (seat 1) and T9 (whole table), two parcels waiting to pay (none with `noParcels`).
std::function<void(FixtureRestaurant &)> atTheCounter(bool withZones = true, bool noParcels = false) {
    // The flags are captured by value because the returned function runs later, when the arguments
    // of atTheCounter are gone.
    return [withZones, noParcels](FixtureRestaurant &r) {
        const DateTime at = FixtureRestaurant::now(r.country());
        // o4 sits on T2 at seat 3, beside the cart parked on seat 1, so that table has both a
        // kitchen order and a parked cart. T3 has two seats taken.
        const Orders live{liveOrder("o1", 3, 1, at), liveOrder("o2", 3, 2, at), liveOrder("o3", 7, 0, at),
                          liveOrder("o4", 2, 3, at)};
        Orders parcels;
        if (!noParcels) {
            // The two parcels cover both forms of a row. w1 has a name, a single item and a
            // fractional price of 249.5; w2 has no name, 5 items worth 295 and a voice note.
            parcels.push_back(waitingParcel("w1", "41", QStringLiteral("Farah"), {{249.5, 1}}, at));
            WaiterOrder voiced = waitingParcel("w2", "42", std::nullopt, {{80, 2}, {45, 3}}, at);
            voiced.voiceRecordingUrl = QStringLiteral("https://files.example/voice/w2.m4a");
            voiced.voiceRecordingDurationMs = 14'000;
            parcels.push_back(voiced);
        }
        const std::vector<RestaurantTable> tables = r.tables();
        const std::vector<Zone> zones = withZones ? r.zones() : std::vector<Zone>();
        // The overrides replace the live sources with streams of one fixed value, each holding its
        // own copy of the list. What the screens show then depends on this fixture and not on a
        // backend.
        r.signIn(
            r.ownerSession(),
            {waiter::firestoreTablesProvider.overrideWith(
                 [tables](state::Ref &) { return state::Stream<std::vector<RestaurantTable>>::value(tables); }),
             waiter::firestoreZonesProvider.overrideWith(
                 [zones](state::Ref &) { return state::Stream<std::vector<Zone>>::value(zones); }),
             waiter::activeOrdersStreamProvider.overrideWith(
                 [live](state::Ref &) { return state::Stream<Orders>::value(live); }),
             lazyActiveOrdersProvider.overrideWith([live](state::Ref &) { return state::Stream<Orders>::value(live); }),
             pendingParcelPaymentsProvider.overrideWith(
                 [parcels](state::Ref &) { return state::Stream<Orders>::value(parcels); })});
        // Taken after signIn, so the carts and settings below go into the signed-in container with
        // its overrides.
        state::ProviderContainer &c = r.container();
        BillItem tea;
        tea.menuItemId = QStringLiteral("tea");
        tea.name = QStringLiteral("Tea");
        tea.price = 20;
        // The keys name table and seat: "T2-S1" is seat 1 of T2, and "T9-S0" is T9 as a whole.
        c.notifier(activeOrdersProvider).saveItems(QStringLiteral("T2-S1"), {tea});
        c.notifier(activeOrdersProvider).saveItems(QStringLiteral("T9-S0"), {tea});
        // Works on a copy, so the settings object that the provider has handed out is not changed
        // under its other readers.
        auto settings = std::make_shared<RestaurantSettings>(*c.read(settingsProvider));
        // "noon" has to stay in this list: the onlineOrderError screen finds its chip by that id
        // and skips the click when there is none.
        settings->enabledChannels = {QStringLiteral("dineIn"), QStringLiteral("talabat"), QStringLiteral("noon"),
                                     QStringLiteral("careem")};
        // The save is run to its end before the reload; otherwise the notifier could read the
        // settings as they were before.
        r.runToEnd(SettingsRepository().saveSettings(settings));
        c.notifier(settingsProvider).reload();
    };
}

// Puts the group's prefix before the name, so "seatRing" is registered as
// "cashier_tables.seatRing". Names must differ within this group.
screens::Entry entry(const QString &name, std::function<void(FixtureRestaurant &)> signIn,
                     std::function<void(screens::Context &, QWidget *)> state) {
    return screens::overBlankPage(QStringLiteral("cashier_tables.") + name, std::move(signIn), std::move(state));
}

// Searches from the window down, because dialogs and sheets are pushed over the page and need not
// be children of the widget passed in. Returns null when no child has both the type and the name,
// so callers test the result.
template <typename W>
W *named(QWidget *within, const QString &name) {
    return within->window()->findChild<W *>(name);
}

using screens::settle;

// Reads the zones only after the first settle, since before it the live lists may not have
// arrived. noTables empties just the tables; the zones are still passed on. The second settle lets
// the pushed dialog finish its layout.
void tableSelector(screens::Context &c, QWidget *screen, bool noTables) {
    state::ProviderContainer &container = c.restaurant.container();
    settle();  // the live lists arrive
    const auto tables = noTables ? std::vector<RestaurantTable>() : c.restaurant.tables();
    const auto &zones = waiter::servedList(container.read(waiter::firestoreZonesProvider));
    OverlayHost::of(screen)->push(new TableSelectorDialog(tables, zones, container, screen->window()->height()));
    settle();
}

}  // namespace

// Each entry joins a fixture set-up with a function that brings the page to the state to be shown.
// Most of these functions settle before opening something that reads live lists, and all of them
// settle at the end so the last change is drawn.
void registerCashierTablesScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("tableSelector"), atTheCounter(),
                       [](screens::Context &c, QWidget *s) { tableSelector(c, s, false); }));
    registry.add(entry(QStringLiteral("tableSelectorNoZones"), atTheCounter(false),
                       [](screens::Context &c, QWidget *s) { tableSelector(c, s, false); }));
    registry.add(entry(QStringLiteral("tableSelectorNoTables"), atTheCounter(),
                       [](screens::Context &c, QWidget *s) { tableSelector(c, s, true); }));
    registry.add(entry(QStringLiteral("seatRing"), atTheCounter(), [](screens::Context &c, QWidget *s) {
        settle();
        // The index counts from zero, so 8 is the ninth table. A fixture with fewer than nine
        // tables would make at() throw instead of showing the wrong one.
        RestaurantTable table = c.restaurant.tables().at(8);  // T9, eight seats
        const QSize window = s->window()->size();
        // Passes the window's shorter side: a window of 1280 x 800 gives 800.
        OverlayHost::of(s)->push(new SeatSelectorDialog(table, {0, 2, 5}, std::min(window.width(), window.height())));
        settle();
    }));
    registry.add(entry(QStringLiteral("seatManage"), atTheCounter(), [](screens::Context &, QWidget *s) {
        // Needs no settle beforehand, as the rows are built from the numbers given here and not
        // from the live lists.
        openBottomSheet(s, new ManageSheet(names::kSeatManage, seatManageRows(3, 2)), SheetOptions{0.32, true});
        settle();
    }));
    registry.add(entry(QStringLiteral("tableManage"), atTheCounter(), [](screens::Context &, QWidget *s) {
        openBottomSheet(s, new ManageSheet(names::kTableManage, tableManageRows(3)), SheetOptions{0.32, true});
        settle();
    }));
    registry.add(entry(QStringLiteral("tablePickMerge"), atTheCounter(), [](screens::Context &c, QWidget *s) {
        settle();
        waiter::TablePickOptions options;
        // T3 is the table being merged into, so it must not be offered as a source.
        options.exclude = {3};
        options.multi = true;
        options.occupiedOnly = true;
        openBottomSheet(s,
                        new waiter::TablePickSheet(QStringLiteral("Merge tables into T3"),
                                                   QStringLiteral("Their orders move here and become one bill."),
                                                   options, c.restaurant.container()),
                        SheetOptions{0.75, true});
        settle();
        // T7 holds the live order o3, so it can pass the occupied-only filter. Clicking it shows
        // the sheet with a table picked.
        if (auto *tile = named<waiter::FloorTile>(s, waiter::names::pickTable(7))) tile->click();
        settle();
    }));
    registry.add(entry(QStringLiteral("seatPick"), atTheCounter(), [](screens::Context &c, QWidget *s) {
        settle();
        waiter::SeatPickOptions options;
        options.hereNow = 2;
        // Comes on top of the live orders: o1 and o2 already hold seats 1 and 2 of T3, and seat 4
        // is added by hand.
        options.extraOccupied = {4};
        openBottomSheet(s,
                        new waiter::SeatPickSheet(
                            3, QStringLiteral("Which seat on T3?"),
                            QStringLiteral("Taken seats are their own customers — use Merge to join bills instead."),
                            options, c.restaurant.container()),
                        SheetOptions{0.5, true});
        settle();
    }));
    registry.add(entry(QStringLiteral("onlineOrderError"), atTheCounter(), [](screens::Context &c, QWidget *s) {
        openOnlineOrderDialog(s, c.restaurant.container());
        settle();
        // The channel is chosen first because onlineOrderError checks it first. With it set and
        // the reference left blank, SAVE gets as far as "Order ref is required".
        if (auto *chip = named<QAbstractButton>(s, names::onlineChannel(QStringLiteral("noon")))) chip->click();
        if (auto *save = named<AppButton>(s, names::kOnlineOrderSave)) save->click();
        settle();
    }));
    registry.add(entry(QStringLiteral("parcelPayments"), atTheCounter(), [](screens::Context &c, QWidget *s) {
        settle();
        openParcelPaymentsSheet(s, c.restaurant.container());
        settle();
    }));
    registry.add(
        entry(QStringLiteral("parcelPaymentsEmpty"), atTheCounter(true, true), [](screens::Context &c, QWidget *s) {
            settle();
            openParcelPaymentsSheet(s, c.restaurant.container());
            settle();
        }));
    registry.add(entry(QStringLiteral("companyBuyer"), atTheCounter(), [](screens::Context &c, QWidget *s) {
        openCompanyBuyerDialog(s, c.restaurant.container());
        settle();
        if (auto *name = named<AppTextField>(s, names::kCompanyBuyerName))
            name->setText(QStringLiteral("Acme Trading LLC"));
        // QLineEdit::insert checks the result against the field's validator, if it has one, much
        // as typing does, while setText would bypass it. The dashes therefore meet the same rules
        // as typed input.
        if (auto *trn = named<AppTextField>(s, names::kCompanyBuyerTrn))
            trn->field()->insert(QStringLiteral("100-234-567"));
        settle();
    }));
}
