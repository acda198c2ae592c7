/*
 * Checks how a change travels through providers that watch one another: which are rebuilt and how
 * often, in which order listeners hear of it, and what errors and cycles do. A test sets a
 * StateProvider through its notifier; the providers built from it are rebuilt at the flush run by
 * drainEvents(), or earlier if one of them is read. Build counters show superfluous work, and
 * recorded changes show what listeners were told. Most graphs are held by a listener at their far
 * end, which is what draws them into the flush.
 */
#include "core/state/providers.h"
#include "core/utils/log.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace state;
using testing_support::drainEvents;

namespace {

using Change = std::pair<int, int>;  // (previous or -1, next)

// The listener keeps a reference to changes, so the vector has to outlive the subscription. A null
// previous, as in an immediate first call, is recorded as -1.
Listener<int> recordInto(std::vector<Change> &changes) {
    return [&changes](const int *previous, const int &next) { changes.emplace_back(previous ? *previous : -1, next); };
}

// a -> b, a -> c, (b, c) -> d
struct Diamond {
    // The provider bodies below capture this to reach the counters and each other, so a Diamond
    // has to stay where it was built.
    int bBuilds = 0, cBuilds = 0, dBuilds = 0;
    StateProvider<int> a{"a", [](Ref &) { return 1; }};
    Provider<int> b{"b", [this](Ref &ref) {
                        ++bBuilds;
                        return ref.watch(a) + 1;
                    }};
    Provider<int> c{"c", [this](Ref &ref) {
                        ++cBuilds;
                        return ref.watch(a) * 10;
                    }};
    Provider<int> d{"d", [this](Ref &ref) {
                        ++dBuilds;
                        return ref.watch(b) + ref.watch(c);
                    }};
};

TEST(ProviderGraphTest, DiamondRebuildsEachProviderOncePerChange) {
    ProviderContainer container;
    Diamond g;
    std::vector<Change> changes;
    auto sub = container.listen(g.d, recordInto(changes));
    // With a = 1, b is 2 and c is 10, which makes 12.
    EXPECT_EQ(container.read(g.d), 12);

    container.notifier(g.a).setState(2);
    drainEvents();
    EXPECT_EQ(container.read(g.d), 23);
    EXPECT_EQ((std::vector<int>{g.bBuilds, g.cBuilds, g.dBuilds}), (std::vector<int>{2, 2, 2}));
    // A single change from 12 to 3 + 20 = 23. If d were rebuilt after b but before c, a passing 3
    // + 10 = 13 would be recorded too.
    EXPECT_EQ(changes, (std::vector<Change>{{12, 23}}));

    // Two changes before the flush: the listened end of the graph is rebuilt once, with the last value.
    container.notifier(g.a).setState(3);
    // The value 3 is overwritten before anything is rebuilt, so d goes straight from 23 to 5 + 40
    // = 45 and 34 is not seen.
    container.notifier(g.a).setState(4);
    drainEvents();
    EXPECT_EQ((std::vector<int>{g.bBuilds, g.cBuilds, g.dBuilds}), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(changes, (std::vector<Change>{{12, 23}, {23, 45}}));
}

TEST(ProviderGraphTest, ReadingADirtyProviderRebuildsItAtOnceAndTheFlushDoesNotRepeatIt) {
    ProviderContainer container;
    Diamond g;
    std::vector<Change> changes;
    auto sub = container.listen(g.d, recordInto(changes));

    container.notifier(g.a).setState(5);
    EXPECT_EQ(container.read(g.d), 56);  // before any flush
    // The read gave 6 + 50 = 56 and told the listener on the way, without waiting for the flush.
    EXPECT_EQ(changes, (std::vector<Change>{{12, 56}}));
    drainEvents();
    // One build from listen() and one from the read; the flush finds d up to date.
    EXPECT_EQ(g.dBuilds, 2);
    EXPECT_EQ(changes.size(), 1u);
}

TEST(ProviderGraphTest, AnUnchangedValueStopsThePropagation) {
    ProviderContainer container;
    int labelBuilds = 0;
    StateProvider<int> count("count", [](Ref &) { return 1; });
    Provider<bool> odd("odd", [&](Ref &ref) { return ref.watch(count) % 2 == 1; });
    Provider<QString> label("label", [&](Ref &ref) {
        ++labelBuilds;
        return ref.watch(odd) ? QStringLiteral("odd") : QStringLiteral("even");
    });
    int oddChanges = 0;
    auto oddSub = container.listen(odd, Listener<bool>([&](const bool *, const bool &) { ++oddChanges; }));
    auto labelSub = container.listen(label, Listener<QString>([](const QString *, const QString &) {}));

    // From 1 to 3 the count changes, but odd computes true again. Since that value is equal,
    // neither its listener nor label is bothered; the step to 4 turns it false and reaches both.
    container.notifier(count).setState(3);
    drainEvents();
    EXPECT_EQ(labelBuilds, 1);
    EXPECT_EQ(oddChanges, 0);

    container.notifier(count).setState(4);
    drainEvents();
    EXPECT_EQ(container.read(label), QStringLiteral("even"));
    EXPECT_EQ(labelBuilds, 2);
    EXPECT_EQ(oddChanges, 1);
}

TEST(ProviderGraphTest, ListenersFireInSubscriptionOrderAndUpstreamFirst) {
    ProviderContainer container;
    StateProvider<int> price("price", [](Ref &) { return 10; });
    Provider<int> doubled("doubled", [&](Ref &ref) { return ref.watch(price) * 2; });
    QStringList calls;
    // The name is copied into each listener, while calls is shared by reference.
    auto log = [&](QString who) {
        return Listener<int>([&calls, who](const int *previous, const int &next) {
            calls << QStringLiteral("%1:%2->%3").arg(who).arg(previous ? *previous : -1).arg(next);
        });
    };
    // Subscribed first but heard last in each round, because price sits upstream of doubled.
    // Subscription order decides only among the listeners of one provider.
    auto downstream = container.listen(doubled, log("doubled"));
    auto first = container.listen(price, log("first"));
    // Declared before it is assigned so that its own callback can close it.
    ProviderSubscription second;
    // The second listener closes itself on its first call; the third still runs.
    second = container.listen(price, Listener<int>([&](const int *, const int &next) {
                                  calls << QStringLiteral("second:%1").arg(next);
                                  second.close();
                              }));
    auto third = container.listen(price, log("third"));

    container.notifier(price).setState(11);
    drainEvents();
    container.notifier(price).setState(12);
    drainEvents();
    EXPECT_EQ(calls, (QStringList{"first:10->11", "second:11", "third:10->11", "doubled:20->22", "first:11->12",
                                  "third:11->12", "doubled:22->24"}));
}

TEST(ProviderGraphTest, ListenImmediatelyGivesTheCurrentValueWithoutAPrevious) {
    ProviderContainer container;
    StateProvider<int> seats("seats", [](Ref &) { return 4; });
    std::vector<Change> changes;
    auto sub = container.listen(seats, recordInto(changes), true);
    EXPECT_EQ(changes, (std::vector<Change>{{-1, 4}}));
}

TEST(ProviderGraphTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    ProviderContainer container;
    StateProvider<int> seats("seats", [](Ref &) { return 4; });
    auto bad =
        container.listen(seats, Listener<int>([](const int *, const int &) { throw std::runtime_error("nope"); }));
    std::vector<Change> changes;
    auto good = container.listen(seats, recordInto(changes));
    // The failing listener was added first, so its exception comes before the good one has had its
    // turn. It must not leave setState() or end the round, and no flush is needed for either call.
    container.notifier(seats).setState(6);
    EXPECT_EQ(changes, (std::vector<Change>{{4, 6}}));
    EXPECT_TRUE(log.contains("[state] a listener of seats failed: nope"));
}

TEST(ProviderGraphTest, ABuildErrorReachesReadersAndClearsWhenTheCauseIsFixed) {
    LogCapture log;
    ProviderContainer container;
    StateProvider<int> covers("covers", [](Ref &) { return -1; });
    Provider<int> perCover("perCover", [&](Ref &ref) {
        const int n = ref.watch(covers);
        // The watch comes before the throw, so the failed build already depends on covers. That is
        // what lets a later change of covers start a new attempt.
        if (n <= 0) throw std::invalid_argument("no covers");
        return 1200 / n;
    });
    Provider<QString> text("text", [&](Ref &ref) { return QString::number(ref.watch(perCover)); });
    // Listening to a provider whose build fails does not throw; the error surfaces at the read.
    auto sub = container.listen(text, Listener<QString>([](const QString *, const QString &) {}));

    // text has no error of its own: watching perCover passes on the exception with its type, here
    // through one provider in between.
    EXPECT_THROW(container.read(text), std::invalid_argument);
    EXPECT_TRUE(log.contains("[state] perCover failed to build: no covers"));
    // Both failed providers are built again, and 1200 / 4 gives 300.
    container.notifier(covers).setState(4);
    drainEvents();
    EXPECT_EQ(container.read(text), QStringLiteral("300"));
}

TEST(ProviderGraphTest, ADependencyCycleIsAnErrorNotAHang) {
    ProviderContainer container;
    // x can name y before y is declared because the bodies run only at the read, when both members
    // exist.
    struct Cycle {
        Provider<int> x{"x", [this](Ref &ref) { return ref.watch(y) + 1; }};
        Provider<int> y{"y", [this](Ref &ref) { return ref.watch(x) + 1; }};
    } cycle;
    EXPECT_THROW(container.read(cycle.x), std::logic_error);
    // A read of an unrelated provider shows that the failed cycle left the container able to
    // build.
    StateProvider<int> fine("fine", [](Ref &) { return 1; });
    EXPECT_EQ(container.read(fine), 1);
}

TEST(ProviderGraphTest, AProviderOfNoValueRunsItsBodyAndNeverDisturbsItsWatchers) {
    ProviderContainer container;
    StateProvider<int> session("session", [](Ref &) { return 1; });
    int starts = 0, rootBuilds = 0;
    Provider<void> background("background", [&](Ref &ref) {
        ref.watch(session);
        ++starts;
    });
    Provider<int> root("root", [&](Ref &ref) {
        ref.watch(background);
        return ++rootBuilds;
    });
    // background has no listener of its own. It is rebuilt at the flush because root watches it
    // and root is listened to.
    auto sub = container.listen(root, Listener<int>([](const int *, const int &) {}));
    container.notifier(session).setState(2);
    drainEvents();
    EXPECT_EQ(starts, 2);
    // background ran again for the new session, but it has no value that could differ, so root is
    // not rebuilt.
    EXPECT_EQ(rootBuilds, 1);
}

}  // namespace
