/*
 * Checks how providers backed by a task or a stream present their progress as AsyncValue states. A
 * test usually listens to a provider, then moves a manual clock or pushes into a StreamEmitter,
 * and compares what the listener heard with what the container returns on a read. Results of tasks
 * and stream events reach listeners during advance() or add(), while rebuilds after a change or an
 * invalidation wait for drainEvents(). A plain listen() does not report the state found at
 * subscription, so the first loading state is read from the container. The last test covers
 * waiting for the next value within a time bound.
 */
#include "core/utils/async.h"
#include "core/state/next_value.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace state;
using testing_support::drainEvents;

namespace {

// What a listener saw, one letter per value: L(oading), D<data>, E<error>.
template <typename T>
struct Trace {
    QStringList seen;
    // The returned listener captures this, so the Trace must stay in place and outlive the
    // subscription; the tests declare it before sub for that reason. T has to be something
    // QString::arg accepts.
    Listener<AsyncValue<T>> listener() {
        return [this](const AsyncValue<T> *, const AsyncValue<T> &next) {
            seen << next.when([](const T &v) { return QStringLiteral("D%1").arg(v); },
                              [](std::exception_ptr e) { return QStringLiteral("E%1").arg(utils::errorText(e)); },
                              [] { return QStringLiteral("L"); });
        };
    }
};

// The failure is thrown after the delay, so an error arrives at the same clock time as a result
// would. The parameters are taken by value, which keeps them in the coroutine frame across the
// suspension.
QCoro::Task<int> countCovers(int covers, int delayMs, bool fail) {
    co_await async::delay(delayMs);
    if (fail) throw std::runtime_error("offline");
    co_return covers;
}

TEST(FutureProviderTest, GoesFromLoadingToDataOrErrorWhenTheTaskEnds) {
    struct Case {
        bool fail;
        QStringList expected;
    };
    for (const Case &c : {Case{false, {"D12"}}, Case{true, {"Eoffline"}}}) {
        // Each case gets its own clock and container, so the second one starts again from loading
        // at time zero.
        ScopedManualClock clock;
        ProviderContainer container;
        FutureProvider<int> covers("covers", [&](Ref &) { return countCovers(12, 500, c.fail); });
        Trace<int> trace;
        auto sub = container.listen(covers, trace.listener());
        EXPECT_TRUE(container.read(covers).isLoading());
        // The task ends at 500 ms: at 499 the listener has heard nothing, and the one millisecond
        // after it delivers the result inside advance(), with no flush needed.
        clock->advance(499);
        EXPECT_TRUE(trace.seen.isEmpty());
        clock->advance(1);
        EXPECT_EQ(trace.seen, c.expected);
        EXPECT_EQ(container.read(covers).hasError(), c.fail);
    }
}

TEST(FutureProviderTest, ARebuildDropsTheResultOfTheBuildBefore) {
    ScopedManualClock clock;
    ProviderContainer container;
    StateProvider<int> day("day", [](Ref &) { return 1; });
    // The body uses ref again after the suspension, so the Ref must live as long as the task and
    // not just for the call that starts it.
    FutureProvider<int> billsOfDay("billsOfDay", [&](Ref &ref) -> QCoro::Task<int> {
        const int d = ref.watch(day);
        co_await async::delay(d == 1 ? 1000 : 100);  // the first day's query is the slow one
        co_return d * 10 + ref.read(day);
    });
    Trace<int> trace;
    auto sub = container.listen(billsOfDay, trace.listener());
    clock->advance(10);
    container.notifier(day).setState(2);
    // The flush starts the second build at 10 ms, so its task ends at 110 ms, while the task of
    // the first build is not due before 1000 ms. Both moments lie inside the advance(2000) that
    // follows.
    drainEvents();
    clock->advance(2000);
    // The "L" comes from the rebuild: it is reported although the state was loading before as
    // well. D22 is 2 * 10 + 2 from the second build, and nothing follows it when the slow first
    // task reaches its end.
    EXPECT_EQ(trace.seen, (QStringList{"L", "D22"}));
    EXPECT_EQ(container.read(billsOfDay).value(), 22);
}

TEST(FutureProviderTest, AFamilyMemberKeepsItsArgumentWhileItsTaskRuns) {
    ScopedManualClock clock;
    ProviderContainer container;
    auto billsOfDay = FutureProvider<QString>::family<QDate>(
        "billsOfDay",
        [](Ref &, const QDate &day) -> QCoro::Task<QString> {
            // day is a reference that is used again after this suspension, so the family member
            // has to keep its own copy of the argument while the task runs; the QDate passed in by
            // the caller is a temporary.
            co_await async::delay(100);
            co_return day.toString(Qt::ISODate);
        },
        Lifetime::autoDispose);
    Trace<QString> trace;
    auto sub = container.listen(billsOfDay(QDate(2026, 12, 17)), trace.listener());
    container.read(billsOfDay(QDate(2026, 12, 18)));  // read once: disposed before it ends
    drainEvents();
    // This makes a new handle, which finds the same member because members are told apart by their
    // argument.
    EXPECT_FALSE(container.exists(billsOfDay(QDate(2026, 12, 18))));
    clock->advance(100);
    EXPECT_EQ(trace.seen, (QStringList{"D2026-12-17"}));
}

TEST(FutureProviderTest, ATaskThatOutlivesItsContainerEndsQuietly) {
    ScopedManualClock clock;
    // Declared outside the block because the task writes to it after the container is gone.
    bool finished = false;
    {
        ProviderContainer container;
        FutureProvider<int> slow("slow", [&](Ref &ref) -> QCoro::Task<int> {
            // When the task resumes here, both the container and the provider variable have been
            // destroyed. The closure, through which finished is reached, and the Ref must
            // therefore be kept alive for the task itself.
            co_await async::delay(100);
            finished = true;
            EXPECT_FALSE(ref.mounted());
            co_return 1;
        });
        container.read(slow);
    }
    clock->advance(100);
    EXPECT_TRUE(finished);
}

TEST(StreamProviderTest, FollowsTheStreamAndEndsItsSubscriptionWithTheBuild) {
    ProviderContainer container;
    StreamEmitter<int> orders;
    StreamProvider<int> activeOrders("activeOrders", [&](Ref &) { return orders.stream(); });
    Trace<int> trace;
    auto sub = container.listen(activeOrders, trace.listener());
    EXPECT_TRUE(container.read(activeOrders).isLoading());
    orders.add(3);
    orders.addError(std::make_exception_ptr(std::runtime_error("permission denied")));
    orders.add(4);
    // There is no flush before this check: each event reaches the listener during the add call. An
    // error does not end the subscription, so 4 still arrives after it.
    EXPECT_EQ(trace.seen, (QStringList{"D3", "Epermission denied", "D4"}));
    EXPECT_EQ(orders.subscriberCount(), 1u);

    container.invalidate(activeOrders);  // a new root: subscribe again
    // Invalidation ends the old subscription at once, but the new one is made by the rebuild at
    // the flush. Between the two the emitter has no subscriber.
    EXPECT_EQ(orders.subscriberCount(), 0u);
    drainEvents();
    EXPECT_EQ(orders.subscriberCount(), 1u);
    EXPECT_EQ(trace.seen.last(), "L");
    orders.add(5);
    EXPECT_EQ(trace.seen.last(), "D5");

    sub.close();
    // Nobody listens any more, so this only ends the build and its subscription.
    container.invalidate(activeOrders);
    EXPECT_EQ(orders.subscriberCount(), 0u);
}

TEST(StreamProviderTest, AReloadOrAnErrorKeepsTheLastDataReadable) {
    ProviderContainer container;
    StreamEmitter<int> orders;
    StreamProvider<int> activeOrders("activeOrders", [&](Ref &) { return orders.stream(); });
    // The listener does nothing; it is there so that the invalidation below is followed by a
    // rebuild at the flush instead of at the next read.
    auto sub = container.listen(activeOrders, Listener<AsyncValue<int>>([](const AsyncValue<int> *, const AsyncValue<int> &) {}));
    EXPECT_EQ(container.read(activeOrders).latestOrNull(), nullptr) << "nothing before the first value";
    orders.add(3);
    orders.addError(std::make_exception_ptr(std::runtime_error("permission denied")));
    const AsyncValue<int> &failed = container.read(activeOrders);
    ASSERT_TRUE(failed.hasError());
    // valueOrNull() answers for the current state, latestOrNull() for the last data carried along
    // with it. After 3 and then an error, the first is null and the second still points to 3.
    EXPECT_EQ(failed.valueOrNull(), nullptr) << "the state itself is the error";
    ASSERT_NE(failed.latestOrNull(), nullptr);
    EXPECT_EQ(*failed.latestOrNull(), 3);

    container.invalidate(activeOrders);
    drainEvents();
    const AsyncValue<int> &reloading = container.read(activeOrders);
    ASSERT_TRUE(reloading.isLoading());
    ASSERT_NE(reloading.latestOrNull(), nullptr) << "kept across the resubscription";
    EXPECT_EQ(*reloading.latestOrNull(), 3);
    EXPECT_EQ(reloading, AsyncValue<int>::loading()) << "equality looks at the state only";
    orders.add(4);
    EXPECT_EQ(*container.read(activeOrders).latestOrNull(), 4);
}

TEST(StreamProviderTest, ADependentSeesDataOnlyWhileTheStreamHasData) {
    ProviderContainer container;
    StreamEmitter<QString> deviceIds;
    StreamProvider<QString> kotPrinterDeviceIdStream("kotPrinterDeviceIdStream",
                                                     [&](Ref &) { return deviceIds.stream(); });
    // valueOr() gives the fallback for loading and for an error alike, so this provider returns to
    // "from-settings" when the stream fails and does not hold on to the last data.
    Provider<QString> kotPrinterDeviceId("kotPrinterDeviceId", [&](Ref &ref) {
        return ref.watch(kotPrinterDeviceIdStream).valueOr(QStringLiteral("from-settings"));
    });
    QStringList seen;
    // The final true delivers the current value during listen(), which is where the first
    // "from-settings" comes from, before the stream has sent anything.
    auto sub = container.listen(kotPrinterDeviceId,
                                Listener<QString>([&](const QString *, const QString &next) { seen << next; }), true);
    deviceIds.add("");
    // Without this flush the data and the error would fall into one rebuild, which would end at
    // the fallback again, and the middle entry would not appear.
    drainEvents();
    deviceIds.addError(std::make_exception_ptr(std::runtime_error("x")));
    drainEvents();
    EXPECT_EQ(seen, (QStringList{"from-settings", "", "from-settings"}));
}

TEST(StreamEmitterTest, ASubscriberMayCancelWhileBeingCalled) {
    StreamEmitter<int> emitter;
    QStringList calls;
    // Declared before it is assigned because the callback refers to it.
    Subscription first;
    first = emitter.stream().listen([&](const int &v) {
        calls << QStringLiteral("first%1").arg(v);
        // This cancels the subscription whose callback is still running. The emitter has to let
        // the call finish and then go on to the second subscriber, which hears 1 in the same
        // round.
        first.cancel();
    });
    Subscription second = emitter.stream().listen([&](const int &v) { calls << QStringLiteral("second%1").arg(v); });
    emitter.add(1);
    emitter.add(2);
    EXPECT_EQ(calls, (QStringList{"first1", "second1", "second2"}));
}

}  // namespace

