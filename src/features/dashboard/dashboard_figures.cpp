/*
 * Turns a day's stored bills into the dashboard's sums and lists. The caller first settles the
 * span with dayRange, fed by laterDayClose, and hands it to dashboardDataOf, which reads the bills
 * through the time index, parts them into live and voided and passes both to computeDashboardData.
 * The sums come from the live bills alone; the voided ones appear only in the lists. No state is
 * kept here, and the present moment comes in as an argument.
 */
#include "features/dashboard/dashboard_figures.h"

#include "core/billing/day_totals.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "models/order_status.h"

#include <algorithm>

namespace features::dashboard {

// Both moments are made local before the date parts are compared: 20:00 UTC on 1 May is already 2
// May where local time is five and a half hours ahead.
bool sameDay(const DateTime &a, const DateTime &b) {
    const DateTime x = a.toLocal();
    const DateTime y = b.toLocal();
    return x.year() == y.year() && x.month() == y.month() && x.day() == y.day();
}

// With both missing the result is empty; at equal times the cloud's value is kept, which is the
// same moment.
std::optional<DateTime> laterDayClose(const std::optional<DateTime> &cloud, const std::optional<DateTime> &local) {
    if (!cloud) return local;
    if (!local) return cloud;
    return local->isAfter(*cloud) ? local : cloud;
}

DayRange dayRange(const DateTime &day, const std::optional<DateTime> &floor, const DateTime &now) {
    // A floor later than now is passed over. The end is exclusive, so one microsecond is added to
    // let in a bill stamped exactly now. `day` plays no part in this branch, so a floor must be
    // given only when the day is today.
    if (floor && !floor->isAfter(now)) return {floor->microsecondsSinceEpoch(), now.microsecondsSinceEpoch() + 1, true};
    const int64_t midnight =
        DateTime::local(day.toLocal().year(), day.toLocal().month(), day.toLocal().day()).microsecondsSinceEpoch();
    return {midnight - 1'000'000, midnight + 86'400'000'000LL, false};
}

namespace {

// Latest first; equal times by bill number, descending.
bool newerBill(const BillPtr &a, const BillPtr &b) {
    // Both comparisons are strict, as a sort needs: a bill never comes before itself.
    if (a->dateTime.isAtSameMomentAs(b->dateTime)) return a->billNumber > b->billNumber;
    return a->dateTime.isAfter(b->dateTime);
}

// The figures of the totals of a day's live bills.
void addFigures(DashboardData &d, const DayTotals &totals) {
    const OrderTypeSales &sales = totals.sales();
    d.totalSales = sales.totalSales;
    d.taxTotal = sales.totalTax;
    d.discountTotal = sales.totalDiscount;
    d.diningTotal = sales.diningSales;
    d.diningCount = sales.diningOrders;
    d.parcelTotal = sales.parcelSales;
    d.parcelCount = sales.parcelOrders;
    d.deliveryTotal = sales.deliverySales;
    d.deliveryCount = sales.deliveryOrders;
    d.pickupTotal = sales.pickupSales;
    d.pickupCount = sales.pickupOrders;
    const bill_stats::PaymentTally &paid = totals.payments();
    const auto part = [](const bill_stats::PaymentTally::Part &p, double &total, int64_t &count) {
        total = p.amount;
        count = p.bills;
    };
    part(paid.cash(), d.cashTotal, d.cashCount);
    part(paid.upi(), d.upiTotal, d.upiCount);
    part(paid.card(), d.cardTotal, d.cardCount);
    part(paid.credit(), d.creditTotal, d.creditCount);
    part(paid.pending(), d.pendingTotal, d.pendingCount);
    part(paid.partners(), d.onlineTotal, d.onlineCount);
    d.customMethodTotals = paid.customMethods().entries;
}

// The lists of the day's bills: the voided ones by void time (by bill time in a business day),
// every bill newest first.
void addLists(DashboardData &d, const Bills &live, const Bills &voided, bool businessDay) {
    d.voidedBills = voided;
    if (businessDay) {
        std::stable_sort(d.voidedBills.begin(), d.voidedBills.end(),
                         [](const BillPtr &a, const BillPtr &b) { return a->dateTime.isAfter(b->dateTime); });
    } else {
        // A voided bill with no stored void time takes its place by its bill time.
        const auto voidTime = [](const BillPtr &b) { return b->cancelledAt.value_or(b->dateTime); };
        std::stable_sort(d.voidedBills.begin(), d.voidedBills.end(),
                         [&](const BillPtr &a, const BillPtr &b) { return voidTime(a).isAfter(voidTime(b)); });
    }
    d.allBills = live;
    d.allBills.insert(d.allBills.end(), d.voidedBills.begin(), d.voidedBills.end());
    std::stable_sort(d.allBills.begin(), d.allBills.end(), newerBill);
}

}  // namespace

// billCount counts live bills only, while allBills holds both kinds: 10 live and 2 voided give a
// count of 10 and a list of 12.
DashboardData computeDashboardData(const Bills &live, const Bills &voided, bool businessDay) {
    DashboardData d;
    addFigures(d, DayTotals::salesOf(live));
    d.billCount = int64_t(live.size());
    addLists(d, live, voided, businessDay);
    return d;
}

DashboardData dashboardDataOf(const DayRange &range) {
    // Adding 1 turns the exclusive start into the first microsecond included, so a bill stamped
    // exactly at the day close stays out of the new day.
    const Bills day = BillIndex::of(DatabaseService::billsBox()).between(range.afterMicros + 1, range.beforeMicros);
    Bills live;
    Bills voided;
    live.reserve(day.size());
    for (const BillPtr &bill : day) (bill->isCancelled ? voided : live).push_back(bill);
    return computeDashboardData(live, voided, range.businessDay);
}

// With the last tick on 1 May at 23:59:30 and now 2 May at 00:00:30, a chosen 1 May rolls on,
// while a chosen 28 April stays.
bool shouldRollDay(const DateTime &lastTick, const DateTime &now, const DateTime &chosenDay) {
    return !sameDay(now, lastTick) && sameDay(chosenDay, lastTick);
}

}  // namespace features::dashboard
