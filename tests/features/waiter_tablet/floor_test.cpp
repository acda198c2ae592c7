// The floor on the widgets, in a window with the router: the table cards' width in the first
// frame they are shown (a start, a return from another page, a resize), and a live list that
// fails while a table has guests. Headless, the live list fed by the test.

#include "core/router/navigator.h"
#include "core/router/route_session.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/shell/table_card.h"
#include "features/waiter_tablet/shell/table_card_model.h"
#include "features/waiter_tablet/shell/tables_tab.h"
#include "features/waiter_tablet/shell/waiter_shell.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace features::waiter_tablet;
using features::waiter::OrderList;
using testing_support::drainEvents;

namespace {

// The width each card had when it was first painted.
class FirstPaints : public QObject {
public:
    // Clearing the widths starts a new scene, so one watcher serves several layouts in a row. Call
    // it before the events that paint the cards are processed, or the first frame is missed.
    // Watching a card again is harmless, as Qt keeps one entry per filter object.
    void watch(const QList<TableCard *> &cards) {
        widths.clear();
        for (TableCard *card : cards) card->installEventFilter(this);
    }
    QHash<QObject *, int> widths;

protected:
    // A filter sees the paint event before the card does, so this is the width the card is about
    // to be drawn at. Later paints are ignored, so a card that starts narrow and is then corrected
    // still shows up as wrong.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !widths.contains(watched))
            widths.insert(watched, static_cast<QWidget *>(watched)->width());
        // The event is passed on, so the cards paint as usual.
        return false;
    }
};

// An order being cooked makes its table occupied, which the filter and the new-order question
// below depend on.
WaiterOrder cooking(const QString &id, int64_t table, int64_t seat) {
    WaiterOrder o;
    o.id = id;
    o.status = OrderStatus::preparing;
    o.tableNumber = table;
    o.seatNumber = seat;
    o.createdAt = DateTime::now();
    o.updatedAt = o.createdAt;
    o.orderNumber = QStringLiteral("0007");
    WaiterOrderItem line;
    line.menuItemId = QStringLiteral("m1");
    line.name = QStringLiteral("Dal");
    line.price = 120;
    o.items.push_back(line);
    return o;
}

