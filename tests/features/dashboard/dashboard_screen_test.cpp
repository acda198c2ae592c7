// The dashboard screen headless on the fixture restaurant: figures, days, bills, the void flow.
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/bill_row_widget.h"
#include "features/dashboard/bill_view_sheet.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/date_picker_dialog.h"
#include "features/dashboard/object_names.h"
#include "features/dashboard/quick_tile_paths.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/void_confirm/object_names.h"
#include "features/void_confirm/void_confirm_dialog.h"

#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/router/screen_builders.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/settings_notifier.h"
#include "support/engine_world.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace features::dashboard;
using features::dayclose::ActiveCounter;
using testing_support::drainEvents;
using testing_support::runTask;
namespace voidNames = features::void_confirm::object_names;
using Current = state::AsyncValue<std::optional<CashSession>>;

// Fixture that shows the real screen in a window over the fixture restaurant's container, with the
// cloud-facing services replaced by fakes that record their calls. Overrides are fixed at sign-in,
// so anything special goes into open() as extras; what changes later goes through a repository
// followed by an invalidation or a reload. The screen does not exist before open(), and the
// helpers that look up widgets depend on it.
class DashboardScreenTest : public ::testing::Test {
protected:
    // Declared before the restaurant, so the zone is already in force when the fixture is built.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    FixtureRestaurant restaurant{QStringLiteral("IN")};
    QMainWindow window;
    SnackBarHost *snacks = nullptr;
    DashboardScreen *screen = nullptr;
    QStringList calls;
    QStringList shiftsAsked;
    // The fakes read this flag and the next when they run, not when they are made, so a test can
    // flip them after open().
    bool shiftOpenElsewhere = false;
    bool syncThrows = false;
    int counterReportInvalidations = 0;

    DashboardScreenTest() {
        snacks = new SnackBarHost(&window);
        window.resize(1366, 768);
    }
    ~DashboardScreenTest() override {
        // Screens are registered outside the fixture and would outlive it, giving later tests a
        // tile they do not expect. Done here, the removal also happens when an assertion ends a
        // test early.
        unregisterScreen(tile_paths::expenses);
    }