namespace {

TEST(FutureProviderTest, ListenersHearOfARebuildOnceItEndsAndMayReadWhatDependsOnIt) {
    ScopedManualClock clock;
    ProviderContainer container;
    StateProvider<int> day("day", [](Ref &) { return 1; });
    FutureProvider<int> total("total", [&](Ref &ref) -> QCoro::Task<int> {
        const int d = ref.watch(day);
        // For day 1 the coroutine does not suspend, so its result is there before the build
        // returns and no loading state is reported. For day 2 it waits 100 ms, and loading becomes
        // visible.
        if (d > 1) co_await async::delay(100);
        co_return d * 100;
    });
    Provider<QString> totalText("totalText", [&](Ref &ref) {
        return ref.watch(total).when([](const int &v) { return QString::number(v); },
                                     [](std::exception_ptr) { return QStringLiteral("error"); },
                                     [] { return QStringLiteral("…"); });
    });
    QStringList seen;
    // The listener reads a provider that depends on the one reporting the change. That read must
    // rebuild totalText from the new state at once, not return the text of the state before.
    auto sub = container.listen(
        total, Listener<AsyncValue<int>>([&](const auto *, const auto &) { seen << container.read(totalText); }));
    container.invalidate(total);  // rebuilt at the flush; its task ends inside the build
    drainEvents();
    container.notifier(day).setState(2);
    drainEvents();
    clock->advance(100);
    // "100" comes from the invalidation, reported although the data is equal to the old. "…" is
    // the loading state after day became 2, and "200" is 2 * 100 once the delay has passed.
    EXPECT_EQ(seen, (QStringList{"100", "…", "200"}));
}

}  // namespace

