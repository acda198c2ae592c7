/*
 * Feeds one subscriber the cached roster first and then the live lists, copying these to the
 * cache. A RosterRun holds the state of one subscription: it polls until a root exists, listens,
 * queues the lists and hands them out one at a time around the asynchronous cache write. The
 * subscription owns the run, while timer and listener hold weak pointers, so neither keeps a
 * finished run alive.
 */
#include "features/auth/staff_roster.h"

#include "features/auth/staff_cache_service.h"
#include "features/auth/staff_service.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"

#include <deque>
#include <memory>

namespace {

constexpr int64_t kRootPollMs = 2'000;

using S = state::Stream<std::vector<StaffMember>>;

// One subscriber's roster: the lists wait in a queue while a write-through runs.
struct RosterRun : std::enable_shared_from_this<RosterRun> {
    S::OnData onData;
    S::OnError onError;
    std::optional<QString> business;
    bool cancelled = false;
    bool writing = false;
    Clock::TimerId poll = 0;
    std::deque<std::vector<StaffMember>> pending;
    state::Subscription live;

    void lookForRoot() {
        if (cancelled) return;
        // Without a root streamAll would give a single empty list and stop, so the listening waits
        // until there is one.
        if (!FirebaseService::restaurantDoc()) {
            std::weak_ptr<RosterRun> weak = weak_from_this();
            poll = Clock::instance().schedule(kRootPollMs, [weak] {
                if (auto run = weak.lock()) run->lookForRoot();
            });
            return;
        }
        // The run owns `live`, so a strong pointer in its callbacks could form a cycle that keeps
        // both alive.
        std::weak_ptr<RosterRun> weak = weak_from_this();
        live = StaffService::streamAll().listen(
            [weak](const std::vector<StaffMember> &list) {
                if (auto run = weak.lock()) run->take(list);
            },
            [weak](std::exception_ptr error) {
                if (auto run = weak.lock()) run->fail(error);
            });
    }

    void take(const std::vector<StaffMember> &list) {
        if (cancelled) return;
        pending.push_back(list);
        pump();
    }

    // Hands out queued lists until one needs a write. If B and C arrive while A is being written,
    // both wait; the end of that write calls pump again, which delivers B and starts its write,
    // and C follows after that.
    void pump() {
        while (!cancelled && !writing && !pending.empty()) {
            std::vector<StaffMember> list = std::move(pending.front());
            pending.pop_front();
            onData(list);
            // Such a list still reaches the subscriber but not the cache, so the loop goes
            // straight on to the next one.
            if (list.empty() || FirebaseService::activeBusinessId() != business) continue;
            // Set before the write starts: the task runs at once and may finish within the call,
            // and setting the flag afterwards would then block the queue for good.
            writing = true;
            async::fireAndForget(write(shared_from_this(), std::move(list)), QStringLiteral("StaffService"));
        }
    }

    static QCoro::Task<void> write(std::shared_ptr<RosterRun> run, std::vector<StaffMember> list) {
        auto writing = StaffCacheService::writeThrough(std::move(list), run->business);
        co_await writing;
        // writeThrough keeps its errors to itself, so the flag is also reset after a failed write
        // and the queue moves on.
        run->writing = false;
        run->pump();
    }

    void fail(std::exception_ptr error) {
        if (cancelled) return;
        // The first error ends the listening; the run does not subscribe again by itself.
        live.cancel();
        onError(error);
    }

    // A write already under way still finishes, as it holds the run itself, but the pump it calls
    // afterwards does nothing once `cancelled` is set.
    void cancel() {
        cancelled = true;
        if (poll) Clock::instance().cancel(poll);
        live.cancel();
        pending.clear();
    }
};

}  // namespace

state::Stream<std::vector<StaffMember>> staffRosterStream() {
    return S([](S::OnData onData, S::OnError onError) {
        auto run = std::make_shared<RosterRun>();
        run->onData = std::move(onData);
        run->onError = std::move(onError);
        // Noted before anything is delivered; the later write checks compare the active business
        // with this value.
        run->business = FirebaseService::activeBusinessId();
        run->onData(StaffCacheService::cachedRoster());
        run->lookForRoot();
        // This closure holds the run's lasting strong pointer, so dropping it would let the run
        // end while the poll is still waiting.
        return state::Subscription([run] { run->cancel(); });
    });
}