    std::vector<state::Override> fakes(std::vector<state::Override> extra = {}) {
        DashboardServices services;
        services.syncFromCloud = [this]() -> QCoro::Task<utils::Result<>> {
            calls << "sync";
            // Thrown inside the coroutine, so the error reaches the caller when it awaits the
            // task; the call has already been recorded.
            if (syncThrows) throw std::runtime_error("offline");
            co_return utils::Failure{QStringLiteral("Could not sync from the cloud."), QStringLiteral("offline")};  // a failed pull ends quietly
        };
        services.reportWinTillVersion = [this]() -> QCoro::Task<> {
            calls << "stamp";
            co_return;
        };
        services.checkForUpdate = [this](QWidget *) -> QCoro::Task<> {
            calls << "update";
            co_return;
        };
        services.isShiftOpen = [this](QString id) -> QCoro::Task<bool> {
            shiftsAsked << id;
            co_return shiftOpenElsewhere;
        };
        features::local_data::BillSyncServices billSync;
        billSync.syncFromCloud = [this](bool) -> QCoro::Task<utils::Result<>> {
            calls << "billSync";
            co_return utils::Result<>();
        };
        // A sync stamped as just done leaves the freshness check nothing to fetch, which is why
        // billSync must not appear among the calls.
        billSync.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now()); };
        billSync.onSynced = [] {};
        BillListInvalidations lists;
        // Counts instead of invalidating, so a test can tell one refresh of the counter report
        // from two.
        lists.counterReport = [this](state::ProviderContainer &) { ++counterReportInvalidations; };
        std::vector<state::Override> all{dashboardServicesProvider.overrideWithValue(services),
                                         features::local_data::billSyncServicesProvider.overrideWithValue(billSync),
                                         billListInvalidationsProvider.overrideWithValue(lists)};
        for (auto &o : extra) all.push_back(std::move(o));
        return all;
    }

    // Signing in comes first because it makes the container that the screen is built on. Draining
    // at the end lets the first load finish, so a test can read figures at once.
    void open(const AuthSession &session, std::vector<state::Override> extra = {}) {
        restaurant.signIn(session, fakes(std::move(extra)));
        screen = new DashboardScreen(restaurant.container());
        window.setCentralWidget(screen);
        window.show();
        drainEvents();
    }
    state::ProviderContainer &container() { return restaurant.container(); }
    // The restaurant keeps no void PIN ("" rather than none, which asks the server).
    void withoutVoidPin() {
        // Changes a copy, so the settings object that the provider holds stays as it was until the
        // reload brings in the saved one.
        auto settings = std::make_shared<RestaurantSettings>(*container().read(settingsProvider));
        settings->voidPinHash = QString();
        runTask(SettingsRepository().saveSettings(settings));
        container().notifier(settingsProvider).reload();
        drainEvents();
    }

    template <typename W = QWidget>
    W *find(const QString &name) const {
        // Null when no such widget exists; tests use that to check that something is absent.
        return window.findChild<W *>(name);
    }
    QStringList listedBills() const {
        // The prefix is 15 characters long, so mid(15) leaves the bill number. Rows come in the
        // order findChildren() meets them, which lets a test compare the order of the list too.
        QStringList numbers;
        for (QWidget *w : window.findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("dashboard.bill."))) numbers << w->objectName().mid(15);
        return numbers;
    }
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with nothing clicked. A disabled button is found as well, but click() does nothing on
        // it.
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        drainEvents();
    }
    QStringList menuOf(const QString &billNumber) const {
        auto *row = find<BillRowWidget>(names::billRow(billNumber));
        // A missing row gives an empty list, so a comparison with expected entries fails instead
        // of crashing.
        return row ? row->menuEntries() : QStringList();
    }
    void choose(const QString &billNumber, RowAction action) {
        auto *row = find<BillRowWidget>(names::billRow(billNumber));
        ASSERT_NE(row, nullptr);
        // Hands the action to the row directly, without opening its menu; the menu itself is used
        // in the test that views a bill.
        row->choose(action);
        drainEvents();
    }
    QWidget *topOverlay() const {
        OverlayHost *host = window.findChild<OverlayHost *>();
        // Null both when no overlay host has been made yet and when nothing is open on it.
        return host ? host->top() : nullptr;
    }
    double shownTotal() const { return find<PriceText>(names::salesTotal)->amount(); }
    std::shared_ptr<Bill> storeBill(const QString &number, double total, std::optional<QString> session = {},
                                    const QString &type = QStringLiteral("Dining")) {
        auto bill = std::make_shared<Bill>();
        // The prefix keeps the id apart from the number: V-1 is stored as extra-V-1, and that is
        // the id to look it up by.
        bill->id = QStringLiteral("extra-") + number;
        bill->billNumber = number;
        // A minute before the fixture's now, so the bill belongs to today.
        bill->dateTime = DateTime::now().addSeconds(-60);
        bill->orderType = type;
        bill->total = total;
        bill->subtotal = total;
        bill->paymentMethod = QStringLiteral("Cash");
        bill->sessionId = std::move(session);
        runTask(BillRepository().save(bill));
        // Saving alone does not change the figures on the screen; they are computed again once the
        // provider is invalidated.
        container().invalidate(dashboardDataProvider);
        drainEvents();
        return bill;
    }
    double todaysFixtureTotal() const {
        double sum = 0;
        // Cancelled bills are not skipped, so this equals the sales figure only while today's
        // fixture bills are all live.
        for (const Bill &b : restaurant.bills())
            if (sameDay(b.dateTime, DateTime::now())) sum += b.total;
        return sum;
    }
};

