// The Dining flow on screen: the table selector opens once per double tap, a table opens its
// seat ring, a seat puts the cart there; a long press opens the manage sheet only when occupied.
#include "features/cashier/order/cart_fixture.h"

#include "core/widgets/dialogs.h"
#include "core/widgets/overlay_host.h"
#include "features/cashier/tables/object_names.h"
#include "features/cashier/tables/table_selector_flow.h"
#include "features/waiter/tables/floor_tile.h"
#include "features/waiter/tables/tables_providers.h"

#include <QTest>

namespace {

using namespace cart_testing;
using features::waiter::FloorTile;
namespace names = features::cashier::names;

class SelectorFlowTest : public CartTest {
protected:
    SelectorFlowTest() {
        window.resize(1000, 700);
        window.show();
    }
    template <typename W>
    W *find(const QString &name) {
        return window.findChild<W *>(name);
    }
    void settleScreen() {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int depth() { return OverlayHost::of(&window)->depth(); }
    void longPress(QWidget *tile) {
        QTest::mousePress(tile, Qt::LeftButton);
        clock->advance(FloorTile::kLongPressMs);
        QTest::mouseRelease(tile, Qt::LeftButton);
        settleScreen();
    }
    QWidget window;
};

TEST_F(SelectorFlowTest, TableThenSeatPutsTheCartThere) {
    clock->advance(1'000);  // well after any opening of an earlier test
    openTableSelector(&window, container);
    openTableSelector(&window, container);  // a double tap
    settleScreen();
    EXPECT_EQ(depth(), 1);
    // No cloud tables: the settings' twelve.
    ASSERT_TRUE(find<FloorTile>(names::selectorTable(12)));
    EXPECT_FALSE(find<FloorTile>(names::selectorTable(13)));

    longPress(find<FloorTile>(names::selectorTable(3)));  // free: nothing
    EXPECT_TRUE(find<FloorTile>(names::selectorTable(3)));
    find<FloorTile>(names::selectorTable(3))->click();
    settleScreen();
    EXPECT_FALSE(find<FloorTile>(names::selectorTable(3)));
    ASSERT_TRUE(find<FloorTile>(names::selectorSeat(6)));  // six seats each
    EXPECT_FALSE(find<FloorTile>(names::selectorSeat(7)));
    find<FloorTile>(names::selectorSeat(2))->click();
    settleScreen();
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(order().orderType, "Dining");
    EXPECT_EQ(order().tableNumber, 3);
    EXPECT_EQ(order().seatNumber, 2);

    clock->advance(399);
    openTableSelector(&window, container);
    settleScreen();
    EXPECT_EQ(depth(), 1);  // the guard counts from the real opening, long before
}

TEST_F(SelectorFlowTest, ALongPressOnAnOccupiedTableOpensItsManageSheet) {
    clock->advance(10'000);  // the guard lives for the run: past the openings of the test before
    parked().saveItems("T5-S0", {line("tea", 1)});
    openTableSelector(&window, container);
    settleScreen();
    auto *tile = find<FloorTile>(names::selectorTable(5));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->caption(), "1 seat");
    EXPECT_EQ(tile->look(), FloorTile::Look::occupied);
    // The tiles follow the parked carts while open.
    parked().saveItems("T6-S2", {line("tea", 1)});
    settleScreen();
    EXPECT_EQ(find<FloorTile>(names::selectorTable(6))->look(), FloorTile::Look::occupied);

    longPress(tile);
    EXPECT_FALSE(find<FloorTile>(names::selectorTable(5)));
    EXPECT_EQ(depth(), 1);
    EXPECT_TRUE(find<QWidget>(names::kTableManage));
}

}  // namespace

namespace {

// The tables arrive from the cloud some time after the first Dining tap (a fresh start).
class LoadingTablesTest : public CartTest {
protected:
    LoadingTablesTest()
        : CartTest({features::waiter::firestoreTablesProvider.overrideWith(
              [this](state::Ref &) { return tables.stream(); })}) {
        window.resize(1000, 700);
        window.show();
    }
    void settleScreen() {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool loadingShown() {
        for (ProgressDialog *d : window.findChildren<ProgressDialog *>())
            if (d->isVisible()) return true;
        return false;
    }
    state::StreamEmitter<std::vector<RestaurantTable>> tables;
    QWidget window;
};

TEST_F(LoadingTablesTest, TheFirstDiningTapWaitsForTheRealTablesInsteadOfTheFallback) {
    clock->advance(100'000);
    openTableSelector(&window, container);
    settleScreen();
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(window.findChild<FloorTile *>(names::selectorTable(1))) << "no fallback while loading";

    RestaurantTable seven;
    seven.id = "t7";
    seven.number = 7;
    seven.seatCount = 4;
    seven.isActive = true;
    tables.add({seven});
    settleScreen();
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(window.findChild<FloorTile *>(names::selectorTable(7)));
    EXPECT_FALSE(window.findChild<FloorTile *>(names::selectorTable(1)));
}

TEST_F(LoadingTablesTest, TablesThatNeverArriveAreSaidSoAndNoTableIsOffered) {
    clock->advance(200'000);
    openTableSelector(&window, container);
    settleScreen();
    clock->advance(10'000);
    settleScreen();
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(window.findChild<FloorTile *>(names::selectorTable(1)));
    EXPECT_EQ(OverlayHost::of(&window)->depth(), 0);
}

}  // namespace
