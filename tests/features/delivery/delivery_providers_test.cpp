/*
 * Runs the delivery list providers in a container whose inputs, the book of orders and the start
 * of the business day, are overridden with fixed values, so no cloud is involved. One test fixes
 * the clock at 15:00 and the day's start at 04:00, then reads which orders count as today's. The
 * other leaves the book loading and expects the list, the riders and the report to come out empty
 * rather than wait. The overrides go in with the container, before its first read.
 */
#include "features/delivery/delivery_providers.h"

#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::delivery;

namespace {

using Live = state::AsyncValue<Orders>;

WaiterOrder order(const char *id, OrderStatus status, const DateTime &created) {
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderType = QStringLiteral("Delivery");
    o.status = status;
    o.createdAt = created;
    return o;
}

}  // namespace

TEST(DeliveryProvidersTest, TodaysOrdersFollowTheBusinessDayAndSkipCancelled) {
    ManualClock clock(DateTime::local(2026, 3, 10, 15, 0).microsecondsSinceEpoch());
    Clock::setInstance(&clock);
    const DateTime dayClose = DateTime::local(2026, 3, 10, 4, 0);
    // Created at 05:00, 05:00, 03:59 and 04:01. The third shares the calendar date, so a cut at
    // midnight would let it in; only the 04:00 start keeps it out.
    const Orders all = {order("waiting", OrderStatus::awaitingAcceptance, dayClose.addSeconds(3600)),
                        order("cancelled", OrderStatus::cancelled, dayClose.addSeconds(3600)),
                        order("before close", OrderStatus::delivered, dayClose.addSeconds(-60)),
                        order("pickup", OrderStatus::ready, dayClose.addSeconds(60))};
    state::ProviderContainer c({
        deliveryBookProvider.overrideWithValue(state::AsyncValue<DeliveryBookView>::data(deliveryBookOf(all))),
        features::dayclose::businessDayStartProvider.overrideWithValue(
            state::AsyncValue<std::optional<DateTime>>::data(dayClose)),
    });
    // What the day close's live value gives the order service.
    c.read(features::waiter::waiterOrderServiceProvider).businessDay().setStart(dayClose);
    const Orders &today = c.read(todaysDeliveryOrdersProvider);
    ASSERT_EQ(today.size(), 2u);
    EXPECT_EQ(today[0].id, QStringLiteral("waiting"));
    EXPECT_EQ(today[1].id, QStringLiteral("pickup"));
    // The installed clock is a local of this test, so the pointer to it has to be cleared before
    // it goes out of scope.
    Clock::setInstance(nullptr);
}

TEST(DeliveryProvidersTest, ALoadingOrFailedListCountsAsEmpty) {
    testing_support::LocalBoxes boxes;
    state::ProviderContainer c({
        deliveryBookProvider.overrideWithValue(state::AsyncValue<DeliveryBookView>::loading()),
        features::dayclose::businessDayStartProvider.overrideWithValue(
            state::AsyncValue<std::optional<DateTime>>::data(std::nullopt)),
    });
    EXPECT_TRUE(c.read(todaysDeliveryOrdersProvider).empty());
    EXPECT_TRUE(c.read(deliveryBoysTodayProvider).empty());
    EXPECT_EQ(c.read(reportDeliveryProvider), DeliveryReport());
}
