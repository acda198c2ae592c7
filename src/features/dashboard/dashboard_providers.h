#pragma once

// The dashboard's chosen day and its figures. The figures do not follow the bills box: every
// writer of bills invalidates dashboardDataProvider after its write.

#include "core/database/repositories/bill_repository.h"
#include "core/state/providers.h"
#include "features/dashboard/dashboard_figures.h"

namespace features::dashboard {

// The day the user chose; first the moment it is first read.
inline const auto selectedDateProvider =
    state::StateProvider<DateTime>("selectedDate", [](state::Ref &) { return DateTime::now(); });

extern const state::Provider<DashboardData> dashboardDataProvider;
extern const state::Provider<Bills> voidedBillsProvider;
// How many rows of the day's bills the dashboard lists: 10 again at every change of the day.
extern const state::StateProvider<int64_t> recentBillsShownProvider;

inline const auto dashboardBillRepoProvider =
    state::Provider<BillRepository>("dashboardBillRepo", [](state::Ref &) { return BillRepository(); });
// How a bill voided by a person (the dashboard's void, the counter's pending void) cancels its
// kitchen order; the application wires the order service's cancel, none by default.
extern const state::Provider<KitchenOrderCancel> kitchenOrderCancelProvider;

// The range of bill times of the chosen day: the business-day window for today when a day close
// is known, else the calendar day.
DayRange chosenDayRange(state::Ref &ref, const DateTime &day);

// No value: while it lives, a 60-second tick moves the chosen day to a new calendar day the user
// was looking at, and a new day close moves a past chosen day to today.
extern const state::Provider<void> dashboardDayRolloverProvider;
inline constexpr int64_t kRolloverTickMs = 60'000;

}  // namespace features::dashboard
