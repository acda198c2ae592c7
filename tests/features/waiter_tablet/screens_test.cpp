// The order path on the widgets: a card's ADD, the cart bar, the review's CONFIRM ORDER, and
// the floor's seat opening the order screen. Headless, with the cloud behind fakes.

#include "core/state/provider_container.h"
#include "features/auth/current_staff_providers.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/menu/menu_card_column.h"
#include "features/waiter_tablet/menu/menu_item_card.h"
#include "features/waiter_tablet/menu/order_menu_tab.h"
#include "features/waiter_tablet/menu/waiter_menu.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/cart_review_sheet.h"
#include "features/waiter_tablet/order/order_success_screen.h"
#include "features/waiter_tablet/order/order_taking_screen.h"
#include "features/waiter_tablet/order/voice_services.h"
#include "features/waiter_tablet/taking/cart_confirm.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "support/local_boxes.h"
#include "support/test_support.h"
#include "tests/features/waiter_tablet/order_screen_stubs.h"

#include "core/widgets/chips.h"

#include <QAbstractButton>
#include <QPointer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace features::waiter_tablet;
using testing_support::drainEvents;

namespace {

// Ids run from "m0" to "m<count-1>", which is what the tests pass to names::menuAdd and
// names::menuPlus. Prices rise from 100 by one, so no two dishes cost the same.
features::menu::MenuItems menu(int count) {
    features::menu::MenuItems items;
    for (int i = 0; i < count; ++i) {
        MenuItem m;
        m.id = QStringLiteral("m%1").arg(i);
        m.name = QStringLiteral("Dish %1").arg(i);
        m.price = 100 + i;
        m.categoryId = "c";
        items.push_back(m);
    }
    return items;
}

// The menu's categories as the live list gives them; none unless a test sets them.
inline const auto testCategories =
    state::StateProvider<features::menu::Categories>("testCategories", [](state::Ref &) { return features::menu::Categories{}; });

Category category(const QString &id, const QString &name) {
    Category c;
    c.id = id;
    c.name = name;
    c.emoji = QStringLiteral("🍛");
    return c;
}

// The world behind one screen: a provider container with the menu, categories, order lookup and
// order gateway overridden. The gateway's create captures this, so a Tablet must stay where it was
// built. The container is declared last and so destroyed first, while the list its gateway writes
// to still exists.
struct Tablet {
    testing_support::LocalBoxes boxes;
    // Orders handed to the gateway, in the order they came; this is how a test sees what would
    // have gone to the cloud.
    std::vector<WaiterOrder> written;
    std::unique_ptr<state::ProviderContainer> container;

