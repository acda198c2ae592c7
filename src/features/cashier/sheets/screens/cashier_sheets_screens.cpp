// The cashier's pending bills, settle and split sheets, for zerbano-screens.
#include "core/state/provider_container.h"
#include "core/widgets/overlay_host.h"
#include "features/cashier/billing/split_bill_model.h"
#include "features/cashier/object_names.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/sheets/payment_method_dialog.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/cashier/sheets/pending_settle_sheet.h"
#include "features/cashier/sheets/split_bill_sheet.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

using namespace features::cashier;

namespace {

// The phone's counter opens these sheets too.
const QList<QSize> kSizes = {QSize(1366, 768), QSize(1280, 800), QSize(393, 851)};

// Three of the fixture's bills left to pay later: a dining seat, a parcel, a seat of three lines.
std::vector<std::shared_ptr<Bill>> pendingBills(const FixtureRestaurant &r) {
    std::vector<std::shared_ptr<Bill>> bills;
    // Ages are counted back from the fixture's clock, not the real one, so the pictures do not
    // change from run to run.
    const DateTime now = FixtureRestaurant::now(r.country());
    const int64_t minutesAgo[] = {7, 48, 135};
    // bills.size() is the number already added and serves as the index into minutesAgo. Stopping
    // at three keeps it within 0 to 2; a fixture with fewer bills gives a shorter list.
    for (std::size_t i = 0; i < r.bills().size() && bills.size() < 3; ++i) {
        // Works on a copy, so the fixture's own bill keeps its payment method, time and seat.
        auto bill = std::make_shared<Bill>(r.bills()[i]);
        bill->paymentMethod = QStringLiteral("Pending");
        // The first bill is 7 minutes old: -7 * 60 = -420 seconds.
        bill->dateTime = now.addSeconds(-minutesAgo[bills.size()] * 60);
        // The second bill becomes the parcel by losing both table and seat. The first gets table 4
        // + 0 = 4 and the third 4 + 2 = 6, both at seat 2.
        if (bills.size() == 1) {
            bill->tableNumber.reset();
            bill->seatNumber.reset();
        } else {
            bill->tableNumber = int64_t(4 + bills.size());
            bill->seatNumber = 2;
        }
        bills.push_back(bill);
    }
    return bills;
}

// Copies name and price from the menu item; the fields not set here keep their defaults.
WaiterOrderItem kitchenLine(const MenuItem &item, int64_t quantity) {
    WaiterOrderItem line;
    line.menuItemId = item.id;
    line.name = item.name;
    line.price = item.price;
    line.quantity = quantity;
    return line;
}

// Two counter parcels sent to the kitchen: one ready with a later round, one cooking.
std::vector<FiredParcel> firedParcels(const FixtureRestaurant &r) {
    // Dishes 0 to 3 are used below, so the menu needs at least four.
    const auto &menu = r.menuItems();
    const DateTime now = FixtureRestaurant::now(r.country());
    FiredParcel ready;
    ready.primary.id = QStringLiteral("parcel-1");
    ready.primary.orderNumber = QStringLiteral("P-14");
    ready.primary.orderType = QStringLiteral("Parcel");
    ready.primary.status = OrderStatus::ready;
    ready.primary.createdAt = now.addSeconds(-22 * 60);
    ready.primary.items = {kitchenLine(menu.at(0), 2), kitchenLine(menu.at(1), 1)};
    // Copied once the primary is complete, so the later round shares its order number, type,
    // status and time. Only the id, the parent link and the items differ.
    WaiterOrder later = ready.primary;
    later.id = QStringLiteral("parcel-1b");
    later.parentOrderId = ready.primary.id;
    later.items = {kitchenLine(menu.at(2), 1)};
    ready.children = {later};
    FiredParcel cooking;
    // Copies the primary alone, not the whole parcel, so this one has no later rounds.
    cooking.primary = ready.primary;
    cooking.primary.id = QStringLiteral("parcel-2");
    cooking.primary.orderNumber = QStringLiteral("P-15");
    cooking.primary.status = OrderStatus::preparing;
    cooking.primary.createdAt = now.addSeconds(-3 * 60);
    cooking.primary.items = {kitchenLine(menu.at(3), 3)};
    return {ready, cooking};
}

// Returns a function because the lists can only be built once the fixture is there. They go in as
// provider overrides at sign-in, before the sheet under test is opened.
std::function<void(FixtureRestaurant &)> withLists(bool empty) {
    return [empty](FixtureRestaurant &r) {
        r.signIn(
            r.ownerSession(),
            {pendingBillsProvider.overrideWithValue(empty ? std::vector<std::shared_ptr<Bill>>() : pendingBills(r)),
             firedUnbilledParcelsProvider.overrideWithValue(empty ? std::vector<FiredParcel>() : firedParcels(r))});
    };
}

// Gives each screen here the same sizes and forms, so a new one should be made through this
// function too.
screens::Entry entry(const QString &name, std::function<void(FixtureRestaurant &)> signIn,
                     std::function<void(screens::Context &, QWidget *)> state) {
    screens::Entry e = screens::overBlankPage(name, std::move(signIn), std::move(state));
    e.sizes = kSizes;
    e.forms = screens::desktop;
    return e;
}

using screens::settle;

void openSettle(screens::Context &c, QWidget *screen, const QString &method, const QString &cash = {}) {
    // The bill is copied out because the list it comes from is a temporary that ends with this
    // statement.
    const Bill bill = *pendingBills(c.restaurant).front();
    PendingSettleSheet::show(screen, c.restaurant.container(), bill);
    // This is screens::settle, not the sheet's own settle(); it runs before the sheet is looked
    // up.
    settle();
    // Searched from the window, since the sheet is opened over that and need not be a child of
    // `screen`.
    auto *sheet = screen->window()->findChild<PendingSettleSheet *>(QLatin1String(names::kSettleSheet));
    if (!sheet) return;
    // The method goes first, so the cash field is already showing for Split when its text is set.
    sheet->chooseMethod(method);
    if (auto *field = sheet->findChild<QLineEdit *>()) field->setText(cash);
    settle();
}

// A cart of five units for the split sheet: two of the first dish, one of the next three.
double fillCart(FixtureRestaurant &r) {
    CurrentOrderNotifier &cart = r.container().notifier(currentOrderProvider);
    const auto &menu = r.menuItems();
    // Two units here and one from each of three passes below: 2 + 3 = 5.
    cart.addItemWithQty(menu.at(0), 2, 1, {});
    for (int i = 1; i < 4; ++i) cart.addItemWithQty(menu.at(std::size_t(i)), 1, 1, {});
    double total = 0;
    // The total is summed from the lines the cart now holds, so the split sheet gets the amount
    // that matches them.
    for (const BillItem &line : r.container().read(currentOrderProvider).allFlattenedItems()) total += line.total();
    return total;
}

void openSplit(screens::Context &c, QWidget *screen, bool byItems) {
    // fillCart() runs as an argument, so the cart is full before the sheet opens.
    SplitBillSheet::show(screen, c.restaurant.container(), fillCart(c.restaurant));
    settle();
    auto *sheet = screen->window()->findChild<SplitBillSheet *>();
    if (!sheet) return;
    if (!byItems) {
        sheet->setPeople(3);
    } else {
        // Mode and group count are set before units are moved, since the moves depend on the
        // groups. Unit 3 is listed twice on purpose, so it is moved two times.
        sheet->setMode(1);
        sheet->setGroups(3);
        for (int unit : {2, 3, 3, 4}) sheet->moveUnit(unit);
    }
    settle();
}

}  // namespace