TEST(StreamProviderTest, ARetryAfterAnErrorKeepsTheErrorUntilDataArrives) {
    ProviderContainer container;
    StreamEmitter<int> orders;
    StreamProvider<int> activeOrders("activeOrders", [&](Ref &) { return orders.stream(); });
    auto sub = container.listen(activeOrders, Listener<AsyncValue<int>>([](const AsyncValue<int> *, const AsyncValue<int> &) {}));
    EXPECT_EQ(container.read(activeOrders).latestError(), nullptr) << "first load: no error";
    orders.addError(std::make_exception_ptr(std::runtime_error("unavailable")));
    // Two rounds, because they start from different states: the first goes from the error to
    // loading, the second from a loading state that merely carries the error. It has to be passed
    // on in both.
    for (int retry = 0; retry < 2; ++retry) {
        container.invalidate(activeOrders);
        drainEvents();
        const AsyncValue<int> &retrying = container.read(activeOrders);
        ASSERT_TRUE(retrying.isLoading());
        EXPECT_EQ(utils::errorText(retrying.latestError()), QStringLiteral("unavailable")) << "retry " << retry;
    }
    orders.add(1);
    EXPECT_EQ(container.read(activeOrders).latestError(), nullptr);
    container.invalidate(activeOrders);
    drainEvents();
    EXPECT_EQ(container.read(activeOrders).latestError(), nullptr) << "a rebuild from data carries no error";
}

