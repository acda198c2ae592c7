#include "features/reports/counter_report.h"

#include "core/billing/counter_series.h"
#include "core/billing/series_labels.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace features::reports {

namespace {

const QString kKitchen = QStringLiteral("KITCHEN");

// Station by menu item id, through the item's category.
QHash<QString, QString> stationsByItem(const std::vector<Category> &categories, const std::vector<MenuItem> &items) {
    QHash<QString, QString> byCategory;
    for (const Category &c : categories) byCategory.insert(c.id, stationOfCategory(c));
    QHash<QString, QString> byItem;
    for (const MenuItem &m : items) byItem.insert(m.id, byCategory.value(m.categoryId, kKitchen));
    return byItem;
}

}  // namespace

QString billingCounterKeyOf(const Bill &bill, const QString &billPrefix) {
    const QString counterId = bill.counterId.value_or(QString()).trimmed();
    if (!counterId.isEmpty()) return CounterSeries::normaliseCounterId(counterId);
    const QString marker = markerOfBillNumber(bill.billNumber, billPrefix);
    if (marker.isEmpty()) return QStringLiteral("1");
    if (marker.size() == 2) return marker.mid(1);
    return marker;
}

QString billingCounterGroupKey(const QString &key, bool severalCounters) {
    return severalCounters && key == QLatin1String("W") ? QStringLiteral("1") : key;
}

QString billingCounterLabelOf(const QString &key) {
    if (key == QLatin1String("W")) return QStringLiteral("Windows Till");
    if (key == QLatin1String("?")) return QStringLiteral("Unknown");
    return QStringLiteral("Counter ") + key;
}

int billingCounterOrder(const QString &key) {
    if (key == QLatin1String("W")) return 10;
    if (key == QLatin1String("?")) return 11;
    bool whole = false;
    const int n = key.toInt(&whole);
    return whole ? n : 11;
}

BillingCounterReport billingCounterReportOf(const ReportBillList &live, const ReportBillList &voided,
                                            const RestaurantSettings &settings) {
    const bool several = settings.billingCounters >= 2;
    std::map<QString, BillingCounterRow> rows;
    bool folded = false;
    auto rowOf = [&](const Bill &bill) -> BillingCounterRow & {
        const QString key = billingCounterKeyOf(bill, settings.billPrefix);
        const QString group = billingCounterGroupKey(key, several);
        if (group != key) folded = true;
        BillingCounterRow &row = rows[group];
        row.key = group;
        return row;
    };
    for (const auto &bill : live) {
        if (bill->isCancelled) continue;
        BillingCounterRow &row = rowOf(*bill);
        const QString &method = bill->paymentMethod;
        if (method == QLatin1String("Pending")) {
            ++row.pendingCount;
            row.pendingTotal += bill->total;
            continue;
        }
        ++row.bills;
        row.sales += bill->total;
        row.discounts += bill->discountAmount;
        if (method == QLatin1String("Cash")) row.cash += bill->total;
        if (method == QLatin1String("Card")) row.card += bill->total;
        if (method == QLatin1String("Credit")) row.credit += bill->total;
        if (method == QLatin1String("Split")) {
            row.cash += bill->splitCash;
            row.card += bill->splitCard;
            row.credit += bill->splitCredit;
        }
        if (method == QLatin1String("UPI")) row.upi += bill->total;
        if (method == QLatin1String("COD")) row.cod += bill->total;
        if (OrderChannel::isSettlementMethod(method)) row.online += bill->total;
        if (bill->isCustomMethod()) row.other += bill->total;
    }
    for (const auto &bill : voided) {
        BillingCounterRow &row = rowOf(*bill);
        ++row.voidCount;
        row.voidTotal += bill->total;
    }
    BillingCounterReport report;
    for (auto &[key, row] : rows) {
        row.label = billingCounterLabelOf(key);
        row.includesWindowsTill = folded && key == QLatin1String("1");
        report.rows.push_back(row);
    }
    std::stable_sort(report.rows.begin(), report.rows.end(),
                     [](const BillingCounterRow &a, const BillingCounterRow &b) {
                         return billingCounterOrder(a.key) < billingCounterOrder(b.key);
                     });
    for (const BillingCounterRow &row : report.rows) {
        report.totalSales += row.sales;
        report.totalBills += row.bills;
        report.pendingTotal += row.pendingTotal;
        report.pendingCount += row.pendingCount;
    }
    return report;
}

QString stationOfCategory(const Category &category) {
    const QString station = category.counter.value_or(QString()).trimmed().toUpper();
    return station.isEmpty() ? kKitchen : station;
}

CounterReport counterReportOf(const ReportBillList &live, const std::vector<Category> &categories,
                              const std::vector<MenuItem> &items) {
    const QHash<QString, QString> stations = stationsByItem(categories, items);
    std::vector<CounterSales> rows;
    QHash<QString, size_t> at;
    for (const auto &bill : live) {
        if (bill->isCancelled) continue;
        for (const BillItem &line : bill->items) {
            const QString station = stations.value(line.menuItemId, kKitchen);
            auto found = at.constFind(station);
            if (found == at.constEnd()) {
                found = at.insert(station, rows.size());
                rows.push_back({station, 0, 0});
            }
            CounterSales &row = rows[*found];
            row.revenue += line.total();
            row.quantity += line.finalQty();
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CounterSales &a, const CounterSales &b) { return a.revenue > b.revenue; });
    CounterReport report;
    for (const CounterSales &row : rows) report.totalRevenue += row.revenue;
    report.rows = std::move(rows);
    return report;
}

std::vector<StockRow> stockReportOf(const ReportBillList &live, const std::vector<Category> &categories,
                                    const std::vector<MenuItem> &items) {
    QHash<QString, int64_t> sold;
    for (const auto &bill : live) {
        if (bill->isCancelled) continue;
        for (const BillItem &line : bill->items) sold[line.menuItemId] += line.finalQty();
    }
    const QHash<QString, QString> stations = stationsByItem(categories, items);
    std::vector<StockRow> rows;
    for (const MenuItem &m : items) {
        if (!m.stock) continue;
        rows.push_back({m.name, stations.value(m.id, kKitchen), *m.stock, sold.value(m.id, 0)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StockRow &a, const StockRow &b) { return a.stock < b.stock; });
    return rows;
}

}  // namespace features::reports
