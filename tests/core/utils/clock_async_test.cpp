/*
 * Checks the manual clock and the coroutine helpers that wait on it, along with the format of new
 * ids. Most tests start a coroutine that stops at a Gate, then move the clock or release the gate
 * and look at the result at once, with no event loop in between. ScopedManualClock replaces the
 * clock while it is in scope, so it comes before the code that sets timers or reads the time.
 */
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

TEST(ManualClockTest, RunsDueCallbacksInTimeOrderIncludingNestedOnes) {
    ScopedManualClock clock(0);
    std::vector<int> order;
    clock->schedule(300, [&] { order.push_back(3); });
    clock->schedule(100, [&] {
        order.push_back(1);
        clock->schedule(50, [&] { order.push_back(2); });   // due at 150, inside the step
        clock->schedule(500, [&] { order.push_back(9); });  // due at 600, outside it
    });
    // Due at 200, inside the step, so a cancel that failed would put -1 into the order.
    const auto cancelled = clock->schedule(200, [&] { order.push_back(-1); });
    clock->cancel(cancelled);
    clock->advance(400);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Timers are set in milliseconds while the clock reads in microseconds, so 400 becomes
    // 400,000. The one timer left is the nested one due at 600.
    EXPECT_EQ(clock->nowMicros(), 400'000);
    EXPECT_EQ(clock->pendingTimers(), 1u);
}

using testing_support::Gate;

// Gate and flag are references, so both must outlive the work, even when its caller has stopped
// waiting.
QCoro::Task<int> work(Gate &gate, int value, bool &finished) {
    co_await gate.wait();
    finished = true;
    co_return value;
}

QCoro::Task<int> failingWork(Gate &gate) {
    co_await gate.wait();
    throw std::runtime_error("boom");
}

TEST(WithTimeoutTest, ReturnsTheValueWhenTheWorkEndsInTime) {
    ScopedManualClock clock(0);
    Gate gate;
    bool finished = false;
    // The outer optional tells whether the wait has ended, the inner one whether it ended with a
    // value. A time-out leaves the outer set and the inner empty.
    std::optional<std::optional<int>> outcome;
    auto body = [&]() -> QCoro::Task<> { outcome = co_await async::withTimeout(work(gate, 7, finished), 3000); };
    // A QCoro task runs at once up to its first wait, so the time-out is already counting when the
    // clock moves.
    QCoro::Task<> running = body();
    clock->advance(2999);
    EXPECT_FALSE(outcome.has_value());
    gate.release();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(**outcome, 7);
    EXPECT_EQ(clock->pendingTimers(), 0u);  // the time-out timer is gone
}

TEST(WithTimeoutTest, TimeOutStopsTheWaitButNotTheWork) {
    ScopedManualClock clock(0);
    Gate gate;
    bool finished = false;
    std::optional<std::optional<int>> outcome;
    auto body = [&]() -> QCoro::Task<> { outcome = co_await async::withTimeout(work(gate, 7, finished), 3000); };
    QCoro::Task<> running = body();
    // Exactly 3000 already counts as timed out, while 2999 in the test above did not.
    clock->advance(3000);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->has_value());
    EXPECT_FALSE(finished);
    gate.release();  // the work goes on and completes later
    EXPECT_TRUE(finished);
}

TEST(WithTimeoutTest, AnErrorBeforeTheTimeOutReachesTheCaller) {
    ScopedManualClock clock(0);
    Gate gate;
    bool threw = false;
    auto body = [&]() -> QCoro::Task<> {
        try {
            co_await async::withTimeout(failingWork(gate), 1000);
        } catch (const std::runtime_error &) {
            threw = true;
        }
    };
    QCoro::Task<> running = body();
    gate.release();
    EXPECT_TRUE(threw);
}