class Floor : public ::testing::Test {
protected:
    Floor() {
        Navigator::setAnimationsEnabled(false);
        // Screens are registered for the whole process while the fixture is built anew for each
        // test, so a static initializer does it just once. The container is taken from the
        // builder's argument and not captured, since each test has its own.
        static const bool routed = [] {
            registerScreen(QStringLiteral("/waiter/tables"),
                           [](const Location &, state::ProviderContainer &c) { return new WaiterShell(c); });
            // A bare named widget is enough here: the tests only ask whether the order page was
            // opened and at which address.
            registerScreen(QStringLiteral("/waiter/order"), [](const Location &, state::ProviderContainer &) {
                auto *page = new QWidget;
                page->setObjectName(QStringLiteral("test.orderPage"));
                return page;
            });
            return true;
        }();
        (void)routed;
        AuthSession session;
        session.uid = QStringLiteral("u1");
        session.role = QStringLiteral("waiter");
        session.name = QStringLiteral("Asha");
        // The live list comes from the test's own emitter, so each test decides when it delivers
        // or fails. Tables and zones deliver empty lists at once, and the floor still shows cards
        // for its tables.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            routeSessionProvider.overrideWith([session](state::Ref &) { return std::optional<AuthSession>(session); }),
            features::waiter::activeOrdersStreamProvider.overrideWith([this](state::Ref &) { return active.stream(); }),
            features::waiter::firestoreTablesProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::vector<RestaurantTable>>::value({}); }),
            features::waiter::firestoreZonesProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::vector<Zone>>::value({}); }),
        });
        container->notifier(features::auth::currentWaiterProvider)
            .setState(StaffMember{.id = QStringLiteral("w1"), .name = QStringLiteral("Asha")});
    }
    ~Floor() override {
        // The root navigator is a child of the window, so it is unset before the window deletes
        // it. The drain then handles what closing left in the queue while the container still
        // exists.
        setRootNavigator(nullptr);
        window.reset();
        drainEvents();
    }

    // Builds the page but does not show the window, so a test can watch the cards before any
    // paint. The snack bar host and the navigator belong to the window.
    void open(QSize size) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        new SnackBarHost(window.get());
        navigator = new Navigator(*container, AppForm::mobile, window.get());
        navigator->resize(size);
        setRootNavigator(navigator);
        navigator->go(QStringLiteral("/waiter/tables"));
    }
    void resize(QSize size) {
        window->resize(size);
        // The navigator is in no layout, so it does not follow the window and has to be resized
        // along with it.
        navigator->resize(size);
    }
    TablesTab *tab() const { return window->findChild<TablesTab *>(); }
    QList<TableCard *> cards() const { return window->findChildren<TableCard *>(); }
    // Finds the visible widget of that name and passes over hidden ones, such as those on a tab or
    // page that is not in front. It gives null if there is none, which the tests use to check that
    // something is absent.
    template <typename T = QWidget>
    T *shown(const QString &name) const {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Every card was first painted at the width it keeps, which fills the grid's columns.
    void expectFirstFramesAtFullWidth(const FirstPaints &paints, const char *when) {
        // An ASSERT leaves only this helper, not the test that called it, so the scenes after a
        // failed one still run.
        QScrollArea *grid = shown<QScrollArea>(names::kTablesGrid);
        ASSERT_TRUE(grid) << when;
        const GridShape shape = gridShapeFor(grid->viewport()->width());
        // What is left after both insets and the gaps between columns, shared evenly and rounded
        // down. For a viewport 1280 wide with inset 24, spacing 20 and 4 columns it is (1280 − 48
        // − 60) / 4 = 293.
        const int full = (grid->viewport()->width() - 2 * shape.inset - (shape.columns - 1) * shape.spacing) /
                         shape.columns;
        ASSERT_FALSE(cards().isEmpty()) << when;
        // Without at least one painted row the width check in the loop would pass without
        // comparing anything.
        EXPECT_GE(paints.widths.size(), shape.columns) << when << ": the first row was not painted";
        for (TableCard *card : cards()) {
            // Only the cards in view are painted.
            if (paints.widths.contains(card))
                EXPECT_EQ(paints.widths.value(card), full) << when << ": " << card->objectName().toStdString();
            // Checked for the cards out of view too, which have no first paint to compare.
            EXPECT_EQ(card->width(), full) << when;
            EXPECT_EQ(card->compact(), shape.compact) << when;
        }
    }

    testing_support::LocalBoxes boxes;
    // Declared before the container, and so destroyed after it, because the container's live list
    // override reads this emitter.
    state::StreamEmitter<OrderList> active;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Owned by the window, so it dangles once the window is gone.
    Navigator *navigator = nullptr;
};

