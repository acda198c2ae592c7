// The engine's lock: one holder at a time (who may take it again), given in the order asked.
#include "cloud/engine/turn_lock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

using cloud::engine::TurnLock;

namespace {

TEST(TurnLock, IsGivenInTheOrderItWasAskedFor) {
    TurnLock lock;
    lock.lock();
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    constexpr int kThreads = 8;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            lock.lock();
            {
                std::lock_guard hold(orderMutex);
                order.push_back(i);
            }
            lock.unlock();
        });
        // The next one asks only once this one waits.
        if (!testing_support::waitUntil([&] { return lock.waiting() == size_t(i + 1); }, 10'000, 1)) {
            ADD_FAILURE() << "thread " << i << " never came to wait";
            break;
        }
    }
    lock.unlock();
    for (auto &t : threads) t.join();
    std::vector<int> asked(kThreads);
    for (int i = 0; i < kThreads; ++i) asked[size_t(i)] = i;
    EXPECT_EQ(order, asked);
}

TEST(TurnLock, HoldsOneThreadAtATimeWhichMayTakeItAgain) {
    TurnLock lock;
    long long count = 0;  // plain: only the holder touches it
    std::vector<std::thread> threads;
    constexpr int kThreads = 8;
    constexpr int kRounds = 5000;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                std::lock_guard outer(lock);
                std::lock_guard inner(lock);  // again, as a call inside a call does
                ++count;
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(count, kThreads * kRounds);
    EXPECT_EQ(lock.waiting(), 0u);
}

}  // namespace
