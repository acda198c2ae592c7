/*
 * Plants Probe objects in provider values, notifier fields, callbacks, stream events and a
 * suspended task, then checks that all of them are gone in the end. The single test drives one
 * Graph through a stream event, an invalidation and the destruction of the container. Weak
 * pointers tell whether each notifier died with its build, the emitter's subscriber count whether
 * subscriptions ended, and the Probe count covers the rest.
 */
#include "core/state/providers.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace state;
using testing_support::drainEvents;

namespace {

// Counts its live instances, so a test sees what a container leaves behind.
struct Probe {
    static inline int alive = 0;
    Probe() { ++alive; }
    // Declaring the copy constructor suppresses the implicit move, so moves come through here as
    // well and every new object is matched by one destructor call.
    Probe(const Probe &) { ++alive; }
    ~Probe() { --alive; }
    // No Probe equals another, so each new state counts as a change and is passed on to whoever
    // watches or listens.
    bool operator==(const Probe &) const { return false; }
};

// A notifier that keeps its Ref, listens through it and disposes through it: the cycles a build
// forms (notifier -> Ref -> build -> notifier) must be broken when the build ends.
class SessionNotifier : public StateNotifier<Probe> {
public:
    SessionNotifier(Ref &ref, const StreamProvider<Probe> &feed) : StateNotifier(Probe()), ref_(ref), probe_() {
        ref_.listen(feed, Listener<AsyncValue<Probe>>([this](const auto *, const auto &) { setState(Probe()); }));
        // The callback does nothing when run. Its captures matter: a callback kept after the build
        // would keep a Ref and a Probe alive with it.
        ref_.onDispose([ref = ref_, probe = probe_] {});
    }

private:
    Ref ref_;
    Probe probe_;
};

struct Graph {
    StreamEmitter<Probe> emitter;
    StreamProvider<Probe> feed{"feed", [this](Ref &) { return emitter.stream(); }};
    StateNotifierProvider<SessionNotifier> session{
        "session", [this](Ref &ref) { return std::make_unique<SessionNotifier>(ref, feed); }};
    Provider<Probe> derived{"derived", [this](Ref &ref) {
                                ref.watch(session);
                                return Probe();
                            }};
    FutureProvider<Probe> pending{"pending", [](Ref &ref) -> QCoro::Task<Probe> {
                                      // held lives in the coroutine frame across the delay, so a
                                      // frame that is not destroyed shows up as a live Probe.
                                      Probe held;
                                      co_await async::delay(1000);
                                      (void)ref;
                                      co_return held;
                                  }};
    Family<Provider<Probe>, int> members = Provider<Probe>::family<int>(
        "members", [](Ref &, const int &) { return Probe(); }, Lifetime::autoDispose);
};

TEST(LeakTest, NothingOutlivesTheBuildsThatMadeIt) {
    ScopedManualClock clock;
    Graph g;
    std::weak_ptr<StateNotifier<Probe>> firstNotifier, secondNotifier;
    {
        ProviderContainer container;
        auto sub = container.listen(g.derived, Listener<Probe>([](const Probe *, const Probe &) {}));
        container.read(g.pending);
        container.read(g.members(1));
        firstNotifier = container.notifier(g.session).shared_from_this();
        g.emitter.add(Probe());
        container.invalidate(g.session);
        drainEvents();
        EXPECT_TRUE(firstNotifier.expired());
        secondNotifier = container.notifier(g.session).shared_from_this();
        // Only session was invalidated. Its successor listens to the same feed, which keeps its
        // one subscription to the emitter.
        EXPECT_EQ(g.emitter.subscriberCount(), 1u);
    }
    EXPECT_TRUE(secondNotifier.expired());
    EXPECT_EQ(g.emitter.subscriberCount(), 0u);
    clock->advance(1000);  // the pending task ends after its container
    // g is still alive here, so zero also means that its emitter and providers hold no Probe
    // themselves.
    EXPECT_EQ(Probe::alive, 0);
}

}  // namespace