TEST_F(Floor, CardsTakeTheTabsWidthInTheFirstFrameAfterAStartAReturnAndAResize) {
    FirstPaints paints;
    open(QSize(1280, 800));
    paints.watch(cards());  // built with the page, before the window shows
    window->show();
    drainEvents();
    // The first delivery comes after the first frame, so the widths recorded so far belong to a
    // floor still waiting for its list, and they must already be final.
    active.add({});
    drainEvents();
    expectFirstFramesAtFullWidth(paints, "after a start at 1280x800");
    EXPECT_EQ(gridShapeFor(shown<QScrollArea>(names::kTablesGrid)->viewport()->width()).columns, 4);

    // A filter that leaves two tables: they stand in the first two columns at the same width.
    active.add({cooking(QStringLiteral("WO-1"), 2, 1), cooking(QStringLiteral("WO-2"), 7, 1)});
    container->notifier(features::waiter::tableFilterProvider).setState(features::waiter::TableFilter::occupied);
    drainEvents();
    ASSERT_EQ(cards().size(), 2);
    const int full = cards().first()->width();
    // The first card starts at the inset of 24, and the second follows one card width and a gap of
    // 20 later.
    EXPECT_EQ(tab()->card(2)->x(), 24);
    EXPECT_EQ(tab()->card(7)->x(), 24 + full + 20);
    // The later scenes need the full floor again, with enough cards to fill a row.
    container->notifier(features::waiter::tableFilterProvider).setState(features::waiter::TableFilter::all);
    drainEvents();

    // Away on another page, the tablet turns to a phone's width; back, the floor is laid out anew.
    auto *other = new QWidget;
    navigator->pushScreen(QStringLiteral("/elsewhere"), other);
    drainEvents();
    // The pushed page hides the tab but does not destroy it, so the resize below reaches a floor
    // that is not on screen.
    ASSERT_FALSE(tab()->isVisible());
    resize(QSize(393, 851));
    drainEvents();
    paints.watch(cards());
    for (TableCard *card : cards()) card->update();
    navigator->pop();
    drainEvents();
    expectFirstFramesAtFullWidth(paints, "after a return at 393x851");

    // A shown floor turned back to the tablet's width.
    paints.watch(cards());
    // The cards are watched again first, so the widths recorded are those of the first repaint
    // after this resize.
    resize(QSize(1280, 800));
    drainEvents();
    expectFirstFramesAtFullWidth(paints, "after a resize to 1280x800");

    // The floor built again, as after a sign-in or a restart, on a phone.
    resize(QSize(393, 851));
    navigator->go(QStringLiteral("/elsewhere-first"));
    drainEvents();
    navigator->go(QStringLiteral("/waiter/tables"));
    // The page is built within go() but painted only when events run, so the new cards have to be
    // watched before the drain.
    paints.watch(cards());
    drainEvents();
    expectFirstFramesAtFullWidth(paints, "after the floor was built again at 393x851");
}

