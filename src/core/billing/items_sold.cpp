/*
 * Adds bill lines up by key and lists the rows with the largest quantities first.
 */
#include "core/billing/items_sold.h"

#include <algorithm>

void ItemsSold::add(const QString &key, const BillItem &line) {
    ZItemRow &row = utils::rowFor(rows_, at_, key, [&] { return ZItemRow{key, 0, 0}; });
    row.qty += line.finalQty();
    row.amount += line.total();
}

std::vector<ZItemRow> ItemsSold::top(std::size_t most) const {
    std::vector<ZItemRow> rows = rows_;
    // Stable, so rows with equal quantities keep their order in rows_.
    std::stable_sort(rows.begin(), rows.end(), [](const ZItemRow &a, const ZItemRow &b) { return a.qty > b.qty; });
    if (rows.size() > most) rows.resize(most);
    return rows;
}