TEST_F(DashboardScreenTest, OwnerSeesTheDayAndMovesBetweenDays) {
    // Registered before the screen is built, so the page is known when the tiles are chosen.
    registerScreen(tile_paths::expenses, [](const Location &) { return new QWidget; });
    open(restaurant.ownerSession());
    EXPECT_EQ(listedBills(), QStringList({"SPR-0015", "SPR-0014", "SPR-0013"}));
    EXPECT_DOUBLE_EQ(shownTotal(), todaysFixtureTotal());
    EXPECT_EQ(find<QLabel>(names::orders)->text(), QStringLiteral("3 orders"));
    // isVisibleTo() asks whether the caret is hidden within the title, whatever the state of the
    // window around it.
    EXPECT_TRUE(find(names::titleCaret)->isVisibleTo(find(names::title)));
    EXPECT_TRUE(find<QPushButton>(names::dateChip)->text().endsWith(QStringLiteral("Today")));
    EXPECT_FALSE(find<QPushButton>(names::nextDay)->isEnabled());
    EXPECT_FALSE(find<QPushButton>(names::today)->isVisible());
    // Only the tiles whose page is built show.
    EXPECT_NE(find(names::tile(tile_paths::expenses)), nullptr);
    EXPECT_EQ(find(names::tile(tile_paths::dayBook)), nullptr);
    EXPECT_EQ(menuOf("SPR-0015"),
              QStringList({"dashboard.menu.view", "dashboard.menu.whatsapp", "dashboard.menu.void"}));

    click(names::prevDay);
    // The fixture's today is 14 March with three bills, and the day before has six, so the count
    // alone shows which day is listed.
    EXPECT_EQ(listedBills().size(), 6);
    EXPECT_TRUE(find<QPushButton>(names::dateChip)->text().endsWith(QStringLiteral("13 Mar 2026")));
    EXPECT_TRUE(find<QPushButton>(names::today)->isVisible());
    EXPECT_TRUE(find<QPushButton>(names::nextDay)->isEnabled());
    click(names::nextDay);
    EXPECT_EQ(listedBills().size(), 3);
    // Goes back a day again so that the Today button is there to be clicked; it is hidden while
    // today is chosen.
    click(names::prevDay);
    click(names::today);
    EXPECT_EQ(listedBills().size(), 3);
    EXPECT_FALSE(find<QPushButton>(names::today)->isVisible());
    // After the frames: the update check, the version stamp, then the freshness check (fresh here).
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.mid(0, 2), QStringList({"update", "stamp"}));
    EXPECT_FALSE(calls.contains("billSync"));
}

TEST_F(DashboardScreenTest, TheDatePickerChoosesADayAndAnEmptyDaySaysSo) {
    open(restaurant.ownerSession());
    click(names::dateChip);
    // The cast gives null for any other kind of overlay, so the check below also proves that the
    // picker is what opened.
    auto *picker = qobject_cast<DatePickerDialog *>(topOverlay());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2024, 1, 1));
    // The last day on offer is the fixture's today, so a future day cannot be chosen.
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2026, 3, 14));
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2026, 3, 14));
    // This changes the calendar alone; the dashboard's date moves when OK is clicked.
    picker->calendar()->setSelectedDate(QDate(2025, 7, 1));
    click(names::datePickerOk);
    EXPECT_TRUE(sameDay(container().read(selectedDateProvider), DateTime::local(2025, 7, 1)));
    EXPECT_TRUE(find<QPushButton>(names::dateChip)->text().endsWith(QStringLiteral("01 Jul 2025")));
    EXPECT_TRUE(listedBills().isEmpty());
    ASSERT_NE(find<QLabel>(names::noBills), nullptr);
    EXPECT_EQ(find<QLabel>(names::noBills)->text(), QStringLiteral("No bills yet"));
    EXPECT_FALSE(find(names::voidedSection)->isVisible());
    // A dismissed picker changes nothing.
    click(names::dateChip);
    ASSERT_NE(topOverlay(), nullptr);
    // Closes the overlay as a route, without going through OK, so no date is handed back.
    static_cast<Route *>(topOverlay())->close();
    drainEvents();
    EXPECT_TRUE(sameDay(container().read(selectedDateProvider), DateTime::local(2025, 7, 1)));
}

TEST_F(DashboardScreenTest, ManagerSeesNoSwitcherNoOwnerTilesAndNoVoid) {
    // The page is registered so that its missing tile can be put down to the role and not to a
    // page that is not built.
    registerScreen(tile_paths::fundTransfer, [](const Location &) { return new QWidget; });
    open(restaurant.staffSession(QStringLiteral("manager")));
    EXPECT_FALSE(find(names::titleCaret)->isVisibleTo(find(names::title)));
    EXPECT_EQ(find(names::tile(tile_paths::fundTransfer)), nullptr);
    EXPECT_EQ(menuOf("SPR-0015"), QStringList({"dashboard.menu.view", "dashboard.menu.whatsapp"}));
    // The same title opens the switcher for an owner, so the click has to be tried and not just
    // the caret looked at.
    click(names::title);
    EXPECT_EQ(topOverlay(), nullptr);  // no switcher
    // The fixture's destructor removes just the expenses page, so this one has to be taken out
    // here.
    unregisterScreen(tile_paths::fundTransfer);
}

