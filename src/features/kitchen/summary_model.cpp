/*
 * Adds up the unfinished lines of the waiting orders per dish in a single pass. Each line is
 * turned into a key, the key leads to a position in the dish list, and quantity, order label and
 * note are added to the dish there. The list is sorted only after the pass, because the stored
 * positions would no longer fit a sorted list.
 */
#include "features/kitchen/summary_model.h"

#include "core/utils/number_format.h"

#include <QHash>

#include <algorithm>

namespace features::kitchen {

namespace {

void addOnce(QStringList &list, const QString &text) {
    if (!list.contains(text)) list.push_back(text);
}

// Lines are the same dish when name and variation agree apart from case: "Dosa" with "Masala"
// gives "dosa - masala". Only the outer blanks are cut, so a blank between name and dash still
// makes a different key.
QString dishKey(const WaiterOrderItem &item) {
    QString key = item.name;
    if (item.variationName && !item.variationName->isEmpty()) key += QStringLiteral(" - ") + *item.variationName;
    return key.toLower().trimmed();
}

}  // namespace

QString summaryOrderLabel(const WaiterOrder &order) {
    if (order.orderType == QLatin1String("Delivery"))
        return QStringLiteral("DELIVERY · ") + order.customerName.value_or(QStringLiteral("Order"));
    if (order.orderType == QLatin1String("Parcel"))
        return QStringLiteral("PARCEL · ") + order.customerName.value_or(QStringLiteral("Counter"));
    // Pads to two digits: 5 gives T-05, 12 gives T-12 and 120 stays T-120.
    return QStringLiteral("T-%1").arg(order.tableNumber, 2, 10, QLatin1Char('0'));
}

KitchenSummary kitchenSummary(const std::vector<WaiterOrder> &orders) {
    KitchenSummary summary;
    QStringList waiting;
    QHash<QString, int> indexByKey;
    for (const WaiterOrder &order : orders) {
        if (order.status != OrderStatus::pending && order.status != OrderStatus::placed &&
            order.status != OrderStatus::preparing)
            continue;
        const QString label = summaryOrderLabel(order);
        // Added before the lines are looked at, so an order whose lines are all done still counts
        // as waiting. Two orders of one table share a label and count once.
        addOnce(waiting, label);
        for (const WaiterOrderItem &item : order.items) {
            if (item.isDone) continue;
            const QString key = dishKey(item);
            auto found = indexByKey.constFind(key);
            if (found == indexByKey.constEnd()) {
                // An index is stored, not a pointer, because push_back may move the dishes in
                // memory.
                found = indexByKey.insert(key, int(summary.dishes.size()));
                // Starts at quantity 0, since the shared code below adds this first line like any
                // later one.
                summary.dishes.push_back({item.displayName(), item.isVeg, 0, {}, {}});
            }
            SummaryDish &dish = summary.dishes[size_t(*found)];
            dish.quantity += item.quantity;
            addOnce(dish.orderLabels, label);
            const QString note = item.note.value_or(QString()).trimmed();
            if (!note.isEmpty()) addOnce(dish.notes, note);
            summary.totalItems += item.quantity;
        }
    }
    std::stable_sort(summary.dishes.begin(), summary.dishes.end(),
                     [](const SummaryDish &a, const SummaryDish &b) { return a.quantity > b.quantity; });
    summary.waitingLabels = int(waiting.size());
    return summary;
}

QString dishLabelsLine(const SummaryDish &dish) {
    const qsizetype n = dish.orderLabels.size();
    QString line = fmt::counted(n, QStringLiteral("table"), QStringLiteral("tables")) + QStringLiteral(" · ");
    line += dish.orderLabels.mid(0, 4).join(QStringLiteral(" · "));
    // With 6 labels, four are listed and "+2" follows; with 4 there is no suffix.
    if (n > 4) line += QStringLiteral(" +%1").arg(n - 4);
    return line;
}

}  // namespace features::kitchen
