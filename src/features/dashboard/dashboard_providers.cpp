/*
 * Derives the dashboard's figures from the chosen day and keeps that day current.
 * selectedDateProvider feeds chosenDayRange, whose span decides which bills dashboardDataProvider
 * reads; voidedBillsProvider takes its list from that result. The rollover provider works the
 * other way: while it lives, a timer and a listener on the day close write the selected date, and
 * the figures follow.
 */
#include "features/dashboard/dashboard_providers.h"
#include "core/state/business_scoped.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"

#include <memory>

namespace features::dashboard {

using features::dayclose::businessDayStartProvider;

DayRange chosenDayRange(state::Ref &ref, const DateTime &day) {
    const DateTime now = DateTime::now();
    std::optional<DateTime> floor;
    // Only today can have a floor. For another day the day close is not even watched, so a new
    // close does not recompute it.
    if (sameDay(day, now)) {
        const auto &cloud = ref.watch(businessDayStartProvider);
        // While the cloud's close has no value the pointer is null, and this device's own close
        // stands alone.
        const std::optional<DateTime> *known = cloud.valueOrNull();
        floor = laterDayClose(known ? *known : std::nullopt, FirebaseService::lastLocalDayCloseAt());
    }
    return dayRange(day, floor, now);
}

const state::Provider<DashboardData> dashboardDataProvider("dashboardData", [](state::Ref &ref) {
    const DateTime day = ref.watch(selectedDateProvider);
    return dashboardDataOf(chosenDayRange(ref, day));
});
ZERBANO_BUSINESS_SCOPED(dashboardDataProvider, state::ScopedSlot::dashboardData);

const state::Provider<Bills> voidedBillsProvider("voidedBills", [](state::Ref &ref) {
    return ref.watch(dashboardDataProvider).voidedBills;
});
ZERBANO_BUSINESS_SCOPED(voidedBillsProvider, state::ScopedSlot::voidedBills);

const state::Provider<KitchenOrderCancel> kitchenOrderCancelProvider("kitchenOrderCancel",
                                                                    [](state::Ref &) { return KitchenOrderCancel(); });

const state::StateProvider<int64_t> recentBillsShownProvider(
    "recentBillsShown",
    [](state::Ref &ref) {
        // Watched for its effect only: a change of the day runs this again and puts the count back
        // to 10.
        ref.watch(selectedDateProvider);
        return int64_t(10);
    },
    state::Lifetime::autoDispose);
ZERBANO_BUSINESS_SCOPED(recentBillsShownProvider, state::ScopedSlot::recentBillsShown);

namespace {

// The rollover's timer; cancelled when the provider goes.
struct RolloverTicker {
    DateTime lastTick = DateTime::now();
    Clock::TimerId timer = 0;
};

// Each call arms one tick, and the tick arms the next. The callback holds the ticker weakly, so a
// waiting timer does not keep it alive and the chain ends once the provider has let go of it.
void scheduleTick(std::weak_ptr<RolloverTicker> weak, state::Ref ref) {
    auto ticker = weak.lock();
    if (!ticker) return;
    ticker->timer = Clock::instance().schedule(kRolloverTickMs, [weak, ref]() mutable {
        auto t = weak.lock();
        if (!t || !ref.mounted()) return;
        const DateTime now = DateTime::now();
        const bool roll = shouldRollDay(t->lastTick, now, ref.read(selectedDateProvider));
        // lastTick moves only after shouldRollDay has used the old value; moved earlier, a change
        // of date would never be seen.
        if (!sameDay(now, t->lastTick)) t->lastTick = now;
        if (roll) ref.notifier(selectedDateProvider).setState(now);
        scheduleTick(weak, ref);
    });
}

}  // namespace

const state::Provider<void> dashboardDayRolloverProvider("dashboardDayRollover", [](state::Ref &ref) {
    auto ticker = std::make_shared<RolloverTicker>();
    ref.onDispose([ticker] {
        if (ticker->timer) Clock::instance().cancel(ticker->timer);
    });
    scheduleTick(ticker, ref);
    using Close = state::AsyncValue<std::optional<DateTime>>;
    ref.listen<Close>(businessDayStartProvider, [ref](const Close *previous, const Close &next) mutable {
        const std::optional<DateTime> *before = previous ? previous->valueOrNull() : nullptr;
        const std::optional<DateTime> *after = next.valueOrNull();
        // Acts only when one known close is followed by a later one. The first close to load has
        // nothing before it and so does not move the chosen day.
        if (!before || !after || !*before || !*after || !(*after)->isAfter(**before)) return;
        const DateTime now = DateTime::now();
        if (!sameDay(ref.read(selectedDateProvider), now)) ref.notifier(selectedDateProvider).setState(now);
    });
});

}  // namespace features::dashboard