// Each entry joins a name, a sign-in that fixes the lists, and a function that opens the sheet on
// the blank page. The split and payment dialog entries use empty lists because they show no
// pending bills.
void registerCashierSheetsScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("cashier.pendingBills"), withLists(false), [](screens::Context &c, QWidget *s) {
        PendingBillsSheet::show(s, c.restaurant.container());
        settle();
    }));
    registry.add(
        entry(QStringLiteral("cashier.pendingBillsEmpty"), withLists(true), [](screens::Context &c, QWidget *s) {
            PendingBillsSheet::show(s, c.restaurant.container());
            settle();
        }));
    // The settle sheet stacked over the pending list, as SETTLE opens it.
    registry.add(entry(QStringLiteral("cashier.settleSheet"), withLists(false), [](screens::Context &c, QWidget *s) {
        PendingBillsSheet::show(s, c.restaurant.container());
        settle();
        // Opens the settle sheet by a real click, so the button's own connection is exercised.
        // Several rows may share this object name; findChild returns one match, and without a
        // match only the list is shown.
        if (auto *button = s->window()->findChild<QAbstractButton *>(QLatin1String(names::kPendingSettle)))
            button->click();
        settle();
    }));
    // Opened straight over the blank page, without the pending list beneath it.
    registry.add(entry(QStringLiteral("cashier.settleSheetSplit"), withLists(false),
                       [](screens::Context &c, QWidget *s) { openSettle(c, s, QStringLiteral("Split"), "100"); }));
    registry.add(entry(QStringLiteral("cashier.splitBillEqual"), withLists(true),
                       [](screens::Context &c, QWidget *s) { openSplit(c, s, false); }));
    registry.add(entry(QStringLiteral("cashier.splitBillByItems"), withLists(true),
                       [](screens::Context &c, QWidget *s) { openSplit(c, s, true); }));
    registry.add(
        entry(QStringLiteral("cashier.paymentMethodDialog"), withLists(true), [](screens::Context &c, QWidget *s) {
            const std::shared_ptr<RestaurantSettings> settings = c.restaurant.container().read(settingsProvider);
            auto *dialog =
                new PaymentMethodDialog(QString::fromUtf8(split_texts::kEqualQuestion), splitPaymentMethods(*settings));
            // The dialog is pushed on the overlay host directly, without the split sheet that asks
            // this question underneath.
            OverlayHost::of(s)->push(dialog);
            settle();
        }));
}
