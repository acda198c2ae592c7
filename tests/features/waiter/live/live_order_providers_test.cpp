/*
 * Checks the state providers behind the live order lists and the signed-in waiter, against a
 * simulated cloud that the fixture can fill, refuse or take offline. The usual path is to store
 * documents, build a ProviderContainer, subscribe with keep() and call settle() before reading
 * what was delivered. Reads placed before settle() pin the state while a load or retry is still
 * under way. Two readers of the same stream state matter here: after an error servedList gives
 * nothing, while lastKnownList still gives the list from before it.
 */
#include "../order/order_world.h"

#include "core/widgets/app_button.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/live/live_orders_error_banner.h"
#include "features/waiter/object_names.h"
#include "features/auth/current_staff_providers.h"

#include <QTest>

using namespace order_testing;
using namespace features::waiter;
using namespace features::auth;

namespace {

class LiveOrderProvidersTest : public OrderWorld {
protected:
    // Subscribes with a listener that ignores both values, so the provider stays in use without a
    // widget. The caller holds the returned subscription in a local declared after the container,
    // so it is destroyed before the container is.
    template <typename V>
    state::ProviderSubscription keep(state::ProviderContainer &container, const state::ProviderOf<V> &provider) {
        return container.listen(provider, state::Listener<V>([](const V *, const V &) {}));
    }
};

TEST_F(LiveOrderProvidersTest, TheErrorStaysThroughARetryAndTheBannerRecoversOnRetry) {
    put(order("a", OrderStatus::placed));
    // Refusing starts before the first subscription, so the very first load fails and there is no
    // earlier list to fall back on.
    refuseOrderQueries(true);
    state::ProviderContainer container;
    auto errors = keep(container, activeOrdersErrorProvider);
    EXPECT_FALSE(container.read(activeOrdersErrorProvider)) << "first load: no error";
    settle();
    ASSERT_TRUE(container.read(activeOrdersErrorProvider));
    EXPECT_TRUE(servedList(container.read(activeOrdersStreamProvider)).empty());

    LiveOrdersErrorBanner banner(container);
    banner.show();
    settle();
    EXPECT_TRUE(banner.isVisible());
    auto *retry = banner.findChild<AppButton *>(names::kLiveOrdersRetry);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("RETRY"));

    QTest::mouseClick(retry, Qt::LeftButton);  // still refused
    settle();
    EXPECT_TRUE(container.read(activeOrdersErrorProvider)) << "kept through the retry";
    EXPECT_TRUE(banner.isVisible());

    refuseOrderQueries(false);
    QTest::mouseClick(retry, Qt::LeftButton);
    // Read straight after the click, with no settle() in between: nothing has answered yet, so the
    // error must still stand.
    EXPECT_TRUE(container.read(activeOrdersErrorProvider)) << "until a list arrives";
    settle();
    EXPECT_FALSE(container.read(activeOrdersErrorProvider));
    EXPECT_FALSE(banner.isVisible());
    EXPECT_EQ(idsOf(servedList(container.read(activeOrdersStreamProvider))), QStringList({"a"}));
}

