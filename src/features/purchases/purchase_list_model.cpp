/*
 * Turns the bills, the stock categories, the search text and the chosen chip into one plain value
 * naming the chips, cards and message to show, and words the texts of cards and detail lines.
 * Nothing here keeps state. billsView takes its chips from billCategories and filters with
 * categoryOf, which billCategories also uses, so a category offered as a chip has at least one
 * line behind it.
 */
#include "features/purchases/purchase_list_model.h"

#include "features/inventory/inventory_constants.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace features::purchases {

QString categoryOf(const PurchaseItem &line, const StockCategories &stock) {
    return badgeCategoryOf(line, stock).value_or(QStringLiteral("Other"));
}

// An empty category counts as missing, both on the line and in the stock map, so the search moves
// on to the next source instead of returning an empty badge.
std::optional<QString> badgeCategoryOf(const PurchaseItem &line, const StockCategories &stock) {
    if (line.category && !line.category->isEmpty()) return *line.category;
    if (line.inventoryItemId) {
        const auto found = stock.constFind(*line.inventoryItemId);
        if (found != stock.constEnd() && !found->isEmpty()) return *found;
    }
    return std::nullopt;
}

QStringList billCategories(const std::vector<PurchaseBill> &bills, const StockCategories &stock) {
    QSet<QString> present;
    for (const PurchaseBill &bill : bills)
        for (const PurchaseItem &line : bill.items) present.insert(categoryOf(line, stock));
    QStringList ordered;
    // remove() is true just for a category that was present, so one loop picks the built-in ones
    // in their order and leaves the rest in the set. A QSet has no fixed order, hence the sort
    // below.
    for (const QString &builtIn : inventory::inventoryCategories())
        if (present.remove(builtIn)) ordered << builtIn;
    QStringList others(present.begin(), present.end());
    std::sort(others.begin(), others.end());  // by UTF-16 code units
    return ordered + others;
}

BillsView billsView(const std::vector<PurchaseBill> &bills, const StockCategories &stock, const QString &search,
                    const QString &chosen) {
    BillsView view;
    if (bills.empty()) {
        view.noBills = true;
        return view;
    }
    const QStringList categories = billCategories(bills, stock);
    if (categories.size() >= 2) view.chips = QStringList{kAllCategories} + categories;
    // A chip whose last line is gone falls back to "All", so the list is not filtered by a
    // category that no longer exists.
    view.chosen = categories.contains(chosen) ? chosen : kAllCategories;
    const QString query = search.trimmed().toLower();
    for (int i = 0; i < int(bills.size()); ++i) {
        const PurchaseBill &bill = bills[i];
        if (!query.isEmpty()) {
            bool match = bill.number.toLower().contains(query) || bill.supplierName.toLower().contains(query) ||
                         bill.supplierInvoiceNo.toLower().contains(query);
            for (const PurchaseItem &line : bill.items) match = match || line.name.toLower().contains(query);
            if (!match) continue;
        }
        if (view.chosen != kAllCategories &&
            std::none_of(bill.items.begin(), bill.items.end(),
                         [&](const PurchaseItem &line) { return categoryOf(line, stock) == view.chosen; }))
            continue;
        view.shown.push_back(i);
    }
    if (view.shown.empty()) {
        // Without a query "All" keeps each bill, so an empty result under "All" means a search was
        // typed. The second text is left for a chip with no search.
        if (!query.isEmpty() || view.chosen == kAllCategories)
            view.message = QStringLiteral("No purchases match \"%1\"").arg(search);
        else
            view.message = QStringLiteral("No purchases under %1").arg(view.chosen);
    }
    return view;
}

QString dayMonthYear(const DateTime &date) {
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString cardSubtitle(const PurchaseBill &bill) {
    const QString supplier = bill.supplierName.isEmpty() ? QStringLiteral("No supplier") : bill.supplierName;
    return QStringLiteral("%1 · %2 · %3 item(s)").arg(supplier, dayMonthYear(bill.date)).arg(bill.items.size());
}

QString shortQuantity(double qty) {
    // The bound keeps the cast within long long, and the finite test keeps infinity and NaN away
    // from it: 3.0 gives "3", while 2.5 goes on to the decimal form.
    if (std::isfinite(qty) && qty == std::trunc(qty) && std::fabs(qty) < 1e15)
        return QString::number(static_cast<long long>(qty));
    return QString::number(qty, 'g', QLocale::FloatingPointShortest);
}

QString detailLineText(const PurchaseItem &line) {
    // One arg call with three strings fills the places in a single pass, so a "%2" inside an item
    // name stays as it is.
    return QStringLiteral("%1  ×%2 %3").arg(line.name, shortQuantity(line.qty), line.unit);
}

}  // namespace features::purchases