TEST_F(DashboardScreenTest, LoadMoreAppendsFortyAndThenNotesAllShown) {
    open(restaurant.ownerSession());
    // Fifty bills on top of the fixture's three make 53. The list then goes 10, 50, 53, with 43
    // and then 3 left on the button.
    for (int i = 0; i < 50; ++i) storeBill(QStringLiteral("X-%1").arg(i, 3, 10, QLatin1Char('0')), 10);
    EXPECT_EQ(listedBills().size(), 10);
    EXPECT_EQ(find<QPushButton>(names::loadMore)->text(), QStringLiteral("Load more  (43 more)"));
    click(names::loadMore);
    EXPECT_EQ(listedBills().size(), 50);
    EXPECT_EQ(find<QPushButton>(names::loadMore)->text(), QStringLiteral("Load more  (3 more)"));
    click(names::loadMore);
    EXPECT_EQ(listedBills().size(), 53);
    EXPECT_FALSE(find<QPushButton>(names::loadMore)->isVisible());
    EXPECT_EQ(find<QLabel>(names::allShown)->text(), QStringLiteral("All 53 bills for this day shown"));
    // Another day lists 10 again.
    click(names::prevDay);
    click(names::nextDay);
    // This day had listed all 53 a moment ago, so the longer list is not remembered for a day that
    // is left and opened again.
    EXPECT_EQ(listedBills().size(), 10);
}

