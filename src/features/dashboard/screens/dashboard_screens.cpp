// The dashboard (today, an empty day, an earlier day, voided bills; owner and manager), the
// closed-shift warning of a void and the bill view of a Dining, a Parcel and a Delivery bill, for
// zerbano-screens.
#include "core/database/repositories/bill_repository.h"
#include "core/state/provider_container.h"
#include "features/dashboard/bill_row_widget.h"
#include "features/dashboard/bill_view_sheet.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/object_names.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

using namespace features::dashboard;

// No cloud, update host or bill sync behind the pictures.
std::vector<state::Override> quietServices() {
    DashboardServices services;
    // Answers at once with a failure, so the dashboard is pictured as it stands after a sync that
    // could not reach the cloud.
    services.syncFromCloud = []() -> QCoro::Task<utils::Result<>> {
        co_return utils::Failure{QStringLiteral("Could not sync from the cloud."), QStringLiteral("offline")};
    };
    services.reportWinTillVersion = []() -> QCoro::Task<> { co_return; };
    services.checkForUpdate = [](QWidget *) -> QCoro::Task<> { co_return; };
    // Whatever shift id is asked for counts as closed. The "dashboard.closedShiftWarning" entry
    // builds on this answer when it voids a bill that carries a session id.
    services.isShiftOpen = [](QString) -> QCoro::Task<bool> { co_return false; };
    features::local_data::BillSyncServices billSync;
    billSync.syncFromCloud = [](bool) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
    // Reckoned from the clock at the moment of the call, so the last sync is two minutes old
    // however long the run has taken.
    billSync.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now().addSeconds(-120)); };
    billSync.onSynced = [] {};
    using Current = state::AsyncValue<std::optional<CashSession>>;
    // Current::data(std::nullopt) is a finished read that found no cash session, which differs
    // from a read still loading or failed.
    return {dashboardServicesProvider.overrideWithValue(services),
            features::local_data::billSyncServicesProvider.overrideWithValue(billSync),
            features::dayclose::currentCashSessionProvider.overrideWithValue(Current::data(std::nullopt)),
            features::dayclose::activeCounterProvider.overrideWithValue(features::dayclose::ActiveCounter{})};
}

// "admin" signs in with the owner's session and any other role with a staff session of that name.
// The role is captured by value because the returned function is kept in an entry and runs after
// this call has ended.
std::function<void(FixtureRestaurant &)> as(const QString &role) {
    return [role](FixtureRestaurant &r) {
        r.signIn(role == QLatin1String("admin") ? r.ownerSession() : r.staffSession(role), quietServices());
    };
}

using screens::settle;

// Stores a copy of a fixture bill of today changed by `change`, under a new id.
Bill storeVariant(FixtureRestaurant &r, const QString &id, const std::function<void(Bill &)> &change) {
    // The copy is taken from the last fixture bill, so the fixture must hold at least one: back()
    // on an empty vector is undefined. `change` runs after the new id is set and can still see the
    // other copied values, which is how a caller can extend the bill number instead of replacing
    // it.
    Bill bill = r.bills().back();
    bill.id = id;
    change(bill);
    // The save is run to its end before the dashboard's data is invalidated; the other way round,
    // a fresh read could miss the new bill.
    r.runToEnd(BillRepository().save(bill));
    r.container().invalidate(dashboardDataProvider);
    return bill;
}

// Triggers the void action on the row directly, without opening its menu. If no row has this
// number nothing is chosen, and the screen is only left to settle.
void voidFromRow(QWidget *screen, const QString &billNumber) {
    if (auto *row = screen->findChild<BillRowWidget *>(names::billRow(billNumber))) row->choose(RowAction::voidBill);
    settle();
}

// Scrolls the dashboard down to its bills (`toEnd`: to the voided section at the end).
void scrollToBills(QWidget *screen, bool toEnd) {
    // Rows and scroll range come from loaded data, so the screen has to settle before widgets are
    // looked up or the scroll bar's maximum is read.
    settle();
    auto *scroll = screen->findChild<QScrollArea *>();
    if (!scroll) return;
    if (toEnd) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    } else if (QWidget *more = screen->findChild<QWidget *>(names::billRow(QStringLiteral("SPR-0015")))) {
        scroll->ensureWidgetVisible(more, 0, 200);
    } else if (QWidget *first = screen->findChild<QWidget *>(names::billRow(QStringLiteral("ANG-0015")))) {
        scroll->ensureWidgetVisible(first, 0, 200);
    }
    settle();
}

// Builds an entry for the dashboard. `before` prepares the fixture ahead of the screen, while
// `state` acts on the screen once it is built; both may be left empty.
screens::Entry entry(const QString &name, const QString &role, std::function<void(FixtureRestaurant &)> before = {},
                     std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = as(role);
    e.build = [before](screens::Context &c) -> QWidget * {
        // Runs before the DashboardScreen is constructed, so the screen starts with the chosen
        // date or the added bill already in place. The test is needed because calling an empty
        // std::function throws.
        if (before) before(c.restaurant);
        return new DashboardScreen(c.restaurant.container());
    };
    e.state = std::move(state);
    return e;
}

