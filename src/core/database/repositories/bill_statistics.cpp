#include "core/database/repositories/bill_statistics.h"

#include "core/database/repositories/dated_queries.h"
#include "models/order_status.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace bill_stats {

namespace {

constexpr int64_t kHourMicros = 60LL * 60 * 1000 * 1000;
constexpr int64_t kDayMicros = 24 * kHourMicros;

using dated_queries::midnightOf;

// The calendar day and hour of bill times. Reading the local calendar costs a time-zone lookup,
// and a report's bills come day by day, so the last local day is remembered: inside it the
// hour follows from the time since midnight whenever the day has 24 even hours.
class Calendar {
public:
    DateTime midnightOf(const DateTime &at) {
        if (at.isUtc()) return dated_queries::midnightOf(at);
        return dayOf(at).midnight;
    }
    int hourOf(const DateTime &at) {
        if (at.isUtc()) return at.hour();
        const Day &day = dayOf(at);
        if (!day.evenHours) return at.hour();
        return int((at.microsecondsSinceEpoch() - day.start) / kHourMicros);
    }

private:
    struct Day {
        DateTime midnight;
        int64_t start = 0, end = 0;
        bool evenHours = false;
    };
    const Day &dayOf(const DateTime &at) {
        const int64_t t = at.microsecondsSinceEpoch();
        if (day_ && t >= day_->start && t < day_->end) return *day_;
        Day d;
        d.midnight = at.startOfDay();
        d.start = d.midnight.microsecondsSinceEpoch();
        d.end = d.midnight.addDays(1).microsecondsSinceEpoch();
        const DateTime lastMoment = DateTime::fromMicrosecondsSinceEpoch(d.end - 1);
        d.evenHours =
            d.end - d.start == kDayMicros && d.midnight.timeZoneOffsetMinutes() == lastMoment.timeZoneOffsetMinutes();
        day_ = d;
        return *day_;
    }
    std::optional<Day> day_;
};

// Replaces the amount of a key already present in its place, else adds the key last.
void setAmount(KeyedAmounts<double> &amounts, const QString &key, double amount) {
    for (auto &[k, v] : amounts.entries) {
        if (k == key) {
            v = amount;
            return;
        }
    }
    amounts.entries.emplace_back(key, amount);
}

}  // namespace

std::vector<DaySales> dailySalesOf(const Bills &bills, const DateTime &from, const DateTime &to) {
    std::vector<DaySales> days;
    QHash<int64_t, std::size_t> at;
    const int64_t last = midnightOf(to).microsecondsSinceEpoch();
    for (DateTime day = midnightOf(from); day.microsecondsSinceEpoch() <= last; day = day.addMicroseconds(kDayMicros)) {
        at.insert(day.microsecondsSinceEpoch(), days.size());
        days.push_back(DaySales{day, 0});
    }
    Calendar calendar;
    for (const auto &bill : bills) {
        const DateTime day = calendar.midnightOf(bill->dateTime);
        auto it = at.constFind(day.microsecondsSinceEpoch());
        if (it == at.constEnd()) {
            it = at.insert(day.microsecondsSinceEpoch(), days.size());
            days.push_back(DaySales{day, 0});
        }
        days[*it].amount += bill->total;
    }
    return days;
}

std::array<double, 24> hourlySalesOf(const Bills &bills) {
    std::array<double, 24> sales{};
    Calendar calendar;
    for (const auto &bill : bills) sales[calendar.hourOf(bill->dateTime)] += bill->total;
    return sales;
}

std::array<int64_t, 24> hourlyOrderCountOf(const Bills &bills) {
    std::array<int64_t, 24> counts{};
    Calendar calendar;
    for (const auto &bill : bills) ++counts[calendar.hourOf(bill->dateTime)];
    return counts;
}

int peakHourOf(const Bills &bills) {
    const std::array<int64_t, 24> counts = hourlyOrderCountOf(bills);
    int peak = 0;
    for (int hour = 1; hour < 24; ++hour) {
        if (counts[hour] > counts[peak]) peak = hour;
    }
    return peak;
}

VegNonVeg vegNonVegOf(const Bills &bills) {
    VegNonVeg split;
    for (const auto &bill : bills) {
        for (const BillItem &line : bill->items) {
            LineFigures &side = line.isVeg ? split.veg : split.nonVeg;
            side.qty += line.finalQty();
            side.revenue += line.total();
        }
    }
    return split;
}

KeyedAmounts<double> paymentBreakdownOf(const Bills &bills) {
    double cash = 0, upi = 0, card = 0, credit = 0, pending = 0;
    KeyedAmounts<double> partners, custom;
    for (const auto &bill : bills) {
        cash += bill->cashPortion();
        card += bill->cardPortion();
        credit += bill->creditPortion();
        if (bill->paymentMethod == QLatin1String("UPI")) upi += bill->total;
        if (bill->paymentMethod == QLatin1String("Pending")) pending += bill->total;
        if (!(bill->total > 0)) continue;
        if (OrderChannel::isSettlementMethod(bill->paymentMethod)) {
            partners.add(bill->paymentDisplay(), bill->total);
        } else if (bill->isCustomMethod()) {
            custom.add(bill->paymentMethod, bill->total);
        }
    }
    KeyedAmounts<double> breakdown{
        {QStringLiteral("Cash"), cash}, {QStringLiteral("UPI"), upi}, {QStringLiteral("Card"), card}};
    if (credit > 0) breakdown.entries.emplace_back(QStringLiteral("Credit"), credit);
    if (pending > 0) breakdown.entries.emplace_back(QStringLiteral("Pending"), pending);
    for (const auto &[label, amount] : partners.entries) setAmount(breakdown, label, amount);
    for (const auto &[method, amount] : custom.entries) setAmount(breakdown, method, amount);
    return breakdown;
}

std::vector<ItemSales> topSellingItemsOf(const Bills &bills) {
    std::vector<ItemSales> rows;
    QHash<QString, std::size_t> at;
    for (const auto &bill : bills) {
        for (const BillItem &line : bill->items) {
            // Most lines have no size: their name is the key as it stands, not a copy.
            const QString sized = line.variationName ? line.name + QLatin1Char('|') + *line.variationName : QString();
            const QString &key = line.variationName ? sized : line.name;
            auto it = at.constFind(key);
            if (it == at.constEnd()) {
                const bool named = line.variationName && !line.variationName->isEmpty();
                at.insert(key, rows.size());
                rows.push_back(ItemSales{named ? line.name + QStringLiteral(" - ") + *line.variationName : line.name,
                                         line.finalQty(), line.total(), line.price, line.isVeg, 1});
                continue;
            }
            ItemSales &row = rows[*it];
            row.qty += line.finalQty();
            row.revenue += line.total();
            ++row.orders;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ItemSales &a, const ItemSales &b) { return a.qty > b.qty; });
    return rows;
}

}  // namespace bill_stats
