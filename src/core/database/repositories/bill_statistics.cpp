#include "core/database/repositories/bill_statistics.h"

#include "models/order_status.h"

#include <QHash>

#include <algorithm>

namespace bill_stats {

namespace {

constexpr int64_t kDayMicros = 24LL * 60 * 60 * 1000 * 1000;

DateTime midnightOf(const DateTime &at) {
    return DateTime::local(at.year(), at.month(), at.day());
}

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
    for (const auto &bill : bills) {
        const DateTime day = midnightOf(bill->dateTime);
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
    for (const auto &bill : bills) sales[bill->dateTime.hour()] += bill->total;
    return sales;
}

std::array<int64_t, 24> hourlyOrderCountOf(const Bills &bills) {
    std::array<int64_t, 24> counts{};
    for (const auto &bill : bills) ++counts[bill->dateTime.hour()];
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
            const QString key = line.variationName ? line.name + QLatin1Char('|') + *line.variationName : line.name;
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
