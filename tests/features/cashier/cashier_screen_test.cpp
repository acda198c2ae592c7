// The cashier screen offscreen: order entry behind the gates at each width, the add paths
// from the grid to the cart, the repaint of one card, and the top bar's meal and refresh.

#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/cashier_routes.h"
#include "features/cashier/screen/cashier_screen.h"
#include "features/cashier/screen/cashier_screen_providers.h"
#include "features/cashier/screen/cashier_top_bar.h"
#include "features/cashier/screen/menu_card_grid.h"
#include "features/cashier/screen/menu_card_list_model.h"
#include "features/cashier/screen/menu_grid_panel.h"
#include "features/cashier/screen/object_names.h"
#include "features/cashier/screen/order_entry.h"
#include "features/cashier/screen/top_bar_pills.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/shift_gate.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/notes/add_note_dialog.h"
#include "features/waiter/object_names.h"
#include "support/local_boxes.h"
#include "support/test_support.h"
#include "tests/features/cashier/order/order_records.h"
#include "tests/features/cashier/sheet_host.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace features::cashier;
using namespace testing_support;
namespace cnames = features::cashier::names;

// Builds a menu item in category c1 unless told otherwise, the category that carries the kitchen
// instruction used in the note test.
MenuItem dish(const QString &id, const QString &name, double price, const QString &category = QStringLiteral("c1")) {
    MenuItem m = cashier_testing::menuItem(id, name, price);
    m.categoryId = category;
    return m;
}

// Records what the screen's paint region was for the grid's viewport.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    // Adds up the regions of all paint events until the test resets them. Returning false lets the
    // event go on to the viewport, so watching does not stop the painting.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// Sets up a cashier screen on a real container with local storage, while the shift, the orders,
