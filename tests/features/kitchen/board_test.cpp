/*
 * Drives the kitchen board with a hand-moved clock and checks which arrivals ring, which
 * departures count as completed, how cook times are sampled and how orders fall into columns.
 * Orders are built by order() and handed over as whole lists through Board::deliver(), so an order
 * leaves simply by being absent from the next list. The board remembers ids between lists, which
 * makes the sequence of deliveries matter in each test. Time moves only when a test calls wait()
 * or sets now, so ages come out exact. The last test covers free functions that take the time as
 * an argument and need no board.
 */
#include "features/kitchen/kitchen_board.h"

#include <gtest/gtest.h>

using namespace features::kitchen;

namespace {

const DateTime kStart = DateTime::local(2026, 3, 5, 19, 0, 0);

// Both timestamps start equal, so a test about the time of the last change has to overwrite
// updatedAt itself. Items are left at their default.
WaiterOrder order(const QString &id, OrderStatus status, const DateTime &created, bool rush = false) {
    WaiterOrder o;
    o.id = id;
    o.status = status;
    o.createdAt = created;
    o.updatedAt = created;
    o.isRush = rush;
    return o;
}

// The second member is the gate's since: with nullopt no order is turned away for being created
// too early.
const KitchenGate kOn{true, std::nullopt};
const KitchenGate kOff{false, std::nullopt};

// A board driven like the screen: a new list, then the update step after the frame.
struct Board {
    KitchenBoard board;
    DateTime now = kStart;
    // Returns whether this update should chime. The list replaces the previous one and is moved
    // into the board, and both steps get the same now.
    bool deliver(Orders orders, const KitchenGate &gate = kOn) {
        board.setOrders(std::move(orders), gate, now);
        return board.update(now);
    }
    // Moves the clock only; the board learns the new time at the next deliver().
    void wait(int64_t seconds) { now = now.addSeconds(seconds); }
};

}  // namespace

TEST(KitchenBoard, FirstListSeedsSilentlyAndLaterArrivalsChimeOncePerUpdate) {
    Board b;
    EXPECT_FALSE(b.deliver({order("a", OrderStatus::placed, kStart.addSeconds(-60))}));
    EXPECT_FALSE(b.board.startTime("a")) << "orders found at opening give no cook time";
    b.wait(5);
    // Two unknown ids in one list still give a single true, as the chime belongs to the update and
    // not to the order.
    EXPECT_TRUE(b.deliver({order("b", OrderStatus::placed, b.now), order("c", OrderStatus::placed, b.now),
                           order("a", OrderStatus::placed, kStart.addSeconds(-60))}));
    EXPECT_FALSE(b.deliver({order("b", OrderStatus::placed, b.now), order("c", OrderStatus::placed, b.now),
                            order("a", OrderStatus::placed, kStart.addSeconds(-60))}))
        << "the same ids again are no arrival";
    // Moving columns is neither new nor gone; the start time stays.
    const DateTime bStart = *b.board.startTime("b");
    // b was created at 5 s after kStart. If its start were taken again on entering preparing, it
    // would read 35 s and the comparison below would fail.
    b.wait(30);
    EXPECT_FALSE(b.deliver({order("b", OrderStatus::preparing, bStart), order("c", OrderStatus::placed, bStart)}));
    EXPECT_EQ(b.board.startTime("b")->microsecondsSinceEpoch(), bStart.microsecondsSinceEpoch());
    EXPECT_EQ(b.board.completedCount(), 1) << "a left the board";
    EXPECT_TRUE(b.board.cookSamples().empty()) << "a was seeded: no start time, no sample";
}

TEST(KitchenBoard, LoadingFirstMakesTheWholeFirstListNew) {
    Board b;
    // An empty list uses up the silent seeding, so whatever follows is an arrival. Other tests
    // begin with the same call to get orders that have a start time.
    EXPECT_FALSE(b.deliver({}));
    EXPECT_TRUE(b.deliver({order("a", OrderStatus::placed, kStart), order("b", OrderStatus::ready, kStart)}));
}

TEST(KitchenBoard, StartTimeIsNowWhenFirstSeenCookingElseCreation) {
    Board b;
    b.deliver({});
    const DateTime created = kStart.addSeconds(-300);
    // Neither order was seen before: p is already cooking and starts at now, while r is past
    // cooking and falls back to its creation 300 s earlier.
    b.deliver({order("p", OrderStatus::preparing, created), order("r", OrderStatus::ready, created)});
    EXPECT_EQ(b.board.startTime("p")->microsecondsSinceEpoch(), b.now.microsecondsSinceEpoch());
    EXPECT_EQ(b.board.startTime("r")->microsecondsSinceEpoch(), created.microsecondsSinceEpoch());
}

