/*
 * Works out the settlement rows for one chosen week and keeps them current. The chosen date, the
 * settings and the saved settlements are all watched, so a change to one of them recomputes the
 * rows that depend on it. The date is used twice: once to bound the days whose totals give the
 * expected rows, and once as the week id passed to the merge with the saved ones.
 */
#include "features/channels/channels_providers.h"

#include "core/billing/day_totals_book.h"
#include "core/database/database_service.h"
#include "features/settings/settings_notifier.h"

namespace features::channels {

const state::StreamProvider<std::vector<ChannelSettlement>> channelSettlementsProvider(
    QStringLiteral("channelSettlements"),
    [](state::Ref &ref) { return ref.watch(settlementRepositoryProvider).stream(); });
ZERBANO_BUSINESS_SCOPED(channelSettlementsProvider, state::ScopedSlot::channelSettlements);

const state::StateProvider<DateTime> settlementWeekProvider(
    QStringLiteral("settlementWeek"), [](state::Ref &) { return DateTime::now(); }, state::Lifetime::autoDispose);

const state::Provider<std::vector<ChannelSettlement>> settlementExpectedProvider(
    QStringLiteral("settlementExpected"),
    [](state::Ref &ref) {
        const SettlementWeek week = settlementWeekOf(ref.watch(settlementWeekProvider));
        const std::shared_ptr<RestaurantSettings> settings = ref.watch(settingsProvider);
        // The week's days added up from their totals, never a walk over their bills.
        const DayTotals days = DayTotalsBook::of(DatabaseService::billsBox()).days(week.start, week.end);
        return expectedSettlements(days, settings ? *settings : RestaurantSettings{}, week);
    },
    state::Lifetime::autoDispose);
ZERBANO_BUSINESS_SCOPED(settlementExpectedProvider);

const state::Provider<std::vector<ChannelSettlement>> settlementWeekRowsProvider(
    QStringLiteral("settlementWeekRows"),
    [](state::Ref &ref) {
        const std::vector<ChannelSettlement> &expected = ref.watch(settlementExpectedProvider);
        const auto &saved = ref.watch(channelSettlementsProvider);
        // The list is null while the stream has no value to give. The merge then runs on the
        // expected rows and an empty saved list, so the week can be shown without waiting for the
        // store.
        const std::vector<ChannelSettlement> *list = saved.valueOrNull();
        const QString weekId = ChannelSettlement::weekIdOf(ref.watch(settlementWeekProvider));
        return settlementWeekRows(expected, list ? *list : std::vector<ChannelSettlement>{}, weekId);
    },
    state::Lifetime::autoDispose);

}  // namespace features::channels