// the bills and the cloud calls are replaced by fixed or recorded ones. A test first adjusts the
// entries it needs, then calls open(), and after that works through taps, keys or the container.
// Work queued by the screen is drained after each step before anything is checked.
class CashierScreenTest : public ::testing::Test, public SheetHost {
protected:
    CashierScreenTest() {
        Category starters;
        starters.id = QStringLiteral("c1");
        starters.name = QStringLiteral("Starters");
        starters.emoji = QStringLiteral("🥟");
        starters.instructions = {QStringLiteral("Less Gravy")};
        // The only dish with sizes and add-ons, so tapping it goes through every picker, while tea
        // goes straight to the dial pad.
        MenuItem sized = dish("biryani", "Chicken Biryani", 220);
        sized.shortCode = QStringLiteral("7");
        sized.variations = {MenuVariation{"v1", "Half", 150, std::nullopt, {}},
                            MenuVariation{"v2", "Full", 260, std::nullopt, {}}};
        sized.addOns = {AddOn{"a1", "Raita", 30, std::nullopt, {}}, AddOn{"a2", "Salan", 0, std::nullopt, {}}};
        MenuItem samosa = dish("samosa", "Samosa", 20);
        samosa.shortCode = QStringLiteral("12");
        menu = {samosa, dish("tea", "Masala Tea", 15), sized};
        // The menu streams below stay in loading, so the screen can show only what is stored here.
        // These writes have to be done before the screen opens.
        for (const MenuItem &m : menu) runTask(DatabaseService::menuItemsBox().put(box::Key(m.id), m));
        runTask(DatabaseService::categoriesBox().put(box::Key(starters.id), starters));

        CashSession open;
        open.sessionId = QStringLiteral("shift-1");
        // Records each meal sent to the cloud, nullopt for a cleared one, so a test can tell a
        // write from a mere change of state.
        calls.setActiveMealPeriod = [this](std::optional<QString> meal) { written.push_back(meal); };
        calls.syncFromCloud = [this]() -> QCoro::Task<utils::Result<>> {
            ++syncs;
            co_await gate.wait();
            if (duringSync) duringSync();
            if (syncAnswer) co_return utils::Result<>();
            co_return utils::Failure{"Could not sync from the cloud.", "test"};
        };
        // An open shift and no counter to pick let the screen pass its gates and show order entry.
        // Empty orders, parcels and bills keep the counters at 0.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            features::dayclose::currentCashSessionProvider.overrideWithValue(
                state::AsyncValue<std::optional<CashSession>>::data(open)),
            features::dayclose::counterPickRequiredProvider.overrideWithValue(false),
            features::kitchen::kitchenDisplayGateProvider.overrideWithValue(features::kitchen::KitchenGate{false, {}}),
            features::waiter::activeOrdersStreamProvider.overrideWithValue(
                state::AsyncValue<std::vector<WaiterOrder>>::data({})),
            pendingParcelPaymentsProvider.overrideWithValue(state::AsyncValue<std::vector<WaiterOrder>>::data({})),
            firedUnbilledParcelsProvider.overrideWithValue(std::vector<FiredParcel>()),
            pendingBillsProvider.overrideWithValue(std::vector<std::shared_ptr<Bill>>()),
            activeMealPeriodStreamProvider.overrideWith([this](state::Ref &) { return cloudMeal.stream(); }),
            cashierCloudCallsProvider.overrideWithValue(calls),
            features::menu::menuItemsStreamProvider.overrideWithValue(
                state::AsyncValue<CloudList<MenuItem>>::loading()),
            features::menu::categoriesStreamProvider.overrideWithValue(
                state::AsyncValue<CloudList<Category>>::loading()),
            // The counter's entries are the test's, as they stand when the screen first reads them.
            counterEntriesProvider.overrideWith([this](state::Ref &) { return entries; }),
        });
        // This is set after the container is built and still counts, because the override hands
        // out the entries only when first read. For the same reason a test must set its own hooks
        // before open().
        entries.billPanel = [](QWidget *parent, PanelHost host) -> QWidget * {
            auto *panel =
                new QLabel(host == PanelHost::Wide ? QStringLiteral("wide panel") : QStringLiteral("sheet"), parent);
            panel->setObjectName(QStringLiteral("testPanel"));
            return panel;
        };
    }
    // The window is closed while the container still exists. Members are destroyed before base
    // classes, so leaving it to the base would keep the screen alive longer than the container it
    // reads from.
    ~CashierScreenTest() override { closeWindow(); }

    // Starts the screen at an exact size and returns once its first events are through. The window
    // is the screen's parent, so the raw pointer is good only until the window closes.
    CashierScreen *open(QSize size) {
        openWindow(size);
        screen = new CashierScreen(*container, &window());
        screen->resize(size);
        window().show();
        drainEvents();
        return screen;
    }
    // Cards and rows take a press and release like a finger.
    void tap(const QString &name) {
        QWidget *widget = find(name);
        ASSERT_TRUE(widget) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        drainEvents();
    }
    MenuGridPanel *panel() { return screen->orderEntry()->gridPanel(); }
    // Looks a dish up by id, because the grid has its own order and a row number cannot be taken
    // from the menu vector. The result is -1 when the dish is not shown, for instance when a
    // search has filtered it out.
    int rowOf(const QString &id) {
        for (int row = 0; row < panel()->cards()->count(); ++row)
            if (panel()->cards()->card(row).item.id == id) return row;
        return -1;
    }
    const CurrentOrder &cart() { return container->read(currentOrderProvider); }

    // Declared ahead of the container, so storage is ready before the constructor writes the menu
    // and is still there when the container is destroyed.
    testing_support::LocalBoxes boxes;
    std::vector<MenuItem> menu;
    // Plays the cloud's side of the active meal: values and errors added here reach the screen as
    // if another counter had sent them.
    state::StreamEmitter<std::optional<QString>> cloudMeal;
    std::vector<std::optional<QString>> written;
    CashierCloudCalls calls;
    Gate gate;
    // Chooses the answer of the next sync: true for success, false for a failure after the store
    // step has already run.
    bool syncAnswer = true;
    int syncs = 0;
    std::function<void()> duringSync;  // what the sync stores before it answers
    CounterEntries entries;
    std::unique_ptr<state::ProviderContainer> container;
    CashierScreen *screen = nullptr;
};

