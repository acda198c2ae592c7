/*
 * Reports takings per billing counter, sales per kitchen station, and stock against quantity sold.
 * Bills are first gathered into a fixed set of counter slots, and the slots then become labelled
 * rows with totals, so a caller that already has the slots can start at the second step. The
 * station and stock reports start from per-item sales and find an item's station through its
 * category.
 */
#include "features/reports/counter_report.h"

#include "core/utils/text_hash.h"
#include "models/restaurant_settings.h"

#include <QHash>

#include <algorithm>

namespace features::reports {

namespace {

// The shared fallback: a blank station, an unknown category and an item missing from the menu all
// end up in this one row.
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
    return counter_takings::keyOfSlot(counter_takings::slotOf(bill, billPrefix));
}

// Has to agree with the folding in billingCounterReportOf, or a bill's group would not match the
// row it was counted in. "W" becomes "1" only with several counters; other keys pass unchanged.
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
    // The flag tells a failed conversion from a real number, since toInt gives 0 for text it
    // cannot read.
    return whole ? n : 11;
}

// Cancelled bills in the live list are skipped, so a bill present in both lists adds to the voided
// figures only.
BillingCounterReport billingCounterReportOf(const ReportBillList &live, const ReportBillList &voided,
                                            const RestaurantSettings &settings) {
    counter_takings::Slots counters{};
    for (const auto &bill : live)
        if (!bill->isCancelled) counter_takings::addLive(counters, *bill, settings.billPrefix);
    for (const auto &bill : voided) counter_takings::addVoided(counters, *bill, settings.billPrefix);
    return billingCounterReportOf(counters, settings);
}

// Takes the slots by value, because folding changes them and the caller's copy must stay as it
// was.
BillingCounterReport billingCounterReportOf(counter_takings::Slots counters, const RestaurantSettings &settings) {
    using namespace counter_takings;
    // With two or more counters the single-till series counts as counter 1.
    const bool folded = settings.billingCounters >= 2 && counters[kWindowsTill].met;
    if (folded) {
        // The till's takings are put at index 1 of an otherwise empty set, so that merging the two
        // sets adds them to counter 1.
        Slots windows{};
        windows[1] = counters[kWindowsTill];
        addLater(counters, windows);
        // Cleared after the merge, or the same takings would appear in a second row and be counted
        // twice in the totals.
        counters[kWindowsTill] = Takings{};
    }
    BillingCounterReport report;
    // Slot order sets row order, with the unknown slot last. Slots that met no bill get no row.
    for (int slot = 1; slot <= kUnknown; ++slot) {
        const Takings &t = counters[size_t(slot)];
        if (!t.met) continue;
        BillingCounterRow row;
        // Copies only the takings part of the row; key, label and the till flag are filled in
        // after it.
        static_cast<Takings &>(row) = t;
        row.key = keyOfSlot(slot);
        row.label = billingCounterLabelOf(row.key);
        // True only for counter 1, and only when till takings were really merged into it.
        row.includesWindowsTill = folded && slot == 1;
        report.totalSales += row.sales;
        report.totalBills += row.bills;
        report.pendingTotal += row.pendingTotal;
        report.pendingCount += row.pendingCount;
        report.rows.push_back(std::move(row));
    }
    return report;
}

// A counter of " bar " gives "BAR", so spellings that differ only in case or outer spaces share a
// station.
QString stationOfCategory(const Category &category) {
    const QString station = category.counter.value_or(QString()).trimmed().toUpper();
    return station.isEmpty() ? kKitchen : station;
}

CounterReport counterReportOf(const std::vector<MenuItemSales> &sales, const std::vector<Category> &categories,
                              const std::vector<MenuItem> &items) {
    const QHash<QString, QString> stations = stationsByItem(categories, items);
    std::vector<CounterSales> rows;
    utils::TextMap<size_t> rowOfStation;
    for (const MenuItemSales &item : sales) {
        // Without this, an item with no line on an uncancelled bill could open a station row of
        // zeros.
        if (!item.anySold) continue;
        const QString station = stations.value(item.menuItemId, kKitchen);
        CounterSales &row = utils::rowFor(rows, rowOfStation, station, [&] { return CounterSales{station, 0, 0}; });
        row.revenue += item.sold.revenue;
        row.quantity += item.sold.qty;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CounterSales &a, const CounterSales &b) { return a.revenue > b.revenue; });
    CounterReport report;
    for (const CounterSales &row : rows) report.totalRevenue += row.revenue;
    report.rows = std::move(rows);
    return report;
}

std::vector<StockRow> stockReportOf(const std::vector<MenuItemSales> &sales, const std::vector<Category> &categories,
                                    const std::vector<MenuItem> &items) {
    QHash<QString, int64_t> sold;
    // insert replaces an earlier value, so this counts on one entry per menu item in the sales
    // list.
    for (const MenuItemSales &item : sales) sold.insert(item.menuItemId, item.sold.qty);
    const QHash<QString, QString> stations = stationsByItem(categories, items);
    std::vector<StockRow> rows;
    for (const MenuItem &m : items) {
        // An item without a stock figure is not tracked, which differs from a stock of 0: that one
        // is listed, and near the top.
        if (!m.stock) continue;
        rows.push_back({m.name, stations.value(m.id, kKitchen), *m.stock, sold.value(m.id, 0)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StockRow &a, const StockRow &b) { return a.stock < b.stock; });
    return rows;
}

}  // namespace features::reports