    // The default of 40 dishes is also the number the first test compares builtCards() with, so
    // change both together.
    explicit Tablet(int items = 40) {
        const features::menu::MenuItems m = menu(items);
        OrderGateway gateway;
        gateway.restaurantUid = [] { return std::optional<QString>("u1"); };
        // Records the order and then answers with an id, with no co_await in between, so a
        // confirmed order succeeds without outside events. The order is taken by value, which
        // gives the coroutine its own copy.
        gateway.create = [this](WaiterOrder order) -> QCoro::Task<std::optional<QString>> {
            written.push_back(order);
            co_return QStringLiteral("0001");
        };
        gateway.sendVoice = [](VoiceUpload) {};
        // The categories override watches testCategories, so a setState in the middle of a test
        // reaches an open screen as a live change would. The order lookup yields nullopt whatever
        // id is asked for, so no order is ever found.
        container = std::make_unique<state::ProviderContainer>(waiter_tablet_testing::withQuietOrderScreen({
            waiterMenuItemsProvider.overrideWith([m](state::Ref &) { return m; }),
            waiterCategoriesProvider.overrideWith([](state::Ref &ref) { return ref.watch(testCategories); }),
            orderByIdStreamProvider.overrideWith([](state::Ref &, const QString &) {
                return state::Stream<std::optional<WaiterOrder>>::value(std::nullopt);
            }),
            orderGatewayProvider.overrideWith([gateway](state::Ref &) { return gateway; }),
        }));
    }
};

// A missing child is recorded as a failure but does not end the test, and the result is null.
// Callers that use the pointer at once therefore rely on the child being there.
template <typename T = QWidget>
T *named(QWidget *root, const QString &name) {
    T *found = root->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

}  // namespace

TEST(WaiterOrderScreen, AddFromACardThenConfirmWritesTheOrderAndEmptiesTheCart) {
    Tablet t;
    OrderTakingScreen screen(2, 1, *t.container);
    // A fixed size limits how many cards fit in view, which the builtCards() check below depends
    // on.
    screen.resize(1280, 800);
    screen.show();
    drainEvents();
    EXPECT_EQ(t.container->read(orderContextProvider), (OrderContext{2, 1, OrderType::dining}));
    MenuCardColumn *column = screen.menu()->column();
    EXPECT_LT(column->builtCards(), 40) << "cards are built as they come into view";
    QWidget *bar = named(&screen, names::kOrderCartBar);
    EXPECT_FALSE(bar->isVisible());

    MenuItemCard *other = column->cardAt(1);
    // Read after the first drain, so a later difference can come only from the clicks.
    const int otherRefreshes = other->refreshes();
    QTest::mouseClick(named<QAbstractButton>(&screen, names::menuAdd("m0")), Qt::LeftButton);
    // No events are drained between the clicks, so the plus button must be there as soon as ADD
    // has been handled. ADD takes the quantity from 0 to 1 and plus takes it to 2.
    QTest::mouseClick(named<QAbstractButton>(&screen, names::menuPlus("m0")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(t.container->read(cartCountProvider), 2);
    EXPECT_EQ(column->cardAt(0)->quantity(), 2);
    EXPECT_EQ(other->refreshes(), otherRefreshes) << "another card does not repaint";
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(named<QLabel>(&screen, names::kOrderCartText)->text(), "TOTAL (2 ITEMS)");

    QTest::mouseClick(named<QAbstractButton>(&screen, names::kOrderCartView), Qt::LeftButton);
    drainEvents();
    // Searched from the window, so it does not matter whether the sheet hangs under the screen or
    // beside it.
    auto *review = screen.window()->findChild<CartReviewSheet *>();
    ASSERT_NE(review, nullptr);
    QTest::mouseClick(named<QAbstractButton>(review, names::kCartReviewConfirm), Qt::LeftButton);
    drainEvents();
    // An assertion that ends the test, since written[0] is read next. Two taps on one dish make
    // one order with a line of quantity 2, not two orders.
    ASSERT_EQ(t.written.size(), 1u);
    EXPECT_EQ(t.written[0].tableNumber, 2);
    EXPECT_EQ(t.written[0].items.at(0).quantity, 2);
    EXPECT_EQ(t.container->read(cartCountProvider), 0);
    EXPECT_FALSE(bar->isVisible()) << "an empty cart hides the bar";
}

TEST(WaiterOrderScreen, BackClosesTheSearchFirstAndRequestedTabsReturnToNone) {
    Tablet t;
    OrderTakingScreen screen(5, 2, *t.container);
    screen.show();
    drainEvents();
    QTest::mouseClick(named<QAbstractButton>(&screen, names::kOrderSearchOpen), Qt::LeftButton);
    EXPECT_TRUE(screen.searchOpen());
    screen.back();
    EXPECT_FALSE(screen.searchOpen());
    // Closing the search also has to clear its text; otherwise the menu would stay filtered with
    // no field to show why.
    EXPECT_EQ(t.container->read(waiterMenuSearchProvider), QString());
    t.container->notifier(requestedOrderTabProvider).setState(1);
    drainEvents();
    EXPECT_EQ(screen.currentTab(), OrderTakingScreen::voiceTab);
    // The request is used up once the screen has switched tabs, so it cannot pull the waiter back
    // to the voice tab later.
    EXPECT_FALSE(t.container->read(requestedOrderTabProvider));
    screen.setTab(OrderTakingScreen::historyTab);
    EXPECT_FALSE(named(&screen, names::kOrderCartBar)->isVisible());
    EXPECT_TRUE(named(&screen, names::kHistoryEmpty)->isVisible());
}

TEST(WaiterOrderScreen, CategoryChipsStayWhenTheMenuIsRenamedOrGrows) {
    Tablet t;
    t.container->notifier(testCategories).setState({category("c1", "Starters"), category("c2", "Mains")});
    OrderTakingScreen screen(2, 1, *t.container);
    screen.resize(1280, 800);
    screen.show();
    drainEvents();
    // A QPointer turns null when its object is deleted. Holding one across the update shows that
    // this very chip survived, where a second lookup by name would also accept a replacement.
    QPointer<Chip> mains = named<Chip>(&screen, QStringLiteral("orderMenu.category.c2"));
    ASSERT_TRUE(mains);
    mains->setFocus();
    t.container->notifier(testCategories)
        .setState({category("c1", "Starters & Soups"), category("c2", "Mains"), category("c3", "Drinks")});
    drainEvents();
    ASSERT_TRUE(mains);
    // Asked of the screen rather than of the application, so it works without an active window.
    EXPECT_EQ(screen.focusWidget(), mains.data());
    // Qt reads a single & in button text as a shortcut mark, so the one in the category's name is
    // doubled to be drawn.
    EXPECT_EQ(named<Chip>(&screen, QStringLiteral("orderMenu.category.c1"))->text(), "🍛 Starters && Soups");
    EXPECT_TRUE(named<Chip>(&screen, QStringLiteral("orderMenu.category.c3")));
    t.container->notifier(testCategories).setState({category("c1", "Starters & Soups")});
    drainEvents();
    // Uses findChild directly, because named() would record a failure for the absence wanted here.
    EXPECT_EQ(screen.findChild<Chip *>(QStringLiteral("orderMenu.category.c3")), nullptr);
}

// With default inputs and a lookup that finds no order, the screen falls back to placed, and an
// ellipsis holds the place of the order id.
TEST(WaiterOrderScreen, OrderSentFollowsNothingAsPlaced) {
    Tablet t;
    OrderSuccessScreen screen(DetailsInputs{}, *t.container);
    screen.show();
    drainEvents();
    EXPECT_EQ(screen.shownStatus(), OrderStatus::placed);
    EXPECT_EQ(named<QLabel>(&screen, names::kOrderSuccessTitle)->text(), "Order Sent to Kitchen");
    EXPECT_EQ(named<QLabel>(&screen, names::kOrderSuccessTable)->text(), "01");
    EXPECT_EQ(named<QLabel>(&screen, names::kOrderSuccessOrderId)->text(), "ORDER ID: …");
}