TEST_F(LiveOrderProvidersTest, ARecreatedListServesItsLastListAndTheRefreshWaitsAtMostFiveSeconds) {
    put(order("a", OrderStatus::placed));
    state::ProviderContainer container;
    auto active = keep(container, activeOrdersStreamProvider);
    settle();
    ASSERT_EQ(idsOf(servedList(container.read(activeOrdersStreamProvider))), QStringList({"a"}));

    signedIn = false;  // the new list has no scope: it stays loading
    // The container goes in as a parameter, not a capture: the lambda object dies at the end of
    // this statement, while the coroutine frame keeps its own copy of the pointer across co_await.
    auto refreshed = start([](state::ProviderContainer *c) -> QCoro::Task<bool> {
        co_await refreshActiveOrders(*c);
        co_return true;
    }(&container));
    EXPECT_TRUE(container.read(activeOrdersStreamProvider).isLoading());
    EXPECT_EQ(idsOf(servedList(container.read(activeOrdersStreamProvider))), QStringList({"a"}))
        << "the last list, while re-created";
    // 4,999 ms is one short of the bound and 1 ms more reaches 5,000, so an early end and a late
    // end would both fail.
    advance(4'999);
    EXPECT_FALSE(refreshed->has_value());
    advance(1);
    EXPECT_TRUE(refreshed->has_value()) << "ends after 5 s without a list";

    signedIn = true;
    auto again = start([](state::ProviderContainer *c) -> QCoro::Task<bool> {
        co_await refreshActiveOrders(*c);
        co_return true;
    }(&container));
    settle();
    EXPECT_TRUE(again->has_value()) << "ends at the next list";
}

TEST_F(LiveOrderProvidersTest, TheKitchenSeesItsScope) {
    WaiterOrder parcel = order("p", OrderStatus::placed, 0, 0);
    parcel.orderType = QStringLiteral("Parcel");
    WaiterOrder delivery = order("d", OrderStatus::placed, 0, 0);
    delivery.orderType = QStringLiteral("Delivery");
    put(parcel);
    put(delivery);
    put(order("t", OrderStatus::preparing));
    state::ProviderContainer container;
    auto kitchen = keep(container, kitchenFilteredOrdersProvider);
    EXPECT_TRUE(container.read(kitchenFilteredOrdersProvider).isLoading());
    settle();
    // No staff member at all (nullopt) is expected to see as much as KitchenScope::all, that is
    // the three stored orders. Dining expects 2 of them and parcel 1.
    struct Case {
        std::optional<KitchenScope> scope;
        int count;
    } cases[] = {{std::nullopt, 3}, {KitchenScope::all, 3}, {KitchenScope::dining, 2}, {KitchenScope::parcel, 1}};
    for (const auto &c : cases) {
        std::optional<StaffMember> member;
        if (c.scope) {
            member = StaffMember();
            member->kitchenScope = *c.scope;
        }
        // There is no settle() between this change and the read, so the filter has to follow the
        // new member on the very next read.
        container.notifier(currentKitchenStaffProvider).setState(member);
        EXPECT_EQ(int(container.read(kitchenFilteredOrdersProvider).value().size()), c.count);
    }
}

TEST_F(LiveOrderProvidersTest, TheSignedInWaiterFollowsZoneActiveAndNameChangesOnly) {
    auto staffDoc = [](const QStringList &zones, const QString &name, const QString &mobile) {
        StaffMember m;
        m.id = QStringLiteral("w1");
        m.name = name;
        m.mobile = mobile;
        m.assignedZoneIds = zones;
        return m.toJson();
    };
    const QString path = kRoot + QStringLiteral("/staff/w1");
    EngineWorld::put(path, staffDoc({"z1", "z2"}, "Ravi", "1"));
    state::ProviderContainer container;
    // Starts from the same zones, name and mobile as the stored document, so later differences
    // come from the steps below.
    StaffMember signedInWaiter = StaffMember::fromJson(staffDoc({"z1", "z2"}, "Ravi", "1"));
    container.notifier(currentWaiterProvider).setState(signedInWaiter);
    auto refresher = keep(container, liveWaiterRefresherProvider);
    settle();
    // The current waiter carries over from step to step. From {z1,z2}, the reordered {z2,z1} keeps
    // the old list. {z1,z1} has the same length and its ids are all in the old list, but z2 is
    // gone, so it is taken; a check in one direction would miss that. {z1} after {z1,z1} is taken
    // as well, so a differing length counts even when the ids are the same.
    struct Step {
        QStringList zones;
        QString name;
        QString mobile;
        QStringList expectZones;
        QString expectName;
    } steps[] = {
        {{"z2", "z1"}, "Ravi", "1", {"z1", "z2"}, "Ravi"},  // same set
        {{"z1", "z1"}, "Ravi", "1", {"z1", "z1"}, "Ravi"},  // lists compared as sets both ways
        {{"z1"}, "Ravi", "1", {"z1"}, "Ravi"},
        {{"z1"}, "Ravi", "2", {"z1"}, "Ravi"},  // only the mobile: not taken
        {{}, "Ravi K", "1", {}, "Ravi K"},
    };
    for (const auto &s : steps) {
        EngineWorld::put(path, staffDoc(s.zones, s.name, s.mobile));
        const auto current = container.read(currentWaiterProvider);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->assignedZoneIds, s.expectZones) << s.zones.join(',').toStdString();
        EXPECT_EQ(current->name, s.expectName);
        EXPECT_EQ(current->mobile, QStringLiteral("1"));
    }
    removeDocument(path);
    EXPECT_EQ(container.read(currentWaiterProvider)->name, QStringLiteral("Ravi K"))
        << "a deleted document changes nothing";
}

}  // namespace

namespace {

TEST_F(LiveOrderProvidersTest, TheListIsLiveOnlyWhileTheCloudAnswersIt) {
    put(order("a", OrderStatus::placed));
    state::ProviderContainer container;
    auto live = keep(container, activeOrdersLiveProvider);
    EXPECT_FALSE(container.read(activeOrdersLiveProvider)) << "nothing delivered yet";
    settle();
    EXPECT_TRUE(container.read(activeOrdersLiveProvider));

    // Out of reach, the cached list stays and is not live.
    till.link->setOnline(false);
    settle();
    EXPECT_FALSE(container.read(activeOrdersLiveProvider));
    EXPECT_EQ(idsOf(lastKnownList(container.read(activeOrdersStreamProvider))), QStringList({"a"}));
    till.link->setOnline(true);
    settle();
    EXPECT_TRUE(container.read(activeOrdersLiveProvider));
}

TEST_F(LiveOrderProvidersTest, AFailedListKeepsItsLastListForTheFloorOnly) {
    const WaiterOrder a = order("a", OrderStatus::placed);
    // Declared before the container, because the override's lambda captures it by reference and
    // the container must be destroyed first.
    state::StreamEmitter<OrderList> live;
    state::ProviderContainer container({activeOrdersStreamProvider.overrideWith([&](state::Ref &) { return live.stream(); })});
    auto kept = keep(container, activeOrdersLiveProvider);
    live.add({a});
    settle();
    EXPECT_TRUE(container.read(activeOrdersLiveProvider));
    // The error arrives after a delivered list: the live flag turns false, yet the stream's state
    // still carries order a for lastKnownList.
    live.addError(std::make_exception_ptr(std::runtime_error("permission-denied")));
    settle();
    EXPECT_FALSE(container.read(activeOrdersLiveProvider));
    EXPECT_EQ(idsOf(lastKnownList(container.read(activeOrdersStreamProvider))), QStringList({"a"}));
    EXPECT_TRUE(servedList(container.read(activeOrdersStreamProvider)).empty()) << "other readers see no list";
}

}  // namespace
