/*
 * Checks that work started for a widget goes on only while that widget lives, and that its errors
 * end up in the log. Each test holds a service answer back behind a Gate, may destroy the widget
 * in between, then opens the gate. The results are checked right after release() without running
 * an event loop, so the waiting coroutine has to resume inside that call.
 */
#include "core/widgets/widget_task.h"

#include "core/utils/log.h"
#include "support/test_support.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using testing_support::Gate;

// A service answer that arrives when the test opens the gate.
QCoro::Task<int> lateAnswer(Gate &gate, int value) {
    // The gate is held by reference and must outlive the coroutine.
    co_await gate.wait();
    co_return value;
}

QCoro::Task<int> lateFailure(Gate &gate) {
    co_await gate.wait();
    throw std::runtime_error("printer offline");
}

TEST(WidgetTaskTest, CoroutineGoesOnOnlyWhileItsWidgetLives) {
    for (const bool closeFirst : {false, true}) {
        auto screen = std::make_unique<QWidget>();
        Gate first, second;
        int steps = 0, shown = 0;
        QWidget *self = screen.get();
        LogCapture log;
        // The raw pointer is captured because the unique_ptr may be reset while the coroutine
        // waits.
        widgets::start(self, QStringLiteral("test"), [self, &first, &second, &steps, &shown]() -> QCoro::Task<> {
            shown = co_await widgets::bound(self, lateAnswer(first, 1));
            ++steps;
            shown += co_await widgets::bound(self, lateAnswer(second, 2));
            ++steps;
        });
        first.release();
        EXPECT_EQ(steps, 1);
        // Destroyed between the two waits: the first answer has been used, the second must never
        // be.
        if (closeFirst) screen.reset();
        second.release();
        EXPECT_EQ(steps, closeFirst ? 1 : 2) << closeFirst;
        // Both answers add up to 1 + 2 = 3; a closed screen keeps the first one, 1.
        EXPECT_EQ(shown, closeFirst ? 1 : 3) << closeFirst;
        EXPECT_TRUE(log.lines().isEmpty()) << closeFirst;  // a closed screen is no error
    }
}

TEST(WidgetTaskTest, ErrorIsLoggedWithTagAndStaysOffTheEventLoop) {
    QWidget screen;
    Gate gate;
    LogCapture log;
    bool after = false;
    widgets::start(&screen, QStringLiteral("Printer"), [&screen, &gate, &after]() -> QCoro::Task<> {
        // The exception leaves through this co_await, so the line after it is not reached.
        co_await widgets::bound(&screen, lateFailure(gate));
        after = true;
    });
    gate.release();
    EXPECT_FALSE(after);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[Printer] printer offline")});
}

TEST(WidgetTaskTest, WhenDoneHandsTheValueOnlyToALiveWidget) {
    for (const bool closeFirst : {false, true}) {
        auto screen = std::make_unique<QWidget>();
        Gate gate;
        int received = 0;
        // The callback form of the same rule: on a closed screen it is not called and `received`
        // stays 0.
        widgets::whenDone(screen.get(), QStringLiteral("test"), lateAnswer(gate, 5),
                          [&received](int v) { received = v; });
        if (closeFirst) screen.reset();
        gate.release();
        EXPECT_EQ(received, closeFirst ? 0 : 5) << closeFirst;
    }
}

}  // namespace