TEST_F(Floor, AFailedLiveListKeepsAnOccupiedTableOccupiedAndANewOrderThereAsksFirst) {
    open(QSize(1280, 800));
    window->show();
    drainEvents();
    EXPECT_TRUE(shown(names::kHeaderNotLive)) << "nothing delivered yet: not live";
    active.add({cooking(QStringLiteral("WO-1"), 2, 1)});
    drainEvents();
    TableCard *table2 = tab()->card(2);
    ASSERT_TRUE(table2);
    EXPECT_EQ(table2->accessibleName(), QStringLiteral("Table 02, COOKING"));
    EXPECT_TRUE(shown(names::kHeaderLive));
    EXPECT_FALSE(shown(names::kHeaderNotLive));
    EXPECT_FALSE(shown(names::kTablesLastKnown));

    // An error delivers no new list. The floor keeps the last one, so table 2 stays COOKING but is
    // marked as last known.
    active.addError(std::make_exception_ptr(std::runtime_error("permission-denied: listen refused")));
    drainEvents();
    // Looked up again instead of reusing the pointer, as the cards may have been replaced while
    // events ran.
    table2 = tab()->card(2);
    ASSERT_TRUE(table2);
    EXPECT_EQ(table2->accessibleName(), QStringLiteral("Table 02, COOKING, last known"));
    EXPECT_FALSE(table2->live());
    // Free tables are marked as well: with the list failing, AVAILABLE is no more certain than
    // COOKING.
    EXPECT_EQ(tab()->card(1)->accessibleName(), QStringLiteral("Table 01, AVAILABLE, last known"));
    EXPECT_FALSE(shown(names::kHeaderLive)) << "no LIVE mark while the list fails";
    EXPECT_TRUE(shown(names::kHeaderNotLive));
    EXPECT_TRUE(shown(names::kTablesLastKnown));
    EXPECT_TRUE(shown(QStringLiteral("liveOrdersErrorBanner")));

    // A seat of the table last seen with guests: the waiter is asked before a new order starts.
    QTest::mouseClick(shown<QAbstractButton>(names::tableSeat(2, 2)), Qt::LeftButton);
    drainEvents();
    QAbstractButton *cancel = shown<QAbstractButton>(QStringLiteral("confirmDialog.cancel"));
    ASSERT_TRUE(cancel) << "no question before a new order on a table last known occupied";
    QTest::mouseClick(cancel, Qt::LeftButton);
    drainEvents();
    // Cancelling has to leave the waiter on the floor; the same tap then asks again.
    EXPECT_FALSE(shown(QStringLiteral("test.orderPage")));
    QTest::mouseClick(shown<QAbstractButton>(names::tableSeat(2, 2)), Qt::LeftButton);
    drainEvents();
    QAbstractButton *confirm = shown<QAbstractButton>(QStringLiteral("confirmDialog.confirm"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("NEW ORDER"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(navigator->location(), QStringLiteral("/waiter/order?table=2&seat=2"));

    // A table last known free opens at once; back live, no question and the LIVE mark again.
    navigator->pop();
    drainEvents();
    // The list is still failing here, so an unreliable list alone does not bring up the question.
    // A tap on the table itself opens seat 1.
    QTest::mouseClick(shown<QAbstractButton>(names::tableButton(3)), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(shown(QStringLiteral("confirmDialog.confirm")));
    EXPECT_EQ(navigator->location(), QStringLiteral("/waiter/order?table=3&seat=1"));
    navigator->pop();
    // One good delivery ends the failed state; no restart or new listener is needed.
    active.add({cooking(QStringLiteral("WO-1"), 2, 1)});
    drainEvents();
    EXPECT_TRUE(shown(names::kHeaderLive));
    EXPECT_TRUE(tab()->card(2)->live());
    // The same seat of the same occupied table as before, now without a question because the list
    // is live.
    QTest::mouseClick(shown<QAbstractButton>(names::tableSeat(2, 2)), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(shown(QStringLiteral("confirmDialog.confirm")));
    EXPECT_EQ(navigator->location(), QStringLiteral("/waiter/order?table=2&seat=2"));
}

}  // namespace

namespace {

TEST_F(Floor, EveryTabCarriesTheWaiterBarAndTheOrdersShowTheirQuantitiesInABox) {
    open(QSize(1280, 800));
    window->show();
    WaiterOrder order = cooking(QStringLiteral("WO-1"), 2, 1);
    // A quantity of 2 makes sure the label shows the line's own value.
    order.items.front().quantity = 2;
    active.add({order});
    drainEvents();
    for (const QString &tabButton : {names::kShellTabOrders, names::kShellTabHistory, names::kShellTabTables}) {
        QTest::mouseClick(shown<QAbstractButton>(tabButton), Qt::LeftButton);
        drainEvents();
        // Only a visible label counts, so a bar that exists on a hidden tab does not satisfy the
        // check.
        const QLabel *name = shown<QLabel>(names::kInfoBarName);
        ASSERT_TRUE(name) << tabButton.toStdString();
        EXPECT_EQ(name->text(), QStringLiteral("Asha")) << tabButton.toStdString();
        EXPECT_TRUE(shown(names::kInfoBarLogout)) << tabButton.toStdString();
        // The quantity box belongs to the orders tab; the other two are checked for the bar alone.
        if (tabButton != names::kShellTabOrders) continue;
        const QLabel *quantity = shown<QLabel>(QStringLiteral("ordersTab.lineQuantity"));
        ASSERT_TRUE(quantity);
        EXPECT_EQ(quantity->text(), QStringLiteral("2"));
        EXPECT_GE(quantity->width(), 28) << "a box, not a bare digit";
        // The alignment also holds vertical flags, so the horizontal one is masked out before
        // comparing.
        EXPECT_EQ(quantity->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }

    // Logout from the bar forgets the waiter and leaves the floor.
    QTest::mouseClick(shown<QAbstractButton>(names::kInfoBarLogout), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(container->read(features::auth::currentWaiterProvider));
}

}  // namespace
