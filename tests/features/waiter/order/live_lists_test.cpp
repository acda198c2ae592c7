/*
 * Tests the waiter's live order lists against an in-process engine and a clock moved by hand. A
 * test stores orders of a chosen age, starts listening, lets the first snapshot arrive with
 * settle() and reads what the listener received. Later puts and removes show what a running list
 * delivers, and advance() steps through the waits for sign-in and for retries. The first test
 * checks the delay table on its own, and the last two check the day limits directly.
 */
#include "features/waiter/order/live_query.h"
#include "order_world.h"


using namespace order_testing;
using features::waiter::LiveQueryCore;

namespace {

class LiveListTest : public OrderWorld {
protected:
    // Backdates an order by whole minutes. Both times get the same value, so a list that sorts or
    // limits by either one sees the same age.
    WaiterOrder at(const QString &id, OrderStatus status, int64_t minutesAgo) {
        WaiterOrder o = order(id, status);
        o.createdAt = DateTime::now().addSeconds(-60 * minutesAgo);
        o.updatedAt = o.createdAt;
        return o;
    }
    WaiterOrder delivery(const QString &id, int64_t minutesAgo) {
        WaiterOrder o = at(id, OrderStatus::placed, minutesAgo);
        o.orderType = "Delivery";
        o.tableNumber = 0;
        return o;
    }
};

// The wait doubles from 2 s with each error in a row: 2, 4, 8, 16. The fifth would be 32 s and is
// cut to 30. The count of 40 checks that a long outage keeps to the limit, where plain doubling
// would leave the range of a 32-bit number.
TEST(LiveQueryDelays, GrowAfterEachErrorInARowUpToThirtySeconds) {
    const std::vector<std::pair<int, int64_t>> table = {{1, 2000}, {2, 4000}, {3, 8000}, {4, 16000},
                                                        {5, 30000}, {6, 30000}, {40, 30000}};
    for (const auto &[n, ms] : table) EXPECT_EQ(LiveQueryCore::errorDelayMs(n), ms) << n;
}

// Served still counts as active; billed and awaiting payment do not. The count in the log is taken
// before the orders are read: old, new, mid and the malformed one make 4, though the list delivers
// 3.
TEST_F(LiveListTest, ActiveOrdersNewestFirstWithoutTheMalformedOne) {
    put(at("old", OrderStatus::placed, 30));
    put(at("new", OrderStatus::outForDelivery, 5));
    put(at("mid", OrderStatus::served, 10));
    put(at("done", OrderStatus::billed, 1));
    put(at("waits", OrderStatus::awaitingPayment, 1));
    put("bad", {{"id", "bad"}, {"status", "ready"}, {"items", "not a list"}});
    auto active = listenTo(service().streamActive());
    settle();
    ASSERT_FALSE(active->values.empty());
    EXPECT_EQ(idsOf(active->last()), QStringList({"new", "mid", "old"}));
    EXPECT_TRUE(log.contains("streamActive: stream alive, 4 orders in initial snapshot"));
    EXPECT_TRUE(log.contains("streamActive: skipping malformed order bad: "));
}

// Without a scope the list keeps looking for one in silence, with neither a value nor an error. A
// sign-in at 4 s must be noticed by 6 s.
TEST_F(LiveListTest, AListBeforeSignInStartsWithinTwoSecondsOfTheScope) {
    signedIn = false;
    put(at("a", OrderStatus::placed, 1));
    auto active = listenTo(service().streamActive());
    advance(4000);
    EXPECT_TRUE(active->values.empty());
    EXPECT_TRUE(active->errors.empty()) << "a missing scope is no error";
    signedIn = true;
    advance(2000);
    ASSERT_EQ(active->values.size(), 1u);
    EXPECT_EQ(idsOf(active->last()), QStringList({"a"}));
}

// The first try fails during settle(), and each pass of the loop ends with the next one, so pass n
// starts with n errors. Six passes leave seven errors, and the wait after the seventh is again 30
// s.
TEST_F(LiveListTest, ErrorsReachTheListenersAndRetryAfterGrowingDelays) {
    refuseOrderQueries(true);
    auto active = listenTo(service().streamActive());
    settle();
    const QStringList delays = {"2", "4", "8", "16", "30", "30"};
    for (int n = 1; n <= delays.size(); ++n) {
        EXPECT_TRUE(log.contains(QString("streamActive ERROR attempt=%1; retrying in %2s: permission-denied")
                                     .arg(n)
                                     .arg(delays[n - 1])))
            << n;
        ASSERT_EQ(active->errors.size(), std::size_t(n));
        // Stopping 1 ms short and then adding that last one pins the wait exactly: an early retry
        // would already have added an error.
        advance(delays[n - 1].toLongLong() * 1000 - 1);
        EXPECT_EQ(active->errors.size(), std::size_t(n)) << "retried before its delay";
        advance(1);
    }
    refuseOrderQueries(false);
    advance(30000);
    ASSERT_FALSE(active->values.empty()) << "the eighth try subscribes";
    EXPECT_EQ(active->errors.size(), 7u);
}

// A device whose access was taken away still has its cached orders: each try first shows them,
// then the server refuses. The waits still grow, as only the server's answer resets them.
TEST_F(LiveListTest, CachedOrdersBeforeEachRefusalDoNotResetTheWaits) {
    put(at("a", OrderStatus::placed, 1));
    // This listener fills the device's cache, so that later tries have orders to show before the
    // refusal arrives.
    auto warm = listenTo(service().streamActive());
    settle();
    ASSERT_FALSE(warm->values.empty());
    warm->subscription.cancel();
    settle();

    refuseOrderQueries(true);
    auto active = listenTo(service().streamActive());
    settle();
    const QStringList delays = {"2", "4", "8", "16", "30"};
    for (int n = 1; n <= delays.size(); ++n) {
        EXPECT_TRUE(log.contains(QString("streamActive ERROR attempt=%1; retrying in %2s: permission-denied")
                                     .arg(n)
                                     .arg(delays[n - 1])))
            << n;
        advance(delays[n - 1].toLongLong() * 1000);
    }
    refuseOrderQueries(false);
    advance(30000);
    EXPECT_EQ(idsOf(active->last()), QStringList({"a"}));
    // The server's list resets the waits: the next refusal waits 2 s again.
    const auto firstTries = [this] { return log.lines().filter("streamActive ERROR attempt=1; retrying in 2s").size(); };
    // The log keeps earlier lines, and the refusals above already left one for attempt 1, so the
    // test counts them instead of using contains().
    const auto before = firstTries();
    refuseOrderQueries(true);
    active->subscription.cancel();
    auto again = listenTo(service().streamActive());
    settle();
    EXPECT_EQ(firstTries(), before + 1);
}

// Signed out, each list holds one timer, for its next look at the scope. Cancelling its only
// listener must drop that timer at once, so the count is read with no settle() in between.
TEST_F(LiveListTest, TheLastListenerLeavingStopsEverything) {
    signedIn = false;
    auto first = listenTo(service().streamActive());
    auto stream = service().streamRecentVoids();
    auto second = listenTo(stream);
    settle();
    EXPECT_EQ(clock->pendingTimers(), 2u);
    first->subscription.cancel();
    EXPECT_EQ(clock->pendingTimers(), 1u);
    second->subscription.cancel();
    EXPECT_EQ(clock->pendingTimers(), 0u);
    // This stream has already lost its last listener. Signing in and waiting 5 s shows that a new
    // listener does not revive it; a caller needs a new stream from the service.
    auto late = listenTo(stream);
    signedIn = true;
    advance(5000);
    EXPECT_TRUE(late->values.empty()) << "an ended list does not start again";
}

// Two listeners share one stream, and nothing is replayed to the second: it has no value until the
// next change. The early one also has the first, empty list, so it stays one ahead.
TEST_F(LiveListTest, EachListenerGetsOnlyWhatFollowsItsStart) {
    auto stream = service().streamActive();
    auto early = listenTo(stream);
    settle();
    auto late = listenTo(stream);
    settle();
    EXPECT_EQ(early->values.size(), 1u);
    EXPECT_TRUE(late->values.empty());
    put(at("a", OrderStatus::placed, 1));
    ASSERT_FALSE(late->values.empty());
    EXPECT_EQ(early->values.size(), late->values.size() + 1) << "the same lists from the late start on";
    EXPECT_EQ(idsOf(late->last()), QStringList({"a"}));
}

TEST_F(LiveListTest, ASeatShowsItsThirtyNewestOrders) {
    // s01 is 99 minutes old and s31 is 69, so the newest thirty run from s31 down to s02, and s01
    // drops out.
    for (int i = 1; i <= 31; ++i) put(at(QString("s%1").arg(i, 2, 10, QChar('0')), OrderStatus::placed, 100 - i));
    // This order and the one at table 2 are newer than every order of the seat. If the limit were
    // taken before the seat and table filter, they would use up two of the thirty places.
    WaiterOrder otherSeat = at("other", OrderStatus::placed, 0);
    otherSeat.seatNumber = 2;
    put(otherSeat);
    WaiterOrder otherTable = at("table2", OrderStatus::placed, 0);
    otherTable.tableNumber = 2;
    put(otherTable);
    auto seat = listenTo(service().streamForTableSeat(1, 1));
    settle();
    ASSERT_FALSE(seat->values.empty());
    ASSERT_EQ(seat->last().size(), 30u);
    EXPECT_EQ(seat->last().front().id, "s31");
    EXPECT_EQ(seat->last().back().id, "s02");
}

// The limit is applied before the status filter. The newest 300 of these 302 orders are billed and
// p299 back to p1, so the old served order is not looked at. The placed ones take up places but
// are not shown.
TEST_F(LiveListTest, HistoryLooksAtTheThreeHundredLatestUpdatesOnly) {
    put(at("served-long-ago", OrderStatus::served, 1000));
    for (int i = 0; i < 300; ++i) put(at(QString("p%1").arg(i), OrderStatus::placed, 500 - i));
    put(at("billed", OrderStatus::billed, 1));
    auto history = listenTo(service().streamHistory());
    settle();
    ASSERT_FALSE(history->values.empty());
    EXPECT_EQ(idsOf(history->last()), QStringList({"billed"}));
}

TEST_F(LiveListTest, TodaysListsKeepTheBusinessDay) {
    service().businessDay().setStart(DateTime::now().addSeconds(-3600));
    put(at("before-close", OrderStatus::placed, 61));
    put(at("after", OrderStatus::placed, 59));
    put(at("newest", OrderStatus::served, 1));
    // With no cancel time the order's own time decides: 30 minutes ago is inside the day that
    // began an hour ago, while the 70 of cancel-before is not.
    WaiterOrder noTime = at("cancel-no-time", OrderStatus::cancelled, 30);
    put(noTime);
    WaiterOrder cancelled = at("cancel-late", OrderStatus::cancelled, 50);
    // Created 50 minutes ago but cancelled 1 minute ago, this one comes before the order of 30
    // minutes ago, as the list sorts by cancel time.
    cancelled.cancelledAt = DateTime::now().addSeconds(-60);
    put(cancelled);
    put(at("cancel-before", OrderStatus::cancelled, 70));
    auto today = listenTo(service().streamTodayOrders());
    auto cancelledToday = listenTo(service().streamTodayCancelled());
    settle();
    EXPECT_EQ(idsOf(today->last()), QStringList({"newest", "after"}));
    EXPECT_EQ(idsOf(cancelledToday->last()), QStringList({"cancel-late", "cancel-no-time"}));
}

// The list holds completed orders with a close batch and no bill number, oldest first. Each of the
// other three fails on one point: it has a bill number, has no batch, or is nine days old.
TEST_F(LiveListTest, ClosedSeatsAwaitingTheirBill) {
    auto closed = [&](const QString &id, int64_t minutesAgo) {
        WaiterOrder o = at(id, OrderStatus::completed, minutesAgo);
        o.closeBatchId = "batch";
        return o;
    };
    put(closed("second", 10));
    put(closed("first", 20));
    WaiterOrder billed = closed("billed", 5);
    billed.billNumber = "W7";
    put(billed);
    WaiterOrder noBatch = at("no-batch", OrderStatus::completed, 5);
    put(noBatch);
    put(closed("old", 60 * 24 * 9));
    auto list = listenTo(service().streamClosedAwaitingBill());
    settle();
    EXPECT_EQ(idsOf(list->last()), QStringList({"first", "second"}));
}

TEST_F(LiveListTest, DeliveriesFollowTheChangeFeed) {
    put(delivery("d1", 10));
    put(delivery("d2", 5));
    auto list = listenTo(service().streamRecentDeliveries());
    settle();
    EXPECT_EQ(idsOf(list->last()), QStringList({"d2", "d1"}));
    remove("d2");
    EXPECT_EQ(idsOf(list->last()), QStringList({"d1"}));
    put("d1", {{"id", "d1"}, {"orderType", "Delivery"}, {"items", 5}});
    EXPECT_TRUE(list->last().empty());
    EXPECT_TRUE(log.contains("streamRecentDeliveries: skipping malformed order d1: "));
}

TEST_F(LiveListTest, DeliveryChangesCarryOnlyWhatChanged) {
    put(delivery("d1", 10));
    put(delivery("d2", 5));
    put(at("dine", OrderStatus::placed, 3));
    auto changes = listenTo(service().streamRecentDeliveryChanges());
    settle();
    ASSERT_FALSE(changes->values.empty());
    const auto first = changes->last();
    // The first event carries all deliveries and sets reset; the later ones hold just the
    // difference. The ids are sorted so that the check does not depend on their order in the
    // event.
    EXPECT_TRUE(first.reset);
    QStringList ids;
    for (const auto &[id, order] : first.changed) ids << id;
    ids.sort();
    EXPECT_EQ(ids, QStringList({"d1", "d2"}));

    WaiterOrder out = delivery("d2", 5);
    out.status = OrderStatus::outForDelivery;
    put(out);
    ASSERT_EQ(changes->last().changed.size(), 1u) << "one changed document, one order";
    EXPECT_FALSE(changes->last().reset);
    EXPECT_EQ(changes->last().changed[0].first, "d2");
    EXPECT_EQ(changes->last().changed[0].second.status, OrderStatus::outForDelivery);

    remove("d2");
    EXPECT_TRUE(changes->last().changed.empty());
    EXPECT_EQ(changes->last().removed, QStringList({"d2"}));
    put("d1", {{"id", "d1"}, {"orderType", "Delivery"}, {"items", 5}});
    EXPECT_EQ(changes->last().removed, QStringList({"d1"})) << "an unreadable order leaves the book";
    EXPECT_TRUE(log.contains("streamRecentDeliveryChanges: skipping malformed order d1: "));
}

using testing_support::ZoneScope;

TEST_F(LiveListTest, DayBoundsAreLocalMidnightLessWholeDays) {
    {
        ZoneScope zone("Asia/Kolkata");
        clock->setNowMicros(DateTime::local(2026, 3, 10, 12, 0).microsecondsSinceEpoch());
        EXPECT_EQ(features::waiter::ordersDayBound(), "2026-03-09T00:00:00.000");
        EXPECT_EQ(features::waiter::ordersWeekBound(), "2026-03-03T00:00:00.000");
    }
    {
        // The day after the clocks went forward has 24 real hours back to 23:00 two days ago.
        ZoneScope zone("Europe/London");
        clock->setNowMicros(DateTime::local(2026, 3, 30, 9, 0).microsecondsSinceEpoch());
        // In summer time, midnight on the 30th is 23:00 UTC on the 29th. Less 24 hours that is
        // 23:00 UTC on the 28th, when local time was still UTC.
        EXPECT_EQ(features::waiter::ordersDayBound(), "2026-03-28T23:00:00.000");
    }
}

// A time is in the business day if it is after the last close, the close itself excluded. With no
// close, or with one later than now, the day starts at local midnight, and midnight itself counts.
TEST_F(LiveListTest, BusinessDayRunsFromTheLastDayClose) {
    ZoneScope zone("Asia/Dubai");
    clock->setNowMicros(DateTime::local(2026, 3, 10, 9, 0).microsecondsSinceEpoch());
    const DateTime close = DateTime::local(2026, 3, 10, 2, 0);
    struct Case {
        std::optional<DateTime> start;
        DateTime t;
        bool expected;
    };
    const std::vector<Case> cases = {
        {close, DateTime::local(2026, 3, 10, 1, 59), false},
        {close, DateTime::local(2026, 3, 10, 2, 1), true},
        {close, close, false},
        {std::nullopt, DateTime::local(2026, 3, 9, 23, 59), false},
        {std::nullopt, DateTime::local(2026, 3, 10, 0, 0), true},
        {DateTime::local(2026, 3, 10, 10, 0), DateTime::local(2026, 3, 10, 0, 1), true},  // a close in the future
        {DateTime::local(2026, 3, 10, 10, 0), DateTime::local(2026, 3, 9, 23, 0), false},
    };
    for (const auto &c : cases) {
        // The service keeps its business day between cases, so each one sets the start anew, with
        // nullopt clearing the last close.
        service().businessDay().setStart(c.start);
        EXPECT_EQ(service().inBusinessDay(c.t), c.expected) << c.t.toIso8601String().toStdString();
    }
}

}  // namespace