TEST_F(DashboardScreenTest, VoidWithoutShiftGoesStraightToTheConfirmationAndLowersTheFigures) {
    open(restaurant.ownerSession());
    withoutVoidPin();
    // Stored without a session id, so it belongs to no shift and the closed-shift warning has no
    // reason to appear.
    storeBill(QStringLiteral("V-1"), 500);
    // Read after the bill is stored, so the 500 is already in it and must come off again.
    const double before = shownTotal();
    // The order-type and payment cards are kept; only their figures change.
    auto *dining = find<QWidget>(names::card(QStringLiteral("DINING")));
    auto *cash = find<QWidget>(names::card(QStringLiteral("Cash")));
    ASSERT_TRUE(dining && cash);
    const double diningBefore = dining->findChild<PriceText *>()->amount();
    const double cashBefore = cash->findChild<PriceText *>()->amount();
    // The count label is named after its card with .count at the end, which tells it apart from
    // the card's other labels.
    auto *cashCount = cash->findChild<QLabel *>(names::card(QStringLiteral("Cash")) + ".count");
    ASSERT_TRUE(cashCount);
    const QString countBefore = cashCount->text();
    choose(QStringLiteral("V-1"), RowAction::voidBill);
    ASSERT_NE(topOverlay(), nullptr);
    // The void dialog must be the first thing to open; a closed-shift warning would have the name
    // confirmDialog.
    ASSERT_EQ(topOverlay()->objectName(), voidNames::dialog);
    // A reason is chosen before confirming, as the dialog asks for one.
    topOverlay()->findChild<QAbstractButton *>(voidNames::reasonPrefix + "0")->click();
    topOverlay()->findChild<AppButton *>(voidNames::confirm)->click();
    // Drained several times because the awaited steps of the flow may each need a turn of the
    // event loop.
    for (int i = 0; i < 5; ++i) drainEvents();

    // Read back from storage, so the void is proved apart from what the screen shows.
    const BillRepository::BillPtr stored = BillRepository().getById(QStringLiteral("extra-V-1"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isCancelled);
    EXPECT_DOUBLE_EQ(shownTotal(), before - 500);
    // The pointers are compared, so a card rebuilt with the right figures would still fail. The
    // pointers taken before the void are also used again below.
    ASSERT_EQ(find<QWidget>(names::card(QStringLiteral("DINING"))), dining) << "kept, not made again";
    ASSERT_EQ(find<QWidget>(names::card(QStringLiteral("Cash"))), cash);
    EXPECT_DOUBLE_EQ(dining->findChild<PriceText *>()->amount(), diningBefore - 500);
    EXPECT_DOUBLE_EQ(cash->findChild<PriceText *>()->amount(), cashBefore - 500);
    EXPECT_NE(cashCount->text(), countBefore) << "one order fewer";
    EXPECT_TRUE(find(names::voidedSection)->isVisible());
    EXPECT_NE(find(names::voidedRow(QStringLiteral("V-1"))), nullptr);
    EXPECT_EQ(menuOf("V-1"), QStringList({"dashboard.menu.view"}));
    // Exactly one: a void that refreshed the report twice would fail here.
    EXPECT_EQ(counterReportInvalidations, 1);
    EXPECT_EQ(snacks->bar()->textLabel()->text(), QStringLiteral("V-1 voided — removed from sales"));
}

TEST_F(DashboardScreenTest, BillOfAClosedShiftWarnsFirstWithItsTotal) {
    open(restaurant.ownerSession(),
         {features::dayclose::currentCashSessionProvider.overrideWithValue(Current::data(std::nullopt)),
          features::dayclose::activeCounterProvider.overrideWithValue(ActiveCounter{})});
    // No shift is open here and there is one counter, so a bill with a session id counts as part
    // of a closed shift. The spaces around the id do not change that. The total of 1250 returns in
    // the warning as ₹1,250.
    storeBill(QStringLiteral("S-1"), 1250, QStringLiteral(" shift-old "));
    choose(QStringLiteral("S-1"), RowAction::voidBill);
    ASSERT_NE(topOverlay(), nullptr);
    EXPECT_EQ(topOverlay()->objectName(), QStringLiteral("confirmDialog"));
    EXPECT_TRUE(topOverlay()
                    ->findChild<QLabel *>("confirmDialog.message")
                    ->text()
                    .endsWith(QStringLiteral("The two will then disagree by ₹1,250.")));
    EXPECT_TRUE(shiftsAsked.isEmpty());  // one counter: no cloud question
    topOverlay()->findChild<AppButton *>("confirmDialog.cancel")->click();
    drainEvents();
    EXPECT_EQ(topOverlay(), nullptr);
    // Cancelling the warning ends the flow before anything is written.
    EXPECT_FALSE(BillRepository().getById(QStringLiteral("extra-S-1"))->isCancelled);
}

TEST_F(DashboardScreenTest, SeveralCountersAskTheCloudAndAnOpenShiftHereNeedsNoWarning) {
    CashSession open;
    open.sessionId = QStringLiteral("shift-here");
    // The local variable named open hides the member function, so the call needs this->.
    this->open(restaurant.ownerSession(),
               {features::dayclose::currentCashSessionProvider.overrideWithValue(Current::data(open)),
                features::dayclose::activeCounterProvider.overrideWithValue(ActiveCounter{true, "2", true})});
    // One bill belongs to the shift open here and the other to a different shift, so the two take
    // different paths under the same overrides.
    storeBill(QStringLiteral("H-1"), 10, QStringLiteral("shift-here"));
    storeBill(QStringLiteral("O-1"), 10, QStringLiteral("shift-other"));
    choose(QStringLiteral("H-1"), RowAction::voidBill);
    ASSERT_NE(topOverlay(), nullptr);
    EXPECT_EQ(topOverlay()->objectName(), voidNames::dialog);
    // Closes the dialog without voiding. Left open, it would still be on top and would satisfy the
    // check for the second bill.
    topOverlay()->findChild<QAbstractButton *>(voidNames::keep)->click();
    drainEvents();
    // The bill's session matches the open shift, which settles the matter without asking the
    // cloud.
    EXPECT_TRUE(shiftsAsked.isEmpty());

    // The fake answers yes from here on, as if another counter still had that shift open.
    shiftOpenElsewhere = true;
    choose(QStringLiteral("O-1"), RowAction::voidBill);
    // The whole list is compared: one question, and about the other bill's session.
    EXPECT_EQ(shiftsAsked, QStringList({"shift-other"}));
    ASSERT_NE(topOverlay(), nullptr);
    EXPECT_EQ(topOverlay()->objectName(), voidNames::dialog);  // open on another counter: no warning
}

TEST_F(DashboardScreenTest, PullRefreshSyncsAndRecomputesEvenWhenTheSyncFails) {
    open(restaurant.ownerSession());
    auto bill = std::make_shared<Bill>();
    bill->id = QStringLiteral("mirrored");
    bill->billNumber = QStringLiteral("M-1");
    bill->dateTime = DateTime::now().addSeconds(-5);
    bill->orderType = QStringLiteral("Parcel");
    bill->total = 99;
    bill->paymentMethod = QStringLiteral("Cash");
    runTask(BillRepository().save(bill));  // stored without an invalidation
    // The bill is already stored but not yet in the shown total, so the 99 gained below can come
    // only from the refresh. The fake sync brings no bills and reports a failure, so the recompute
    // does not depend on it.
    const double before = shownTotal();
    screen->refreshFromCloud();
    for (int i = 0; i < 3; ++i) drainEvents();
    EXPECT_TRUE(calls.contains("sync"));
    EXPECT_DOUBLE_EQ(shownTotal(), before + 99);
    // A sync that throws ends as quietly, and the box's figures still come.
    syncThrows = true;
    // A new id makes this a second bill and not a new version of the first, so the total rises by
    // 2 × 99 = 198.
    bill->id = QStringLiteral("mirrored-2");
    runTask(BillRepository().save(std::make_shared<Bill>(*bill)));
    screen->refreshFromCloud();
    for (int i = 0; i < 3; ++i) drainEvents();
    EXPECT_DOUBLE_EQ(shownTotal(), before + 198);
}

TEST_F(DashboardScreenTest, ViewBillOpensTheSheetAndTheScreenSurvivesItsClosing) {
    open(restaurant.ownerSession());
    // Through the row's own menu, as a person would.
    auto *row = find<BillRowWidget>(names::billRow(QStringLiteral("SPR-0015")));
    // The menu mark is an area inside the row and not a widget of its own, so the click is aimed
    // at its centre. The menu has to open without blocking, or this call would not return to pick
    // an entry.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->menuMark().center());
    auto *menu = row->findChild<QMenu *>(names::billMenu(QStringLiteral("SPR-0015")));
    ASSERT_NE(menu, nullptr);
    // The entry is found by its object name, so neither its label nor its place in the menu
    // matters.
    for (QAction *a : menu->actions())
        if (a->objectName() == names::menuEntry(QStringLiteral("view"))) a->trigger();
    drainEvents();
    ASSERT_NE(find<BillViewSheet>(bill_view_names::sheet), nullptr);
    // The sheet closes on its own button, and the checks below then read the same screen, which
    // must still be alive with its three bills.
    click(bill_view_names::close);
    drainEvents();
    EXPECT_EQ(topOverlay(), nullptr);
    EXPECT_EQ(listedBills().size(), 3);
}

}  // namespace