TEST_F(CashierScreenTest, WideAndPhoneLayouts) {
    open({1366, 768});
    ASSERT_TRUE(screen->orderEntry()->isVisible());
    EXPECT_TRUE(screen->orderEntry()->isWide());
    EXPECT_TRUE(find(QStringLiteral("testPanel")));
    EXPECT_EQ(panel()->cards()->count(), 3);
    EXPECT_TRUE(find(cnames::kSearch));
    EXPECT_TRUE(find(cnames::pillName(QStringLiteral("parcel"))));
    EXPECT_FALSE(find(cnames::pillName(QStringLiteral("orders")))) << "no kitchen live sheet yet: hidden";

    // The screen is not resized along with its window, so both are given the phone size, as open()
    // does.
    window().resize(393, 851);
    screen->resize(393, 851);
    drainEvents();
    EXPECT_FALSE(screen->orderEntry()->isWide());
    EXPECT_FALSE(find(QStringLiteral("testPanel")));
    EXPECT_FALSE(find(cnames::kBillBar)) << "an empty cart has no bill bar";
    // Two samosas in each of 3 parcels make the 6 items on the bill bar, so the bar multiplies by
    // the parcel count.
    container->notifier(currentOrderProvider).addItemWithQty(menu[0], 2, 3, {});
    drainEvents();
    ASSERT_TRUE(find(cnames::kBillBar));
    EXPECT_EQ(find<QLabel>(cnames::kBillBarItems)->text(), QStringLiteral("6 items"));
    // On a phone the bill panel exists only inside the sheet, so it has to be opened before the
    // panel can be found.
    screen->orderEntry()->showBillSheet();
    drainEvents();
    EXPECT_TRUE(find(QStringLiteral("testPanel")));
}

TEST_F(CashierScreenTest, AnAddRepaintsOnlyItsCard) {
    open({1366, 768});
    MenuCardGrid *grid = panel()->grid();
    PaintRecorder recorder;
    grid->viewport()->installEventFilter(&recorder);
    QSignalSpy changed(panel()->cards(), &QAbstractItemModel::dataChanged);
    // The first full paint must be over and then wiped from the record; otherwise it would count
    // as painted by the add.
    drainEvents();
    recorder.painted = QRegion();

    container->notifier(currentOrderProvider).addItemWithQty(menu[1], 1, 1, {});
    drainEvents();
    const int row = rowOf(QStringLiteral("tea"));
    // A single change signal for the tea row means the model updates one card and does not reset
    // the whole grid.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), row);
    EXPECT_EQ(panel()->cards()->card(row).quantity, 1);
    const QRect card = grid->visualRect(panel()->cards()->index(row));
    EXPECT_FALSE(recorder.painted.isEmpty());
    // Both rectangles are in viewport coordinates, so the painted area can be held directly
    // against the card's own.
    EXPECT_TRUE(card.contains(recorder.painted.boundingRect())) << "painted beyond the tea card";
}

