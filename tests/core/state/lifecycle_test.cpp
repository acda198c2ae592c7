/*
 * Checks when builds end and when new ones start: after invalidation, when the last listener
 * leaves, and when a provider invalidates itself. Invalidation ends the current build at once and
 * runs its dispose callbacks; the next build comes at the flush if somebody listens, otherwise at
 * the next read. Providers marked autoDispose are removed at a flush that finds them unused, while
 * the default lifetime keeps them. A Journal counts both sides by name, and one last test covers
 * the process-wide container.
 */
#include "core/state/providers.h"
#include "core/utils/clock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace state;
using testing_support::drainEvents;

namespace {

// Counts builds and disposals per provider name.
struct Journal {
    std::map<QString, int> builds, disposals;
    // Called from inside a provider body, so disposals counts ended builds, not removed providers:
    // a rebuild adds one as well. A name that was not disposed reads as 0, because operator[]
    // creates the entry.
    void built(Ref &ref, const QString &name) {
        ++builds[name];
        ref.onDispose([this, name] { ++disposals[name]; });
    }
};

TEST(InvalidationTest, AListenedProviderIsRebuiltAtTheNextFlushWithPreviousAndNext) {
    Journal journal;  // outlives the container, whose destruction ends the builds
    ProviderContainer container;
    int root = 1;
    // root is a plain variable that the container cannot observe, so changing it has no effect
    // until the provider is invalidated.
    Provider<int> rootValue("rootValue", [&](Ref &ref) {
        journal.built(ref, "rootValue");
        return root;
    });
    std::vector<std::pair<int, int>> changes;
    // previous may be dereferenced because this subscription is not immediate: its calls come with
    // a change from an earlier value.
    auto sub = container.listen(
        rootValue, Listener<int>([&](const int *previous, const int &next) { changes.emplace_back(*previous, next); }));
    root = 2;
    container.invalidate(rootValue);
    EXPECT_EQ(journal.disposals["rootValue"], 1);  // the old build ends at once
    EXPECT_EQ(journal.builds["rootValue"], 1);     // the new one waits for the flush
    drainEvents();
    EXPECT_EQ(journal.builds["rootValue"], 2);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST(InvalidationTest, AnUnlistenedProviderIsRebuiltOnItsNextReadAndItsWatchersFollow) {
    Journal journal;  // outlives the container, whose destruction ends the builds
    ProviderContainer container;
    QString root = "r1";
    Provider<QString> rootDoc("rootDoc", [&](Ref &ref) {
        journal.built(ref, "rootDoc");
        return root;
    });
    Provider<QString> ordersPath("ordersPath", [&](Ref &ref) { return ref.watch(rootDoc) + "/orders"; });
    EXPECT_EQ(container.read(ordersPath), "r1/orders");

    root = "r2";
    container.invalidate(rootDoc);
    container.invalidate(rootDoc);  // twice is the same as once
    // Without a listener the flush leaves rootDoc unbuilt. The second invalidation found no
    // running build to end, so the disposal is counted once.
    drainEvents();
    EXPECT_EQ(journal.builds["rootDoc"], 1);
    EXPECT_EQ(journal.disposals["rootDoc"], 1);
    // ordersPath was not invalidated itself. Reading it has to notice that what it watched is out
    // of date and rebuild both.
    EXPECT_EQ(container.read(ordersPath), "r2/orders");
    EXPECT_EQ(journal.builds["rootDoc"], 2);
}

TEST(InvalidationTest, InvalidatingAFamilyRebuildsEveryMemberAndNothingElse) {
    Journal journal;  // outlives the container, whose destruction ends the builds
    ProviderContainer container;
    int generation = 1;
    auto seatHistory = Provider<QString>::family<int>("seatHistory", [&](Ref &ref, const int &seat) {
        // The seat is part of the name, so each member of the family is counted separately.
        journal.built(ref, QString("seat%1").arg(seat));
        return QString("seat %1 gen %2").arg(seat).arg(generation);
    });
    auto otherFamily = Provider<int>::family<int>("other", [&](Ref &ref, const int &n) {
        journal.built(ref, "other");
        return n;
    });
    Provider<int> plain("plain", [&](Ref &ref) {
        journal.built(ref, "plain");
        return generation;
    });
    auto s1 = container.listen(seatHistory(1), Listener<QString>([](const QString *, const QString &) {}));
    EXPECT_EQ(container.read(seatHistory(2)), "seat 2 gen 1");
    EXPECT_EQ(container.read(seatHistory(2)), "seat 2 gen 1");  // same argument, same member
    container.read(otherFamily(1));
    container.read(plain);
    EXPECT_EQ(journal.builds["seat2"], 1);

    generation = 2;
    container.invalidateFamily(seatHistory);
    drainEvents();
    EXPECT_EQ(journal.builds["seat1"], 2);  // listened: rebuilt by the flush
    // seat2 has no listener: its build ended with the invalidation, but the next one waits for the
    // read below.
    EXPECT_EQ(journal.disposals["seat2"], 1);
    EXPECT_EQ(container.read(seatHistory(1)), "seat 1 gen 2");
    EXPECT_EQ(container.read(seatHistory(2)), "seat 2 gen 2");
    EXPECT_EQ(journal.builds["other"], 1);
    // plain uses generation as well, yet it was not invalidated and keeps what it computed for
    // generation 1.
    EXPECT_EQ(journal.builds["plain"], 1);
}

TEST(AutoDisposeTest, AProviderNobodyListensToIsDisposedAtTheNextFlush) {
    Journal journal;  // outlives the container, whose destruction ends the builds
    ProviderContainer container;
    Provider<int> weekRows(
        "weekRows",
        [&](Ref &ref) {
            journal.built(ref, "weekRows");
            return 7;
        },
        Lifetime::autoDispose);
    Provider<int> kept("kept", [&](Ref &ref) {
        journal.built(ref, "kept");
        return 1;
    });
    EXPECT_EQ(container.read(weekRows), 7);
    container.read(kept);
    // Being unused does not remove the provider straight after the read; that happens at the
    // flush.
    EXPECT_TRUE(container.exists(weekRows));
    drainEvents();
    EXPECT_FALSE(container.exists(weekRows));
    EXPECT_EQ(journal.disposals["weekRows"], 1);
    EXPECT_TRUE(container.exists(kept));
    EXPECT_EQ(journal.disposals["kept"], 0);
}

TEST(AutoDisposeTest, ClosingTheLastListenerDisposesTheChainOfUnusedProviders) {
    Journal journal;  // outlives the container, whose destruction ends the builds
    ProviderContainer container;
    StateProvider<int> week(
        "week", [](Ref &) { return 1; }, Lifetime::autoDispose);
    Provider<int> expected(
        "expected",
        [&](Ref &ref) {
            journal.built(ref, "expected");
            return ref.watch(week) * 100;
        },
        Lifetime::autoDispose);
    Provider<int> settings("settings", [&](Ref &ref) {
        journal.built(ref, "settings");
        return 5;
    });
    Provider<int> rows(
        "rows",
        [&](Ref &ref) {
            journal.built(ref, "rows");
            return ref.watch(expected) + ref.watch(settings);
        },
        Lifetime::autoDispose);

    auto sub = container.listen(rows, Listener<int>([](const int *, const int &) {}));
    container.notifier(week).setState(2);
    drainEvents();
    // 2 * 100 + 5, with week changed from 1 to 2.
    EXPECT_EQ(container.read(rows), 205);
    EXPECT_TRUE(container.exists(week));

    sub.close();
    // One flush clears the whole chain: without rows nobody watches expected, and without expected
    // nobody watches week. settings is watched by rows too, but its default lifetime keeps it. The
    // 2 set on week is lost with it, so a later read computes 1 * 100 + 5.
    drainEvents();
    EXPECT_FALSE(container.exists(rows));
    EXPECT_FALSE(container.exists(expected));
    EXPECT_FALSE(container.exists(week));
    EXPECT_TRUE(container.exists(settings));
    EXPECT_EQ(journal.disposals["expected"], 2);  // one rebuild, then the disposal
    // Opened again, the chain starts from its first state.
    EXPECT_EQ(container.read(rows), 105);
}

TEST(InvalidationTest, AProviderCanInvalidateItselfFromATimerItCancelsOnDispose) {
    ScopedManualClock clock;
    Journal journal;  // outlives the container, whose destruction ends the builds
    ProviderContainer container;
    bool rootKnown = false;
    // Retries every 3 s until the root document is known, like the live mirrors do.
    Provider<void> mirror("mirror", [&](Ref &ref) {
        journal.built(ref, "mirror");
        // Returning before the schedule call is what ends the retries: this build sets no timer,
        // so none is pending afterwards.
        if (rootKnown) return;
        // ref is a reference parameter, so the timer captures a copy that is still there when it
        // fires. The lambda is mutable so that this copy can be used to invalidate.
        const auto timer = Clock::instance().schedule(3000, [ref]() mutable { ref.invalidateSelf(); });
        // This also runs when the timer itself caused the disposal, so cancel() is then called for
        // a timer that has just fired.
        ref.onDispose([timer] { Clock::instance().cancel(timer); });
    });
    // The listener makes each invalidation lead to a rebuild at the flush. A Provider<void> is
    // listened to with std::monostate as its value type.
    auto keepAlive = container.listen(mirror, Listener<std::monostate>([](const auto *, const auto &) {}));
    clock->advance(3000);
    drainEvents();
    EXPECT_EQ(journal.builds["mirror"], 2);
    rootKnown = true;
    clock->advance(3000);
    drainEvents();
    EXPECT_EQ(journal.builds["mirror"], 3);
    EXPECT_EQ(clock->pendingTimers(), 0u);

    // A disposal before the timer fires cancels it.
    rootKnown = false;
    container.invalidate(mirror);
    drainEvents();
    EXPECT_EQ(clock->pendingTimers(), 1u);
    keepAlive.close();
    // With the listener closed, this ends the build and cancels its timer at once, and no new
    // build follows to set another.
    container.invalidate(mirror);
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST(InvalidationTest, InvalidatingItselfWhileBuildingRebuildsAfterwards) {
    ProviderContainer container;
    int builds = 0;
    Provider<int> restless("restless", [&](Ref &ref) {
        // Only the first build asks for another, otherwise each flush would start one more. That
        // build still finishes with its value 1, and the second runs at the flush.
        if (++builds == 1) ref.invalidateSelf();
        return builds;
    });
    std::vector<int> seen;
    auto sub = container.listen(restless, Listener<int>([&](const int *, const int &next) { seen.push_back(next); }));
    EXPECT_EQ(builds, 1);
    drainEvents();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(container.read(restless), 2);
    // The 1 was there when the subscription was made, so only the change to 2 is heard.
    EXPECT_EQ(seen, std::vector<int>{2});
}

}  // namespace

namespace {

TEST(ProviderContainerTest, TheProcessWideContainerIsTheInstalledOneWhileItLives) {
    // Taken before another container is installed, to have something to compare with afterwards.
    ProviderContainer &processWide = ProviderContainer::instance();
    {
        ProviderContainer installed;
        // Nothing here undoes the installation, so the destructor of installed has to restore the
        // container that served before.
        ProviderContainer::setInstance(&installed);
        EXPECT_EQ(&ProviderContainer::instance(), &installed);
    }
    EXPECT_EQ(&ProviderContainer::instance(), &processWide);
}

}  // namespace