TEST(NextValueTest, EndsAtTheNextDataOrErrorOrAfterItsBound) {
    ScopedManualClock clock;
    // The cases share this container, so the second wait begins with the data 7 already present
    // and the third with the error "down". A wait must not end on a value that was there when it
    // started.
    ProviderContainer container;
    StreamEmitter<int> orders;
    StreamProvider<int> activeOrders("activeOrders", [&](Ref &) { return orders.stream(); });
    // deliver 1 sends data, 2 sends an error and 0 sends nothing, which leaves the bound of 5,000
    // ms to end the wait.
    struct Case { int deliver; int advanceMs; NextValue outcome; } cases[] = {
        {1, 100, NextValue::data}, {2, 100, NextValue::error}, {0, 5'000, NextValue::timedOut}};
    for (const auto &c : cases) {
        std::optional<NextValue> outcome;
        // The lambda captures nothing and gets everything as parameters, since a coroutine keeps
        // its parameters in its frame while captures stay in the closure. The provider is copied;
        // the container and the result are pointers and must outlive the wait.
        auto wait = [](ProviderContainer *container, StreamProvider<int> provider,
                       std::optional<NextValue> *out) -> QCoro::Task<> {
            *out = co_await nextValueWithin<int>(*container, provider, 5'000);
        };
        // The returned task is dropped. The coroutine has already run up to its first suspension
        // and carries on by itself, reporting through outcome.
        wait(&container, activeOrders, &outcome);
        // Stops one millisecond short. In the timeout case that is 4,999 of 5,000 ms, so the
        // remaining step below lands exactly on the bound; in the others the value is sent at 99
        // ms.
        clock->advance(c.advanceMs - 1);
        EXPECT_FALSE(outcome.has_value());
        if (c.deliver == 1) orders.add(7);
        if (c.deliver == 2) orders.addError(std::make_exception_ptr(std::runtime_error("down")));
        clock->advance(1);
        drainEvents();
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, c.outcome);
    }
}