TEST_F(CashierScreenTest, EnterAddsTheTopHitAndKeepsTheField) {
    open({1366, 768});
    auto *search = find<QLineEdit>(cnames::kSearch);
    search->setFocus();
    // The digits match the samosa's short code, which leaves exactly one card as the top hit.
    QTest::keyClicks(search, QStringLiteral("12"));
    drainEvents();
    EXPECT_EQ(container->read(cashierSearchProvider), QStringLiteral("12"));
    EXPECT_EQ(panel()->cards()->count(), 1);
    // Return puts the dish straight into the cart with no dial pad, then empties the search and
    // keeps the focus, so the next code can be typed at once.
    QTest::keyClick(search, Qt::Key_Return);
    drainEvents();
    ASSERT_EQ(cart().activeSet().items.size(), 1u);
    EXPECT_EQ(cart().activeSet().items[0].menuItemId, QStringLiteral("samosa"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(container->read(cashierSearchProvider), QString());
    EXPECT_TRUE(search->hasFocus());

    // No card matches this text, so Return has nothing to add. The cart stays at one line and the
    // text remains to be corrected.
    QTest::keyClicks(search, QStringLiteral("zzz"));
    QTest::keyClick(search, Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(search->text(), QStringLiteral("zzz")) << "no match keeps the text";
    EXPECT_EQ(cart().activeSet().items.size(), 1u);
}

TEST_F(CashierScreenTest, VariationAddOnsNoteAndParcelCountReachTheCart) {
    open({1366, 768});
    // The full path of a dish with choices: size, then add-ons, then the dial pad with its note,
    // and only the last button puts a line into the cart.
    panel()->tapCard(rowOf(QStringLiteral("biryani")));
    drainEvents();
    tap(cnames::kVariationRow + QStringLiteral("1"));  // Full
    ASSERT_TRUE(find(cnames::kAddOnsPicker));
    EXPECT_EQ(find<QAbstractButton>(cnames::kAddOnsConfirm)->text(), QStringLiteral("Continue"));
    // Raita, tapped at the row's far end, away from its box and name.
    QWidget *raita = find(cnames::kAddOnRow + QStringLiteral("0"));
    ASSERT_TRUE(raita);
    // A click 4 pixels from the right edge proves that the whole row ticks the add-on, not just
    // its checkbox.
    QTest::mouseClick(raita, Qt::LeftButton, {}, QPoint(raita->width() - 4, raita->height() / 2));
    drainEvents();
    click(cnames::kAddOnsConfirm);
    ASSERT_TRUE(find(cnames::kDialPad));

    click(cnames::kDialPadNote);
    auto *field = find<QPlainTextEdit>(features::waiter::names::kAddNoteField);
    ASSERT_TRUE(field);
    // The offered instruction comes from the dish's category, not from the dish, and tapping it
    // fills the note field.
    click(features::waiter::names::kAddNoteInstruction + QStringLiteral("0"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Less Gravy"));
    click(features::waiter::names::kAddNoteOk);

    // The keys before the × give the quantity and those after it the number of parcels, so this
    // reads as 2 dishes in each of 3 parcels.
    for (const QString key : {"2", "×", "3"}) click(cnames::dialKeyName(key));
    auto *add = find<QAbstractButton>(cnames::kDialPadAdd);
    EXPECT_EQ(add->text(), QStringLiteral("ADD  2 × 3P"));
    click(cnames::kDialPadAdd);

    ASSERT_EQ(cart().activeSet().items.size(), 1u);
    const BillItem &line = cart().activeSet().items[0];
    EXPECT_EQ(line.variationName, QStringLiteral("Full"));
    // The size's price of 260 replaces the dish's 220. The 30 for Raita is not folded in; it stays
    // with the add-on.
    EXPECT_EQ(line.price, 260);
    EXPECT_EQ(line.quantity, 2);
    ASSERT_EQ(line.addOns.size(), 1u);
    EXPECT_EQ(line.addOns[0].name, QStringLiteral("Raita"));
    EXPECT_EQ(line.note, QStringLiteral("Less Gravy"));
    EXPECT_EQ(cart().activeSet().parcelQty, 3);
    // The card shows the 2 of the line and not 2 × 3 = 6, so the parcel count is left out here,
    // unlike on the bill bar.
    EXPECT_EQ(panel()->cards()->card(rowOf(QStringLiteral("biryani"))).quantity, 2);
}

TEST_F(CashierScreenTest, CancelledNoteKeepsTheNoteAndDismissedPickersAddNothing) {
    open({1366, 768});
    panel()->tapCard(rowOf(QStringLiteral("tea")));
    drainEvents();
    click(cnames::kDialPadNote);
    // The spaces around the text are there to be trimmed; both the button and the cart line must
    // show the bare note.
    find<QPlainTextEdit>(features::waiter::names::kAddNoteField)->setPlainText(QStringLiteral("  no sugar "));
    click(features::waiter::names::kAddNoteOk);
    // Opening the note again and cancelling must leave the confirmed text alone instead of
    // clearing it.
    click(cnames::kDialPadNote);
    click(features::waiter::names::kAddNoteCancel);
    EXPECT_EQ(find<QAbstractButton>(cnames::kDialPadNote)->text(), QStringLiteral("no sugar"));
    click(cnames::dialKeyName(QStringLiteral("1")));
    click(cnames::kDialPadAdd);
    ASSERT_EQ(cart().activeSet().items.size(), 1u);
    EXPECT_EQ(cart().activeSet().items[0].note, QStringLiteral("no sugar"));

    panel()->tapCard(rowOf(QStringLiteral("biryani")));
    drainEvents();
    // Cancelling the size ends the whole chain: no add-ons picker follows and the cart keeps its
    // single tea line.
    click(cnames::kVariationCancel);
    EXPECT_FALSE(find(cnames::kAddOnsPicker));
    EXPECT_EQ(cart().activeSet().items.size(), 1u);
}

TEST_F(CashierScreenTest, MealToggleWritesAndFollowsTheCloud) {
    open({1366, 768});
    // The pointer is kept to compare it after the tap. The same widget must still be there, since
    // a rebuilt pill would have no old state to ease in from.
    QWidget *lunch = find(cnames::pillName(QStringLiteral("lunch")));
    click(cnames::pillName(QStringLiteral("lunch")));
    EXPECT_EQ(container->read(cashierMealTimeProvider), QStringLiteral("Lunch"));
    EXPECT_EQ(find(cnames::pillName(QStringLiteral("lunch"))), lunch) << "a new selection keeps the pill and eases in";
    EXPECT_TRUE(qobject_cast<SegmentPill *>(lunch)->pill().selected);
    click(cnames::pillName(QStringLiteral("lunch")));
    EXPECT_EQ(container->read(cashierMealTimeProvider), std::nullopt);
    // Exactly two writes, one to select and one to clear, with the clearing sent as nullopt and
    // not as an empty text.
    EXPECT_EQ(written, (std::vector<std::optional<QString>>{QStringLiteral("Lunch"), std::nullopt}));

    // From here the changes come from the cloud. The screen must take them over without sending
    // them back, or two counters could keep answering each other.
    cloudMeal.add(QStringLiteral("Dinner"));
    drainEvents();
    EXPECT_EQ(container->read(cashierMealTimeProvider), QStringLiteral("Dinner"));
    cloudMeal.addError(std::make_exception_ptr(std::runtime_error("offline")));
    drainEvents();
    EXPECT_EQ(container->read(cashierMealTimeProvider), QStringLiteral("Dinner")) << "errors change nothing";
    EXPECT_EQ(written.size(), 2u) << "following the cloud writes nothing back";
}

TEST_F(CashierScreenTest, RefreshSpinsOnceAndSaysSyncedOnlyOnSuccess) {
    open({1366, 768});
    CashierTopBar *bar = screen->orderEntry()->topBar();
    click(cnames::kRefresh);
    EXPECT_TRUE(bar->refreshing());
    // The gate still holds the first sync, so this tap falls into the time the button is spinning.
    click(cnames::kRefresh);
    EXPECT_EQ(syncs, 1) << "a second tap while it spins does nothing";
    // Only now can the sync return its success, which stops the spinning and brings up the
    // message.
    gate.release();
    drainEvents();
    EXPECT_FALSE(bar->refreshing());
    SnackBarHost *host = window().findChild<SnackBarHost *>();
    ASSERT_TRUE(host->isShowing());
    EXPECT_EQ(host->bar()->textLabel()->text(), QStringLiteral("Synced from cloud"));
}

// The sync stores the settings record directly; the refresh takes it, also when a later step failed.
TEST_F(CashierScreenTest, RefreshTakesTheSettingsTheSyncStored) {
    open({1366, 768});
    // The two rounds store different values, 5 and 7 for the discount, so the second cannot pass
    // on what the first one left behind. The second also answers with a failure after storing.
    for (const bool answer : {true, false}) {
        syncAnswer = answer;
        duringSync = [answer] {
            RestaurantSettings stored = *SettingsRepository().getSettings();
            stored.quickBill = answer;
            stored.maxDiscountPercent = answer ? 5 : 7;
            // Writing straight into the box goes past the settings notifier, so the container
            // learns of the new values only if the refresh reads them again.
            runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"), std::move(stored)));
        };
        click(cnames::kRefresh);
        gate.release();
        drainEvents();
        EXPECT_EQ(container->read(settingsProvider)->quickBill, answer) << answer;
        EXPECT_EQ(container->read(settingsProvider)->maxDiscountPercent, answer ? 5 : 7) << answer;
    }
}

TEST_F(CashierScreenTest, DeliveryTapClearsTheChannelThenOpensTheDialog) {
    int opened = 0;
    // The check inside the hook fixes the order: the cart must already be a Delivery when the
    // dialog opens, since the dialog may rely on that type.
    entries.openDeliveryDetails = [&](QWidget *) {
        ++opened;
        EXPECT_EQ(container->read(currentOrderProvider).orderType, QStringLiteral("Delivery"));
    };
    open({1366, 768});
    click(cnames::pillName(QStringLiteral("delivery")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(cart().orderType, QStringLiteral("Delivery"));
}

}  // namespace

namespace {

TEST_F(CashierScreenTest, TheFieldFollowsTheSearchAndADropReordersTheFullMenu) {
    open({1366, 768});
    // The search is changed from outside the field, the opposite way to typing, and the field has
    // to show it.
    container->notifier(cashierSearchProvider).setState(QStringLiteral("tea"));
    drainEvents();
    EXPECT_EQ(find<QLineEdit>(cnames::kSearch)->text(), QStringLiteral("tea")) << "the field follows the search";
    container->notifier(cashierSearchProvider).setState(QString());
    drainEvents();

    // Dragging the last card onto the first: it takes the first place in the full menu.
    QStringList before;
    // The order on screen is taken down first, so the expected result does not depend on how the
    // grid sorts the dishes at the start.
    for (int row = 0; row < panel()->cards()->count(); ++row) before << panel()->cards()->card(row).item.id;
    ASSERT_EQ(before.size(), 3);
    // Sends the grid's own signal instead of playing a mouse drag. Moving row 2 to row 0 turns a,
    // b, c into c, a, b.
    emit panel()->grid()->reorderRequested(2, 0);
    // The new order goes through storage before the menu provider shows it, so the test waits for
    // it, for up to 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return container->read(features::menu::menuItemsProvider).front().id == before[2]; }, 2'000));
    drainEvents();
    QStringList after;
    for (const MenuItem &m : container->read(features::menu::menuItemsProvider)) after << m.id;
    EXPECT_EQ(after, (QStringList{before[2], before[0], before[1]}));
    EXPECT_EQ(panel()->cards()->card(0).item.id, before[2]) << "the grid follows the stored order";
}

TEST_F(CashierScreenTest, CountersShowWithTheirEntriesAndTheKitchenGate) {
    int kitchen = 0;
    // A pill needs its hook to appear at all. Pending has one too, yet it stays hidden because its
    // count is 0, while Orders is shown without a number.
    entries.openKitchenLive = [&](QWidget *) { ++kitchen; };
    entries.openPendingBills = [](QWidget *) {};
    open({1500, 768});
    auto *orders = find<QAbstractButton>(cnames::pillName(QStringLiteral("orders")));
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->text(), QStringLiteral("Orders"));
    EXPECT_FALSE(find(cnames::pillName(QStringLiteral("pending")))) << "hidden at 0";
    click(cnames::pillName(QStringLiteral("orders")));
    EXPECT_EQ(kitchen, 1);
}

TEST_F(CashierScreenTest, OnAPhoneALoneCounterStandsInTheTitleRowAndWrapsWhenItCannot) {
    entries.openKitchenLive = [](QWidget *) {};
    open({393, 851});
    // Gives a widget's top edge in window coordinates, so widgets with different parents can be
    // compared. A missing one gives -1, which would pass the first comparison as being higher,
    // hence the check before it.
    const auto top = [&](const QString &name) {
        QWidget *w = find(name);
        return w ? w->mapTo(&window(), QPoint(0, 0)).y() : -1;
    };
    const QString orders = cnames::pillName(QStringLiteral("orders"));
    const QString lunch = cnames::pillName(QStringLiteral("lunch"));
    ASSERT_GE(top(orders), 0);
    EXPECT_LT(top(orders), top(lunch)) << "Orders beside the title, the meals under it";

    // Too narrow for the title, the counter and both buttons: the counter follows the groups.
    window().resize(250, 851);
    screen->resize(250, 851);
    drainEvents();
    // The counter has moved from above the meals to below them, so it wrapped to a later row
    // instead of being cut off.
    EXPECT_GT(top(orders), top(lunch));
}

TEST(CashierRoutesTest, TheRouteBuildsTheCashierScreen) {
    registerCashierRoutes();
    EXPECT_TRUE(hasScreen(QStringLiteral("/cashier")));
    // The screen registry is shared by the whole process, so the route is taken out again and
    // later tests do not find it.
    unregisterScreen(QStringLiteral("/cashier"));
}

// Feeds the counts from fixed orders and bills without a screen. The kitchen gate opened 3 days
// ago, which lets a 2-day-old order through and keeps a 4-day-old one out.
TEST(TopBarCountsTest, KitchenOrdersCountOnlyWhatTheBoardShows) {
    const DateTime now = DateTime::now();
    const auto order = [&](const char *id, OrderStatus status, int64_t ageSeconds) {
        WaiterOrder o;
        o.id = QString::fromLatin1(id);
        o.status = status;
        o.createdAt = now.addSeconds(-ageSeconds);
        return o;
    };
    // Each order stands for one rule: two fresh kitchen statuses, one status the kitchen does not
    // show, one old order and one from before the gate.
    const std::vector<WaiterOrder> active{
        order("placed", OrderStatus::placed, 60),          order("ready", OrderStatus::ready, 60),
        order("served", OrderStatus::served, 60),          order("old", OrderStatus::preparing, 2 * 86'400),
        order("before", OrderStatus::pending, 4 * 86'400),
    };
    WaiterOrder delivered = order("d1", OrderStatus::delivered, 60);
    WaiterOrder out = order("d2", OrderStatus::outForDelivery, 60);
    state::ProviderContainer c({
        features::kitchen::kitchenDisplayGateProvider.overrideWithValue(
            features::kitchen::KitchenGate{true, now.addSeconds(-3 * 86'400)}),
        features::waiter::activeOrdersStreamProvider.overrideWithValue(
            state::AsyncValue<std::vector<WaiterOrder>>::data(active)),
        pendingParcelPaymentsProvider.overrideWithValue(state::AsyncValue<std::vector<WaiterOrder>>::loading()),
        firedUnbilledParcelsProvider.overrideWithValue(std::vector<FiredParcel>(1)),
        pendingBillsProvider.overrideWithValue(std::vector<std::shared_ptr<Bill>>(2)),
        todaysDeliveryOrdersProvider.overrideWithValue(std::vector<WaiterOrder>{delivered, out}),
    });
    const TopBarCounts &counts = c.read(topBarCountsProvider);
    EXPECT_TRUE(counts.kitchenGateOn);
    // Placed and ready count; served is no kitchen status; the 2-day-old one still counts (no age
    // limit); the one from before the gate opened does not.
    EXPECT_EQ(counts.kitchenOrders, 3);
    // The 1 fired parcel not yet billed and the 2 pay-later bills share one counter, 1 + 2 = 3.
    EXPECT_EQ(counts.pending, 3);
    EXPECT_EQ(counts.parcelPay, 0) << "empty while loading";
    EXPECT_EQ(counts.deliveries, 2);
    // The delivered order belongs to the day's 2 deliveries but is finished, so only the one still
    // on its way is live.
    EXPECT_EQ(counts.liveDeliveries, 1);
}

}  // namespace

namespace {

// Qt shows a tooltip as rich text when it looks like markup, so a reference with tags in it has to
// be escaped to appear as typed. Text without special characters must come through unchanged.
TEST(SegmentPillTest, AReferenceInTheTooltipIsNeverMarkup) {
    TopBarPill pill{PillAction::online,
                    {},
                    QStringLiteral("🏪"),
                    QStringLiteral("Talabat"),
                    QStringLiteral("Talabat · <b>7</b>"),
                    PillAccent::teal,
                    true,
                    false};
    SegmentPill shown(pill);
    EXPECT_TRUE(shown.toolTip().contains(QStringLiteral("&lt;b&gt;7&lt;/b&gt;")));
    pill.tooltip = QStringLiteral("Talabat · A-17");
    // Changing the pill in place has to refresh the tooltip as well, not only the look, because
    // pills are kept when their content changes.
    shown.setPill(pill);
    EXPECT_EQ(shown.toolTip(), QStringLiteral("Talabat · A-17"));
}

}  // namespace