// A cook time is sampled when it is above 0 s and below 4 h (14,400 s); the cases sit on both
// sides of each limit.
TEST(KitchenBoard, CookSamplesAndCompletedFollowTheRules) {
    struct Case {
        const char *name;
        int64_t cookSeconds;  // from arrival (creation) to leaving
        bool sample;
    } cases[] = {
        {"zero seconds", 0, false},
        {"one second", 1, true},
        {"just under 4 h", 14'399, true},
        {"four hours", 14'400, false},
        {"a day less a second", 86'399, false},
    };
    for (const Case &c : cases) {
        Board b;
        b.deliver({});
        // Created at now and first seen as placed, x starts at its creation, so the wait below is
        // exactly its cook time.
        b.deliver({order("x", OrderStatus::placed, b.now)});
        b.wait(c.cookSeconds);
        b.deliver({});
        EXPECT_EQ(b.board.cookSamples().size(), c.sample ? 1u : 0u) << c.name;
        // Leaving counts even where no sample is taken. The longest case, 86,399 s, stays one
        // second short of the 24-hour age limit, past which it would not count.
        EXPECT_EQ(b.board.completedCount(), 1) << c.name;
    }
}

TEST(KitchenBoard, StaleAndBeforeGateOrdersLeaveUncounted) {
    {
        Board b;
        b.deliver({});
        // The order is 86,390 s old here, and the 10 s wait brings it to exactly 86,400 s, the age
        // at which it drops off although the list still contains it.
        b.deliver({order("x", OrderStatus::placed, b.now.addSeconds(-86'390))});
        b.wait(10);
        b.deliver({order("x", OrderStatus::placed, kStart.addSeconds(-86'390))});
        EXPECT_EQ(b.board.completedCount(), 0) << "aged out at 24 hours: not counted";
    }
    {
        Board b;
        b.deliver({order("x", OrderStatus::placed, b.now)});
        b.wait(60);
        b.deliver({order("x", OrderStatus::placed, kStart)}, kOff);
        EXPECT_EQ(b.board.completedCount(), 0) << "switching the display off counts nothing";
        // The closed gate emptied the board, so x is an unknown id again and chimes, unlike the
        // first list of a new board.
        EXPECT_TRUE(b.deliver({order("x", OrderStatus::placed, kStart)}, kOn)) << "switching it on brings them back";
    }
    {
        Board b;
        b.deliver({order("x", OrderStatus::placed, kStart)});
        b.wait(60);
        b.deliver({order("x", OrderStatus::placed, kStart)}, KitchenGate{true, kStart.addSeconds(1)});
        EXPECT_EQ(b.board.completedCount(), 0) << "created before the gate's since";
    }
}

TEST(KitchenBoard, SamplesKeepTheLatestFiftyAndAverageRoundsHalvesUp) {
    Board b;
    b.deliver({});
    for (int i = 1; i <= 51; ++i) {
        b.deliver({order(QString::number(i), OrderStatus::placed, b.now)});
        // The first order cooks for 1 s and the other fifty for 2 s, which makes the oldest sample
        // recognisable by its value.
        b.wait(i == 1 ? 1 : 2);
        b.deliver({});
    }
    ASSERT_EQ(b.board.cookSamples().size(), 50u);
    EXPECT_EQ(b.board.cookSamples().front(), 2) << "the 51st sample dropped the 1 s one";
    EXPECT_EQ(*b.board.averageCookSeconds(), 2);

    Board half;
    half.deliver({});
    // Samples of 1 s and 2 s average 3 / 2 = 1.5, the half that has to go up to 2.
    for (int64_t secs : {1, 2}) {
        half.deliver({order(QString::number(secs), OrderStatus::placed, half.now)});
        half.wait(secs);
        half.deliver({});
    }
    EXPECT_EQ(*half.board.averageCookSeconds(), 2) << "1.5 rounds away from zero";
    // Without samples there is no average at all, rather than an average of zero.
    EXPECT_FALSE(KitchenBoard().averageCookSeconds());
}

TEST(KitchenBoard, RefreshReseedsWithoutChimeButKeepsFigures) {
    Board b;
    b.deliver({});
    b.deliver({order("a", OrderStatus::placed, b.now)});
    b.wait(20);
    b.deliver({});
    // From here the next list is adopted silently, as on opening, while the one completion and its
    // 20 s sample stay. The list after that chimes again for c.
    b.board.reseed();
    EXPECT_FALSE(b.deliver({order("b", OrderStatus::placed, b.now)}));
    EXPECT_EQ(b.board.completedCount(), 1);
    EXPECT_EQ(b.board.cookSamples().size(), 1u);
    EXPECT_TRUE(b.deliver({order("b", OrderStatus::placed, b.now), order("c", OrderStatus::placed, b.now)}));
}

TEST(KitchenBoard, ColumnsRushFirstThenOldestAndOutForDeliveryInNone) {
    Board b;
    // The rush order is the youngest of the three at 5 s, so only its flag can put it first; the
    // other two follow by age, 100 s before 10 s. Pending and placed share the fresh column.
    b.deliver({order("new-young", OrderStatus::placed, kStart.addSeconds(-10)),
               order("new-old", OrderStatus::pending, kStart.addSeconds(-100)),
               order("new-rush", OrderStatus::placed, kStart.addSeconds(-5), true),
               order("cook", OrderStatus::preparing, kStart), order("ready", OrderStatus::ready, kStart),
               order("away", OrderStatus::outForDelivery, kStart), order("done", OrderStatus::served, kStart)});
    const KitchenColumns &c = b.board.columns();
    ASSERT_EQ(c.fresh.size(), 3u);
    EXPECT_EQ(c.fresh[0].id, "new-rush");
    EXPECT_EQ(c.fresh[1].id, "new-old");
    EXPECT_EQ(c.fresh[2].id, "new-young");
    EXPECT_EQ(c.cooking.size(), 1u);
    EXPECT_EQ(c.ready.size(), 1u);
    EXPECT_EQ(c.board.size(), 6u) << "out for delivery is on the board, served is not";
}

TEST(KitchenBoard, AGateChangeRecomputesButTheSameGateKeepsTheColumns) {
    Board b;
    b.deliver({order("a", OrderStatus::placed, kStart)});
    // Exactly 24 hours on, the order is old enough to be hidden as soon as the columns are
    // computed again.
    b.now = kStart.addSeconds(86'400);
    b.board.setGate(kOn, b.now);
    EXPECT_EQ(b.board.columns().board.size(), 1u) << "the tick does not age the columns";
    // This since lies before the order's creation and does not exclude it. The columns empty
    // because a different gate forces a recompute, which then applies the age limit.
    b.board.setGate(KitchenGate{true, kStart.addSeconds(-1)}, b.now);
    EXPECT_TRUE(b.board.columns().board.empty());
}

TEST(KitchenBoardFigures, HiddenByAgeVoidsPendingItemsAndDurations) {
    const Orders orders{order("old", OrderStatus::placed, kStart.addSeconds(-86'400)),
                        order("fresh", OrderStatus::placed, kStart),
                        order("old-served", OrderStatus::served, kStart.addSeconds(-90'000)),
                        order("before-since", OrderStatus::placed, kStart.addSeconds(-90'000))};
    // Counts old, at exactly 86,400 s, and before-since, at 90,000 s; old-served is just as aged
    // but already finished.
    EXPECT_EQ(hiddenByAge(orders, kOn, kStart), 2);
    // With since at 86,500 s back, before-since is ruled out by the gate instead of by its age,
    // leaving only old.
    EXPECT_EQ(hiddenByAge(orders, KitchenGate{true, kStart.addSeconds(-86'500)}, kStart), 1);
    EXPECT_EQ(hiddenByAge(orders, kOff, kStart), 0);

    WaiterOrder justVoided = order("v1", OrderStatus::cancelled, kStart);
    // The void window is measured from updatedAt and is open at ten seconds: 9,999 ms is inside,
    // 10 s is out.
    justVoided.updatedAt = kStart.addMilliseconds(-9'999);
    WaiterOrder oldVoid = order("v2", OrderStatus::cancelled, kStart);
    oldVoid.updatedAt = kStart.addSeconds(-10);
    WaiterOrder ahead = order("v3", OrderStatus::cancelled, kStart);
    // A change stamped ahead of now has a negative age and still counts as recent.
    ahead.updatedAt = kStart.addSeconds(30);
    WaiterOrder live = order("v4", OrderStatus::placed, kStart);
    const Orders voids = recentVoids({justVoided, oldVoid, ahead, live}, kOn, kStart);
    ASSERT_EQ(voids.size(), 2u);
    EXPECT_EQ(voids[0].id, "v1");
    EXPECT_EQ(voids[1].id, "v3");
    EXPECT_TRUE(recentVoids({justVoided}, kOff, kStart).empty());

    WaiterOrder cooking = order("c", OrderStatus::preparing, kStart);
    cooking.items.resize(2);
    cooking.items[0].quantity = 3;
    cooking.items[1].quantity = 2;
    cooking.items[1].isDone = true;
    WaiterOrder ready = order("r", OrderStatus::ready, kStart);
    ready.items.resize(1);
    ready.items[0].quantity = 7;
    // Only the undone line of the cooking order counts, with its quantity of 3; the done line's 2
    // and the ready order's 7 are left out.
    EXPECT_EQ(pendingItems({cooking, ready}), 3);

    EXPECT_EQ(formatDuration(45), "45s");
    EXPECT_EQ(formatDuration(75), "1m 15s");
    // Minutes do not roll over into hours, and seconds after a minute part take two digits.
    EXPECT_EQ(formatDuration(3600), "60m 00s");
}
