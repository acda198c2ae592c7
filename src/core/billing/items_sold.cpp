#include "core/billing/items_sold.h"

#include <algorithm>

void ItemsSold::add(const QString &key, const BillItem &line) {
    auto it = at_.find(key);
    if (it == at_.end()) {
        it = at_.emplace(key, rows_.size()).first;
        rows_.push_back({key, 0, 0});
    }
    ZItemRow &row = rows_[it->second];
    row.qty += line.finalQty();
    row.amount += line.total();
}

std::vector<ZItemRow> ItemsSold::top(std::size_t most) const {
    std::vector<ZItemRow> rows = rows_;
    std::stable_sort(rows.begin(), rows.end(), [](const ZItemRow &a, const ZItemRow &b) { return a.qty > b.qty; });
    if (rows.size() > most) rows.resize(most);
    return rows;
}