// Shapes a copy of the last fixture bill into one of the given order type. The result is not
// stored, so the fixture's own bills stay as they were. A type other than "Parcel" or "Delivery"
// takes the dine-in branch.
Bill billOfType(FixtureRestaurant &r, const QString &type) {
    Bill bill = r.bills().back();
    bill.orderType = type;
    if (type == QLatin1String("Parcel")) {
        bill.tableNumber = 0;
        bill.paymentMethod = QStringLiteral("Split");
        // The two parts add up to the bill's total: a total of 450 splits into 400 cash and 50
        // credit.
        bill.splitCash = bill.total - 50;
        bill.splitCredit = 50;
        bill.discountAmount = 20;
        bill.discountType = QStringLiteral("percent");
        bill.discountValue = 5;
        // front() on an empty list is undefined, hence the test.
        if (!bill.items.empty()) bill.items.front().parcelQty = 2;
    } else if (type == QLatin1String("Delivery")) {
        // Clears the optional table number altogether, unlike the Parcel branch, which stores a 0.
        bill.tableNumber.reset();
        bill.paymentMethod = QStringLiteral("Pending");
        // Charges follow the fixture's country, so that the sums suit its currency: 7 for "AE" and
        // 40 elsewhere. The zone charge below works alike with 10 and 100.
        bill.deliveryCharge = r.country() == QLatin1String("AE") ? 7 : 40;
        bill.deliveryOtp = QStringLiteral("4821");
        bill.deliveryAddress = QStringLiteral("Flat 12, Palm Residency, MG Road");
        bill.customerPhone = QStringLiteral("9845012345");
        bill.orderId = QStringLiteral("WO-1741181700000");
    } else {
        bill.tableNumber = 4;
        bill.seatNumber = 2;
        bill.zoneName = QStringLiteral("Terrace");
        bill.zoneCharge = r.country() == QLatin1String("AE") ? 10 : 100;
    }
    return bill;
}

// Puts the bill view over an empty page instead of the dashboard. The sheet is opened in the state
// step because it needs the built page as the widget to open from.
screens::Entry billView(const QString &name, const QString &type) {
    screens::Entry e;
    e.name = name;
    e.signIn = as(QStringLiteral("admin"));
    e.build = [](screens::Context &) {
        auto *page = new QWidget;
        page->setProperty("page", true);
        return page;
    };
    e.state = [type](screens::Context &c, QWidget *screen) {
        auto showing = showBillViewSheet(screen, c.restaurant.container(), billOfType(c.restaurant, type));
        // Nothing waits for the sheet to close, since the picture is wanted while it is open.
        Q_UNUSED(showing);
        settle();
    };
    return e;
}

}  // namespace

// Adds the entries in a fixed order: the dashboard by role and day, the two that store an extra
// bill first, then the bill views by order type.
void registerDashboardScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("dashboard.today"), QStringLiteral("admin")));
    registry.add(entry(QStringLiteral("dashboard.todayBills"), QStringLiteral("admin"), {},
                       [](screens::Context &, QWidget *screen) { scrollToBills(screen, false); }));
    registry.add(entry(QStringLiteral("dashboard.manager"), QStringLiteral("manager")));
    registry.add(entry(QStringLiteral("dashboard.managerBills"), QStringLiteral("manager"), {},
                       [](screens::Context &, QWidget *screen) { scrollToBills(screen, true); }));
    registry.add(entry(QStringLiteral("dashboard.emptyDay"), QStringLiteral("admin"), [](FixtureRestaurant &r) {
        // The date is moved through the provider before the screen exists. Thirty days back is
        // meant to lie before the fixture's bills, and one day back, below, is yesterday.
        r.container().notifier(selectedDateProvider).setState(DateTime::now().addDays(-30));
    }));
    registry.add(entry(QStringLiteral("dashboard.earlierDay"), QStringLiteral("admin"), [](FixtureRestaurant &r) {
        r.container().notifier(selectedDateProvider).setState(DateTime::now().addDays(-1));
    }));
    registry.add(entry(
        QStringLiteral("dashboard.voided"), QStringLiteral("admin"),
        [](FixtureRestaurant &r) {
            storeVariant(r, QStringLiteral("voided-1"), [](Bill &b) {
                // The suffix keeps the number, and the row names made from it, distinct from the
                // bill it was copied from: "ANG-0015" becomes "ANG-0015V".
                b.billNumber += QStringLiteral("V");
                b.isCancelled = true;
                b.cancelReason = QStringLiteral("Customer left");
                b.cancelledBy = QStringLiteral("Anita Sharma");
                b.cancelledAt = DateTime::now();
            });
        },
        [](screens::Context &, QWidget *screen) { scrollToBills(screen, true); }));
    registry.add(entry(
        QStringLiteral("dashboard.closedShiftWarning"), QStringLiteral("admin"),
        [](FixtureRestaurant &r) {
            storeVariant(r, QStringLiteral("old-shift"), [&r](Bill &b) {
                // The state step below finds the row by this same number, so the two calls must
                // keep the same argument.
                b.billNumber = r.billNumber(99);
                b.sessionId = QStringLiteral("shift-closed");
            });
        },
        [](screens::Context &c, QWidget *screen) {
            // The row can be found only after the bills have loaded and their rows are built.
            settle();
            voidFromRow(screen, c.restaurant.billNumber(99));
        }));
    registry.add(billView(QStringLiteral("billView.dining"), QStringLiteral("Dining")));
    registry.add(billView(QStringLiteral("billView.parcel"), QStringLiteral("Parcel")));
    registry.add(billView(QStringLiteral("billView.delivery"), QStringLiteral("Delivery")));
}
