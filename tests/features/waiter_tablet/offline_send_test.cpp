// A round sent while the tablet cannot reach the cloud, on the widgets and a real client: the
// order-sent screen says the round waits on the tablet and shows no number, and turns into the
// sent screen with the cloud's number once the cloud has taken it, which happens once.

#include "features/waiter/order/order_world.h"

#include "core/router/location.h"
#include "core/router/navigator.h"
#include "core/router/route_session.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/auth/current_staff_providers.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/order_success_screen.h"
#include "features/waiter_tablet/order/order_taking_screen.h"
#include "features/waiter_tablet/order/voice_services.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "features/waiter_tablet/taking/kitchen_stage.h"
#include "features/waiter_tablet/taking/voice_audio_recorder.h"
#include "support/local_boxes.h"
#include "support/router_window.h"
#include "tests/features/waiter_tablet/order_screen_stubs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace order_testing;
using namespace features::waiter_tablet;

namespace {

// Fixture for one waiter, signed in and at work on a menu of a single dish. The constructor
// prepares the providers and the route to the order-sent screen, but the window is left to the
// test, which first has to choose the device and cut its link. The helpers read and click through
// that window, so they may be called only once router is set.
class OfflineSend : public OrderWorld {
protected:
    OfflineSend() {
        Navigator::setAnimationsEnabled(false);
        // A static local is initialised once per process, so the route is registered once however
        // many fixtures are built. The builder captures nothing and is handed the container on
        // each call, so it keeps no hold on the fixture that registered it.
        static const bool routed = [] {
            registerScreen(QStringLiteral("/waiter/order/success"), [](const Location &location,
                                                                       state::ProviderContainer &c) {
                const OrderSuccessParams params = orderSuccessParams(location);
                DetailsInputs inputs;
                inputs.table = params.table;
                inputs.seat = params.seat;
                inputs.orderId = params.id;
                return new OrderSuccessScreen(inputs, c);
            });
            return true;
        }();
        (void)routed;
        MenuItem dal;
        dal.id = QStringLiteral("m0");
        dal.name = QStringLiteral("Dal Tadka");
        dal.price = 180;
        dal.categoryId = QStringLiteral("c");
        const features::menu::MenuItems menu{dal};
        AuthSession session;
        session.uid = QStringLiteral("u1");
        session.role = QStringLiteral("waiter");
        // The session and the menu are captured by value, because the overrides outlive this
        // constructor's locals.
        container = std::make_unique<state::ProviderContainer>(waiter_tablet_testing::withQuietOrderScreen({
            routeSessionProvider.overrideWith([session](state::Ref &) { return std::optional<AuthSession>(session); }),
            waiterMenuItemsProvider.overrideWith([menu](state::Ref &) { return menu; }),
            waiterCategoriesProvider.overrideWith([](state::Ref &) { return features::menu::Categories{}; }),
        }));
        container->notifier(features::auth::currentWaiterProvider)
            .setState(StaffMember{.id = QStringLiteral("w1"), .name = QStringLiteral("Asha")});
    }
    ~OfflineSend() override {
        // The window was built on the container and has to go first. Resetting it here, and not
        // leaving it to member destruction, lets settle() run while the container, the boxes and
        // the base class still exist.
        router.reset();
        settle();
    }

    // Looks through all widgets of that name and returns the first visible one, since a page that
    // is covered can still be in the window with the same names. Gives nullptr when none is
    // visible.
    template <typename T = QWidget>
    T *shown(const QString &name) const {
        for (T *w : router->window().findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // ASSERT_TRUE leaves only this helper when the button is missing. The test is marked failed
    // but goes on with its next line.
    void tap(const QString &name) {
        auto *button = shown<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // The placeholder keeps a missing label apart from an empty one, and makes it possible to poll
    // this while screens change.
    QString text(const QString &name) const {
        const QLabel *label = shown<QLabel>(name);
        return label ? label->text() : QStringLiteral("<not shown>");
    }

    // Members are destroyed in reverse order, so the container goes before the boxes and the
    // window before the container. Keep this order when adding members.
    testing_support::LocalBoxes boxes;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<testing_support::RouterWindow> router;
};

TEST_F(OfflineSend, TheSentScreenSaysTheRoundWaitsOnTheTabletUntilTheCloudTakesIt) {
    use(tablet);
    tablet.link->setOnline(false);
    router = std::make_unique<testing_support::RouterWindow>(*container, AppForm::mobile, QSize(1280, 800));
    // Table and seat are given twice, in the address and to the screen's constructor, and must
    // agree.
    router->navigator().present(QStringLiteral("/waiter/order?table=2&seat=1"), new OrderTakingScreen(2, 1, *container));
    settle();

    tap(names::menuAdd(QStringLiteral("m0")));
    tap(names::kOrderCartView);
    tap(names::kCartReviewConfirm);
    advance(features::waiter::order_bounds::kFirstRoundWriteMs);  // the write runs into its time-out: queued

    // The pointer is kept for the rest of the test. The checks after the link returns use this
    // same object, so the screen has to change in place and not be replaced by a new one.
    auto *sent = router->window().findChild<OrderSuccessScreen *>();
    ASSERT_TRUE(sent && sent->isVisible()) << "the review did not lead to the order-sent screen";
    EXPECT_TRUE(sent->showsQueued());
    EXPECT_EQ(text(names::kOrderSuccessTitle), kQueuedTitle);
    EXPECT_EQ(text(names::kOrderSuccessSubtitle), kQueuedSubtitle);
    EXPECT_EQ(text(names::kOrderSuccessOrderId), QStringLiteral("ORDER ID: …")) << "no number the cloud never gave";
    EXPECT_EQ(text(names::kOrderSuccessTable), QStringLiteral("02"));
    EXPECT_EQ(container->read(cartCountProvider), 0) << "the round is kept by the tablet, not the cart";
    // The one round is one unsent write. The count falls back to 0 below once the cloud has it.
    EXPECT_EQ(tablet.db.unsentWriteCount(), 1);

    tablet.link->setOnline(true);
    // Waits on the label itself, as the number arrives some time after the link is back. A
    // negative result means the text never appeared, and the message then prints what was there
    // instead.
    const int64_t ms = msUntil([&] { return text(names::kOrderSuccessOrderId) == QStringLiteral("ORDER ID: #0001"); });
    EXPECT_GE(ms, 0) << "still " << text(names::kOrderSuccessOrderId).toStdString();
    EXPECT_FALSE(sent->showsQueued());
    EXPECT_EQ(text(names::kOrderSuccessTitle), QStringLiteral("Order Sent to Kitchen"));
    EXPECT_EQ(text(names::kOrderSuccessSubtitle), QStringLiteral("The chef has received your order."));
    EXPECT_EQ(text(names::kOrderSuccessEta), QStringLiteral("20 min"));
    EXPECT_EQ(tablet.db.unsentWriteCount(), 0);

    // Moves to the second device and reads its active orders, which shows that the round really
    // got to the cloud and not just out of the tablet's queue. Exactly one order means that the
    // timed-out write was not delivered a second time.
    use(till);
    auto tillList = listenTo(service().streamActive());
    settle();
    ASSERT_FALSE(tillList->values.empty());
    ASSERT_EQ(tillList->last().size(), 1u) << "the round reached the cloud once";
    EXPECT_EQ(tillList->last()[0].tableNumber, 2);
    EXPECT_EQ(tillList->last()[0].items.at(0).name, QStringLiteral("Dal Tadka"));
}

}  // namespace
