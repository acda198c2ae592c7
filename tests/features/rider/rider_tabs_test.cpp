// The Orders tab keeps one card per order: a change of one order redraws that card only, a new
// order adds a card, a finished one takes its card away.
#include "features/rider/widgets/rider_tabs.h"

#include "features/rider/driver_online.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_providers.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

using namespace features::rider;

namespace {

// Stands in for the rider's own deliveries: the fixture's override of myAssignedDeliveriesProvider
// watches it, so setMine can change the list while a tab is already built.
inline const auto testMine = state::StateProvider<Orders>("testMine", [](state::Ref &) { return Orders(); });

// The minute sets both the order number and the creation time, so assigned("b", 2) is order 42,
// made at 12:02. Equal arguments give equal orders, which lets a test send an order again as
// unchanged.
WaiterOrder assigned(const char *id, int minute) {
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderNumber = QString::number(40 + minute);
    o.orderType = QStringLiteral("Delivery");
    o.status = OrderStatus::ready;
    o.assignedDeliveryBoyId = QStringLiteral("rider-a");
    o.createdAt = DateTime::local(2026, 3, 10, 12, minute);
    o.updatedAt = o.createdAt;
    return o;
}

class OrdersTabTest : public ::testing::Test {
protected:
    OrdersTabTest()
        : container({riderProvider.overrideWithValue(std::optional<StaffMember>(rider())),
                     myAssignedDeliveriesProvider.overrideWith([](state::Ref &ref) { return ref.watch(testMine); }),
                     waitingDeliveryOrdersProvider.overrideWithValue(Orders()),
                     activeOrdersLoadedProvider.overrideWithValue(true),
                     presenceServicesProvider.overrideWith([](state::Ref &) {
                         // Only the stored switch position is supplied, as offline; the other
                         // presence calls keep their defaults, so a test that needs one has to
                         // fill it in here.
                         PresenceServices s;
                         s.storedOnline = [] { return std::optional<bool>(false); };
                         return s;
                     })}) {}

    static StaffMember rider() {
        StaffMember m;
        m.id = QStringLiteral("rider-a");
        m.name = QStringLiteral("Arjun");
        return m;
    }
    // Puts a new list in and lets the tab settle. Draining events does not by itself guarantee
    // that objects released with deleteLater are gone, so their deletion is sent explicitly;
    // otherwise card() could still find a card that was taken away.
    void setMine(Orders orders) {
        container.notifier(testMine).setState(std::move(orders));
        testing_support::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QFrame *card(const char *id) const {
        return tab->findChild<QFrame *>(names::deliveryCard(QString::fromLatin1(id)));
    }

    // Members are destroyed in reverse order: the tab goes before the container it was built on,
    // and the boxes go last. Keep this order when adding members.
    testing_support::LocalBoxes boxes;
    state::ProviderContainer container;
    std::unique_ptr<OrdersTab> tab;
};

}  // namespace

TEST_F(OrdersTabTest, AChangeOfOneOrderLeavesTheOtherCardsAlone) {
    setMine({assigned("a", 1), assigned("b", 2), assigned("c", 3)});
    tab = std::make_unique<OrdersTab>(container, TabActions{});
    testing_support::drainEvents();
    QFrame *a = card("a");
    QFrame *b = card("b");
    QFrame *c = card("c");
    ASSERT_TRUE(a && b && c);
    // The button inside the card is remembered too, so rebuilding the contents of a kept frame
    // would also be noticed.
    QAbstractButton *aOpen = a->findChild<QAbstractButton *>(names::kCardOpen);

    // Differs from the first "b" in its pick-up time alone, while "a" and "c" are sent again with
    // equal values.
    WaiterOrder picked = assigned("b", 2);
    picked.pickedUpAt = DateTime::local(2026, 3, 10, 12, 20);
    setMine({assigned("a", 1), picked, assigned("c", 3)});
    EXPECT_EQ(card("a"), a);
    EXPECT_EQ(card("c"), c);
    EXPECT_EQ(a->findChild<QAbstractButton *>(names::kCardOpen), aOpen);
    ASSERT_NE(card("b"), nullptr);
    EXPECT_NE(card("b"), b) << "the changed order's card is drawn again";
    EXPECT_EQ(card("b")->findChild<QAbstractButton *>(names::kCardOpen)->text(),
              QStringLiteral("CONTINUE DELIVERY"));

    // One update both drops "b" and adds "d", with "a" and "c" staying on either side of the
    // change.
    setMine({assigned("a", 1), assigned("c", 3), assigned("d", 4)});
    EXPECT_EQ(card("a"), a);
    EXPECT_EQ(card("c"), c);
    EXPECT_EQ(card("b"), nullptr);
    EXPECT_NE(card("d"), nullptr);
}

TEST_F(OrdersTabTest, ATapAnywhereOnTheOnlineSwitchCounts) {
    setMine({});
    tab = std::make_unique<OrdersTab>(container, TabActions{});
    tab->resize(393, 700);
    tab->show();
    testing_support::drainEvents();
    auto *online = tab->findChild<QAbstractButton *>(names::kOnlineSwitch);
    ASSERT_NE(online, nullptr);
    int taps = 0;
    QObject::connect(online, &QAbstractButton::clicked, online, [&taps] { ++taps; });
    // A finger lands on the middle of the control, not only on its small box.
    QTest::mouseClick(online, Qt::LeftButton, {}, online->rect().center());
    // Four pixels in from the right edge, at mid height: the far end of the control has to count
    // as a tap as well.
    QTest::mouseClick(online, Qt::LeftButton, {}, QPoint(online->width() - 4, online->height() / 2));
    EXPECT_EQ(taps, 2);
}
