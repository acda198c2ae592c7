// A stream that failed listens again after its back-off, made afresh each time.
#include "core/state/retrying_stream.h"

#include "core/utils/clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(RetryingStream, AnErrorIsPassedOnAndTheStreamIsMadeAgainAfterItsDelay) {
    ScopedManualClock clock;
    int made = 0;
    QStringList seen;
    // Fails on the first two calls and yields the call's number on the third, so the "3" seen
    // later proves that a third stream was made.
    auto failing = [&]() -> state::Stream<int> {
        ++made;
        if (made <= 2) return state::Stream<int>::error(std::make_exception_ptr(std::runtime_error("unauthenticated")));
        return state::Stream<int>::value(made);
    };
    LogCapture log;
    auto subscription = state::retryingStream<int>(QStringLiteral("Zones"), failing)
                            .listen([&](const int &v) { seen << QString::number(v); },
                                    [&](std::exception_ptr) { seen << QStringLiteral("error"); });
    EXPECT_EQ(seen, QStringList({"error"}));
    EXPECT_TRUE(log.contains("[Zones] subscribing again in 2 s"));
    // One millisecond short of the 2 s pause nothing may happen; the next millisecond completes
    // it.
    clock->advance(1'999);
    EXPECT_EQ(made, 1);
    clock->advance(1);
    EXPECT_EQ(seen, QStringList({"error", "error"}));
    EXPECT_TRUE(log.contains("[Zones] subscribing again in 4 s")) << "the second error in a row waits longer";
    clock->advance(4'000);
    EXPECT_EQ(seen, QStringList({"error", "error", "3"}));

    // Once cancelled, nothing is made again.
    subscription.cancel();
    clock->advance(60'000);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(state::retryDelayMs(1), 2'000);
    // Doubling from 2 s would give 32 s for the fifth error in a row, but the delay stops at 30 s.
    // A count of 40 shows that it stays there instead of overflowing.
    EXPECT_EQ(state::retryDelayMs(5), 30'000);
    EXPECT_EQ(state::retryDelayMs(40), 30'000);
}

}  // namespace
