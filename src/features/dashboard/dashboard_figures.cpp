#include "features/dashboard/dashboard_figures.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "models/order_status.h"

#include <algorithm>

namespace features::dashboard {

bool sameDay(const DateTime &a, const DateTime &b) {
    const DateTime x = a.toLocal();
    const DateTime y = b.toLocal();
    return x.year() == y.year() && x.month() == y.month() && x.day() == y.day();
}

std::optional<DateTime> laterDayClose(const std::optional<DateTime> &cloud, const std::optional<DateTime> &local) {
    if (!cloud) return local;
    if (!local) return cloud;
    return local->isAfter(*cloud) ? local : cloud;
}

DayRange dayRange(const DateTime &day, const std::optional<DateTime> &floor, const DateTime &now) {
    if (floor && !floor->isAfter(now)) return {floor->microsecondsSinceEpoch(), now.microsecondsSinceEpoch() + 1, true};
    const int64_t midnight =
        DateTime::local(day.toLocal().year(), day.toLocal().month(), day.toLocal().day()).microsecondsSinceEpoch();
    return {midnight - 1'000'000, midnight + 86'400'000'000LL, false};
}

namespace {

void addPart(double part, double &total, int64_t &count) {
    total += part;
    if (part > 0) ++count;
}

void addCustom(std::vector<std::pair<QString, double>> &totals, const QString &method, double amount) {
    for (auto &[name, sum] : totals) {
        if (name == method) {
            sum += amount;
            return;
        }
    }
    totals.emplace_back(method, amount);
}

// Latest first; equal times by bill number, descending.
bool newerBill(const BillPtr &a, const BillPtr &b) {
    if (a->dateTime.isAtSameMomentAs(b->dateTime)) return a->billNumber > b->billNumber;
    return a->dateTime.isAfter(b->dateTime);
}

}  // namespace

DashboardData computeDashboardData(const Bills &live, const Bills &voided, bool businessDay) {
    DashboardData d;
    for (const BillPtr &bill : live) {
        const Bill &b = *bill;
        d.totalSales += b.total;
        d.taxTotal += b.cgst + b.sgst;
        d.discountTotal += b.discountAmount;
        const QString &type = b.orderType;
        if (type == QLatin1String("Dining")) {
            d.diningTotal += b.total;
            ++d.diningCount;
        } else if (type == QLatin1String("Parcel")) {
            d.parcelTotal += b.total;
            ++d.parcelCount;
        } else if (type == QLatin1String("Delivery")) {
            if (b.isPickup) {
                d.pickupTotal += b.total;
                ++d.pickupCount;
            } else if (!OrderChannel::isAggregator(b.channel)) {
                d.deliveryTotal += b.total;
                ++d.deliveryCount;
            }
        }
        const QString &method = b.paymentMethod;
        const bool split = method == QLatin1String("Split");
        addPart(method == QLatin1String("Cash") ? b.total : split ? b.splitCash : 0, d.cashTotal, d.cashCount);
        addPart(method == QLatin1String("UPI") ? b.total : 0, d.upiTotal, d.upiCount);
        addPart(method == QLatin1String("Card") ? b.total : split ? b.splitCard : 0, d.cardTotal, d.cardCount);
        addPart(method == QLatin1String("Credit") ? b.total : split ? b.splitCredit : 0, d.creditTotal, d.creditCount);
        if (method == QLatin1String("Pending")) {
            d.pendingTotal += b.total;
            ++d.pendingCount;
        }
        if (OrderChannel::isSettlementMethod(method)) {
            d.onlineTotal += b.total;
            if (b.total > 0) ++d.onlineCount;
        }
        if (b.isCustomMethod() && b.total > 0) addCustom(d.customMethodTotals, method, b.total);
    }
    d.billCount = int64_t(live.size());
    d.voidedBills = voided;
    if (businessDay) {
        std::stable_sort(d.voidedBills.begin(), d.voidedBills.end(),
                         [](const BillPtr &a, const BillPtr &b) { return a->dateTime.isAfter(b->dateTime); });
    } else {
        const auto voidTime = [](const BillPtr &b) { return b->cancelledAt.value_or(b->dateTime); };
        std::stable_sort(d.voidedBills.begin(), d.voidedBills.end(),
                         [&](const BillPtr &a, const BillPtr &b) { return voidTime(a).isAfter(voidTime(b)); });
    }
    d.allBills = live;
    d.allBills.insert(d.allBills.end(), d.voidedBills.begin(), d.voidedBills.end());
    std::stable_sort(d.allBills.begin(), d.allBills.end(), newerBill);
    return d;
}

DashboardData dashboardDataOf(const DayRange &range) {
    const BillIndex &index = BillIndex::of(DatabaseService::billsBox());
    const int64_t from = range.afterMicros + 1;
    return computeDashboardData(index.between(from, range.beforeMicros, false),
                                index.between(from, range.beforeMicros, true), range.businessDay);
}

bool shouldRollDay(const DateTime &lastTick, const DateTime &now, const DateTime &chosenDay) {
    return !sameDay(now, lastTick) && sameDay(chosenDay, lastTick);
}

}  // namespace features::dashboard
