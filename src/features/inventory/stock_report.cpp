/*
 * Walks the items category by category and writes the report as one flat list of label/value
 * pairs. A category header has no value, and a pair of empty texts separates the groups. The grand
 * total and the number of low items are gathered on the same walk and added at the end.
 */
#include "features/inventory/stock_report.h"

#include "core/printer/ticket_dates.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_model.h"

namespace features::inventory {

namespace {

void add(ReportRows &rows, QString label, QString value) {
    rows.append(QPair<QString, QString>(std::move(label), std::move(value)));
}

}  // namespace

ReportRows stockReportRows(const InventoryItems &items, const RestaurantSettings &settings, double usedToday,
                           const RegionConfig &region) {
    // Collects the category names without repeats, in the order they print. The last loop adds a
    // category that neither list knows, so its items still reach the report. The comparison
    // respects case: "dairy" and "Dairy" would make two groups.
    QStringList order = inventoryCategories();
    for (const QString &custom : settings.customInventoryCategories)
        if (!order.contains(custom)) order.append(custom);
    for (const auto &item : items)
        if (!order.contains(item->category)) order.append(item->category);

    ReportRows rows;
    double total = 0;
    int low = 0;
    for (const QString &category : order) {
        // The list is by lower-cased name already; an item filed under "All" is a category too.
        InventoryItems inCategory;
        for (const auto &item : items)
            if (item->category == category) inCategory.push_back(item);
        // A category without items leaves no header and no subtotal.
        if (inCategory.empty()) continue;
        add(rows, category.toUpper(), QString());
        double subtotal = 0;
        for (const auto &item : inCategory) {
            // Negative stock counts as negative value: -2 at a rate of 320 gives -640 and lowers
            // the subtotal and the total.
            const double value = item->quantity * item->costRate;
            subtotal += value;
            if (isLow(*item)) ++low;
            const QString mark = isLow(*item) ? QStringLiteral("! ") : QString();
            // Quantity and unit are joined without a space, as in "! Tomato 2.5kg", where the mark
            // stands for low stock.
            add(rows, mark + item->name + QLatin1Char(' ') + qtyStr(item->quantity) + item->unit,
                moneyText(value, region));
        }
        add(rows, QStringLiteral("  subtotal"), moneyText(subtotal, region));
        add(rows, QString(), QString());
        total += subtotal;
    }
    // Without items there are no totals either, even when something was used today.
    if (rows.isEmpty()) return rows;
    add(rows, QStringLiteral("TOTAL STOCK VALUE"), moneyText(total, region));
    if (usedToday > 0) add(rows, QStringLiteral("Used today (COGS)"), moneyText(usedToday, region));
    if (low > 0) add(rows, QStringLiteral("Low stock items (!)"), QString::number(low));
    return rows;
}

QString stockReportDateText(const DateTime &at) {
    return ticket_dates::format(at, QStringLiteral("d MMM yyyy, h:mm AP"));
}

}  // namespace features::inventory