namespace {

// The payment cards are filled while the screen is still hidden (a tab not yet shown, data that
// came first): once shown, each card shows at its full height, not cut to a strip.
TEST_F(DashboardScreenTest, PaymentBreakdownCardsShowWholeWhenFilledBeforeTheScreenShows) {
    // Signs in directly instead of through open(), which would show the window before the data has
    // been drained.
    restaurant.signIn(restaurant.ownerSession(), fakes());
    for (const QSize size : {QSize(1366, 768), QSize(393, 851)}) {
        screen = new DashboardScreen(restaurant.container());
        // Drained while the screen is still hidden: this is the moment when the cards get filled.
        drainEvents();
        // Qt disposes of the previous central widget here, so the screen from the first round
        // needs no delete.
        window.setCentralWidget(screen);
        window.resize(size);
        window.show();
        drainEvents();
        auto *strip = find<QScrollArea>(names::payments);
        ASSERT_TRUE(strip);
        // Direct children only, so a card nested within another would not be measured.
        const QList<AppCard *> cards = strip->widget()->findChildren<AppCard *>(Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(cards.isEmpty());
        for (AppCard *card : cards) {
            // Together the two limits say that a card is at least as tall as its content needs and
            // no taller than the visible strip, so nothing is cut off.
            EXPECT_GE(card->height(), card->minimumSizeHint().height()) << size.width();
            EXPECT_LE(card->height(), strip->viewport()->height()) << size.width();
        }
        // Closing hides the window again, so the second size also starts with a screen filled
        // before it is shown.
        window.close();
    }
}

}  // namespace
