/*
 * Tests the rules of opening, counting and closing a shift at the level of the cash session
 * service, with two tills sharing one in-process cloud. use() chooses which till the next call
 * speaks for, start() leaves a call pending, and run() takes one to its end. Time moves by
 * advance(), which lets the tests stop just before and just after a timeout. A shift and its
 * counter's lock are separate documents, and much of what is checked is that they agree.
 */
#include "cash_world.h"

using namespace cash_testing;

namespace {

class ShiftTest : public CashWorld {};

// Both openings are started before settle() lets either finish, so they really overlap. Which till
// wins is left open. The test asks only that exactly one does and that the loser leaves no session
// behind.
TEST_F(ShiftTest, TwoTillsRacingToOpenOneCounterGetOneShiftAndOneLock) {
    use(first);
    auto a = start(cashSessions().openSession(shift("s-a", "2"), true));
    use(second);
    auto b = start(cashSessions().openSession(shift("s-b", "2"), true));
    settle();
    ASSERT_TRUE(a->has_value() && b->has_value());
    EXPECT_NE(bool(**a), bool(**b));
    const QString winner = **a ? "s-a" : "s-b";
    const QString loser = **a ? "s-b" : "s-a";
    EXPECT_TRUE(stored(kSessions + winner));
    EXPECT_FALSE(stored(kSessions + loser)) << "session and lock land together or not at all";
    EXPECT_EQ(stored(kLocks + "counter_2")->value("sessionId"), QVariant(winner));
    EXPECT_EQ(stored(kLocks + "counter_2")->value("status"), QVariant("open"));
    EXPECT_EQ(stored(kSessions + winner)->value("appVersion"), QVariant("2.5.38"));
}

TEST_F(ShiftTest, WhichOpenShiftsBlockAnOpening) {
    ASSERT_TRUE(run(cashSessions().openSession(shift("c2", "2"), true)));
    EXPECT_TRUE(run(cashSessions().openSession(shift("c3", "3"), true))) << "another counter is free";
    EXPECT_FALSE(run(cashSessions().openSession(shift("c2-again", "2"), true)));
    // The false says there is a single counter. The shifts of counters 2 and 3 then block an
    // opening on counter 1, which they would not do with several counters.
    EXPECT_FALSE(run(cashSessions().openSession(shift("single", "1"), false))) << "one counter: any open shift";
    // Text in place of the float makes this shift unreadable, and it names no counter. It is still
    // counted as open and held against counter 1, and so is the blank counter id in the next
    // opening.
    put(kSessions + "broken", {{"status", "open"}, {"openingFloat", "lots"}});
    EXPECT_FALSE(run(cashSessions().openSession(shift("c1", " "), true))) << "an unreadable shift holds counter 1";
    EXPECT_TRUE(log.contains("[CashSession] unparsable open session broken: "));
    EXPECT_EQ(run(cashSessions().openCounters()), QStringList({"1", "2", "3"}));
    // Without a cloud to ask, the answer says it did not check.
    signedIn = false;
    EXPECT_EQ(run(cashSessions().openCountersChecked()), std::nullopt);
    EXPECT_FALSE(run(cashSessions().legacyBuildShifts()).checked);
}

// An opening made offline is not a promise. It is decided against the cloud when the till returns,
// and by then the other till holds the lock.
TEST_F(ShiftTest, AnOpenQueuedOfflineLandsOnlyWhenNoOtherTillTookTheCounter) {
    // One finished shift comes first, so the lock exists and is closed before the link goes down.
    const CashSession earlier = shift("earlier");
    ASSERT_TRUE(run(cashSessions().openSession(earlier, false)));
    ASSERT_TRUE(run(cashSessions().closeSession(closing(earlier))));

    first.link->setOnline(false);
    auto offline = start(cashSessions().openSession(shift("offline"), false));
    settle();
    EXPECT_FALSE(offline->has_value()) << "queued until the till is back";
    use(second);
    ASSERT_TRUE(run(cashSessions().openSession(shift("online"), false)));
    first.link->setOnline(true);
    advance(1000);
    ASSERT_TRUE(offline->has_value());
    // The call has ended by now, but with a failure: the first star reaches the optional and the
    // second the result.
    EXPECT_FALSE(**offline);
    EXPECT_FALSE(stored(kSessions + "offline"));
    EXPECT_EQ(stored(kLocks + "current")->value("sessionId"), QVariant("online"));
}

TEST_F(ShiftTest, TwoTillsRacingToCloseOneShiftCloseItOnce) {
    const CashSession open = shift("s1");
    ASSERT_TRUE(run(cashSessions().openSession(open, false)));
    use(first);
    // The floats 300 and 999 show whose closing was stored: the value in the document must match
    // the till that was told it succeeded.
    auto a = start(cashSessions().closeSession(closing(open, 300)));
    use(second);
    auto b = start(cashSessions().closeSession(closing(open, 999)));
    settle();
    ASSERT_TRUE(a->has_value() && b->has_value());
    EXPECT_NE(bool(**a), bool(**b));
    EXPECT_EQ(stored(kSessions + "s1")->value("closingFloat").toDouble(), **a ? 300 : 999);
    EXPECT_EQ(stored(kLocks + "current")->value("status"), QVariant("closed"));
    // The whole document is compared, so a refused closing may not touch any field.
    const QVariantMap before = *stored(kSessions + "s1");
    EXPECT_FALSE(run(cashSessions().closeSession(closing(open, 1))));
    EXPECT_EQ(*stored(kSessions + "s1"), before) << "a second close writes nothing";
}

// Closing a shift closes the lock only if the lock names that shift. Here counter 2's lock belongs
// to "other", so the shift closes and the lock stays open.
TEST_F(ShiftTest, AClosedShiftOnlyClosesTheLockItOwns) {
    put(kSessions + "s1", shift("s1", "2").toMap());
    put(kLocks + "counter_2", {{"sessionId", "other"}, {"status", "open"}});
    EXPECT_TRUE(run(cashSessions().closeSession(closing(shift("s1", "2")))));
    EXPECT_EQ(stored(kSessions + "s1")->value("status"), QVariant("closed"));
    EXPECT_EQ(stored(kLocks + "counter_2")->value("sessionId"), QVariant("other"));
    EXPECT_EQ(stored(kLocks + "counter_2")->value("status"), QVariant("open"));

    put(kSessions + "s3", shift("s3", "3").toMap());
    EXPECT_TRUE(run(cashSessions().closeSession(closing(shift("s3", "3")))));
    EXPECT_EQ(stored(kLocks + "counter_3")->value("status"), QVariant("closed")) << "a missing lock is written closed";
    // Counter 2's lock is open although no open shift is stored for it, so it is reported as
    // stuck. The argument is the number of counters to look at: with 1, counter 2 is out of range.
    EXPECT_EQ(run(cashSessions().stuckCounterLocks(3)), QStringList({"2"}));
    EXPECT_TRUE(run(cashSessions().stuckCounterLocks(1)).isEmpty());
}

// The count freezes the shift. A second count and any further movement are refused until
// clearCountedCash() lifts it, and then the count of 650, refused before, is accepted.
TEST_F(ShiftTest, CashMovesAndTheBlindCount) {
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    CashMovement in{200, "float top-up", DateTime::now()};
    EXPECT_TRUE(run(cashSessions().recordMovement("s1", true, in)));
    EXPECT_EQ(stored(kSessions + "s1")->value("paidIn").toList().size(), 1);

    EXPECT_TRUE(run(cashSessions().recordCountedCash("s1", 700, 0)));
    EXPECT_EQ(stored(kSessions + "s1")->value("countedCash").toDouble(), 700);
    EXPECT_FALSE(run(cashSessions().recordCountedCash("s1", 650, 0))) << "counted once";
    EXPECT_FALSE(run(cashSessions().recordMovement("s1", false, in))) << "no cash moves after the count";
    EXPECT_TRUE(run(cashSessions().clearCountedCash("s1")));
    EXPECT_TRUE(stored(kSessions + "s1")->value("countedAt").isNull());
    EXPECT_TRUE(run(cashSessions().recordCountedCash("s1", 650, 0)));
}

TEST_F(ShiftTest, OfflineACashMoveAndACountAreQueuedAfterSixSeconds) {
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    first.link->setLatencyMs(60'000);  // the answers do not come back
    auto moved = start(cashSessions().recordMovement("s1", true, CashMovement{50, "change", DateTime::now()}));
    // The read is answered after 60,000 ms, and only then does the six-second wait for the write
    // begin. The call is still pending at 65,999 and done at 66,000.
    advance(60'000);
    advance(5'999);
    EXPECT_FALSE(moved->has_value());
    advance(1);
    ASSERT_TRUE(moved->has_value());
    EXPECT_TRUE(**moved);
    EXPECT_TRUE(log.contains("[CashSession] movement queued offline"));

    auto counted = start(cashSessions().recordCountedCash("s1", 550, 0));
    advance(60'000);  // the read
    advance(5'999);
    EXPECT_FALSE(counted->has_value()) << "the count waits for its write";
    advance(1);
    ASSERT_TRUE(counted->has_value());
    EXPECT_TRUE(**counted) << "an unanswered count is queued and counts as locked";
}

// A refusal is an answer, unlike silence. The count is therefore reported as failed instead of
// being queued and taken as done.
TEST_F(ShiftTest, ACountThatCannotBeStoredIsNotTakenAsLocked) {
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    engine->setAccessRule(
        [](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
            // Reads stay allowed, so the call gets past loading the shift and fails at the write
            // itself.
            if (r.access != cloud::engine::Access::Get && r.access != cloud::engine::Access::List)
                return cloud::Error(cloud::ErrorCode::PermissionDenied, "refused");
            return std::nullopt;
        });
    EXPECT_FALSE(run(cashSessions().recordCountedCash("s1", 700, 0)));
    EXPECT_TRUE(log.contains("[CashSession] countedCash push failed: permission-denied"));
}

TEST_F(ShiftTest, TheLiveOpenShiftOfThisCounter) {
    // Keeps each emission, but the checks look only at the last one, since the number of emissions
    // is not part of the rule.
    std::vector<std::optional<CashSession>> seen;
    auto sub = cashSessions().streamCurrentOpenSession("2", true).listen(
        [&](const std::optional<CashSession> &s) { seen.push_back(s); });
    settle();
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.back());
    ASSERT_TRUE(run(cashSessions().openSession(shift("c3", "3"), true)));
    EXPECT_FALSE(seen.back()) << "another counter's shift";
    ASSERT_TRUE(run(cashSessions().openSession(shift("c2", "2"), true)));
    ASSERT_TRUE(seen.back());
    EXPECT_EQ(seen.back()->sessionId, "c2");
}

}  // namespace

namespace {

// A device still billing as one counter while counters 2 and 1 both have a shift open (counters
// were just turned on elsewhere) takes counter 1's, whichever the store lists first.
TEST_F(ShiftTest, OneCounterModeTakesTheLowestCountersShiftWhenSeveralAreOpen) {
    // The ids are chosen so that counter 2's shift comes first both by name and by time of
    // opening. Taking the first one found would give the wrong shift.
    ASSERT_TRUE(run(cashSessions().openSession(shift("a-counter2", "2"), true)));
    ASSERT_TRUE(run(cashSessions().openSession(shift("b-counter1", "1"), true)));
    std::vector<std::optional<CashSession>> seen;
    auto sub = cashSessions().streamCurrentOpenSession("1", false).listen([&](const std::optional<CashSession> &s) {
        seen.push_back(s);
    });
    settle();
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(seen.back());
    EXPECT_EQ(seen.back()->sessionId, "b-counter1");
}

}  // namespace