TEST(WithTimeoutTest, AnErrorAfterTheTimeOutIsOnlyLogged) {
    ScopedManualClock clock(0);
    LogCapture log;
    Gate gate;
    bool timedOut = false;
    auto body = [&]() -> QCoro::Task<> {
        timedOut = !(co_await async::withTimeout(failingWork(gate), 1000)).has_value();
    };
    QCoro::Task<> running = body();
    clock->advance(1000);
    // The work fails when its caller has long moved on, so the error can no longer be thrown to
    // anyone and goes to the log.
    gate.release();
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(log.contains(QStringLiteral("boom")));
}

TEST(WithTimeoutTest, AlreadyFinishedWorkAndDelay) {
    ScopedManualClock clock(0);
    Gate gate;
    // With the gate open beforehand the work ends without waiting, and its value is there before
    // the clock has moved at all.
    gate.open = true;
    bool finished = false;
    std::optional<int> got;
    bool afterDelay = false;
    auto body = [&]() -> QCoro::Task<> {
        got = co_await async::withTimeout(work(gate, 3, finished), 10);
        co_await async::delay(250);
        afterDelay = true;
    };
    QCoro::Task<> running = body();
    EXPECT_EQ(got, 3);
    clock->advance(249);
    EXPECT_FALSE(afterDelay);
    clock->advance(1);
    EXPECT_TRUE(afterDelay);
}

TEST(WithTimeoutTest, WorkThatFailsAtOnceRethrowsItsError) {
    ScopedManualClock clock(0);
    QStringList caught;
    auto body = [&]() -> QCoro::Task<> {
        try {
            auto bounded = async::withTimeout(
                []() -> QCoro::Task<void> {
                    throw std::runtime_error("void work");
                    // Never reached, but it makes the lambda a coroutine. The error is then kept
                    // in the task and thrown at the co_await, not at the call.
                    co_return;
                }(),
                1000);
            co_await bounded;
        } catch (const std::runtime_error &e) {
            caught << QString::fromUtf8(e.what());
        }
        try {
            auto bounded = async::withTimeout(
                []() -> QCoro::Task<int> {
                    throw std::runtime_error("int work");
                    co_return 1;
                }(),
                1000);
            co_await bounded;
        } catch (const std::runtime_error &e) {
            caught << QString::fromUtf8(e.what());
        }
    };
    QCoro::Task<> running = body();
    EXPECT_EQ(caught, QStringList({"void work", "int work"}));
    // Work that failed at once must not leave a time-out timer behind.
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

QCoro::Task<> voidWork(Gate &gate, bool fails) {
    co_await gate.wait();
    if (fails) throw std::runtime_error("not stored");
}

// `after` runs once the work has ended, not before, and a failure reaches the caller only after it.
TEST(ThenAlwaysTest, RunsAfterTheWorkEndsWhetherItSucceedsOrFails) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing work" : "work that succeeds");
        Gate gate;
        QStringList steps;
        auto body = [&]() -> QCoro::Task<> {
            try {
                auto work = async::thenAlways(voidWork(gate, fails), [&] { steps << QStringLiteral("after"); });
                co_await std::move(work);
                steps << QStringLiteral("done");
            } catch (const std::runtime_error &e) {
                steps << QString::fromUtf8(e.what());
            }
        };
        QCoro::Task<> running = body();
        // The body is held at the gate, so neither the work nor the step after it has run.
        EXPECT_TRUE(steps.isEmpty());
        gate.release();
        // The order matters: the step comes first in both rounds, and only then does the caller go
        // on or catch the error.
        EXPECT_EQ(steps, QStringList({QStringLiteral("after"), fails ? QStringLiteral("not stored") : QStringLiteral("done")}));
    }
}

TEST(IdsTest, UuidAndPrefixedIds) {
    const QString id = ids::newUuid();
    // The fixed 4 marks a random UUID, and the group after it must begin with 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_NE(ids::newUuid(), id);
    // The clock holds microseconds and the id uses milliseconds, so the last three digits, 456,
    // are dropped.
    ScopedManualClock clock(1718000000123456);
    EXPECT_EQ(ids::prefixed(QStringLiteral("staff")), QStringLiteral("staff-1718000000123"));
}

}  // namespace
