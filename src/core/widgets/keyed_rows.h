#pragma once

// Row widgets kept per key in a box layout, or chips in a FlowLayout, for a list a watcher
// refreshes. sync() takes the new list: a new key gets a new row, a gone key's row goes, a kept
// row is redrawn only when its item changed, and the rows stand in the list's order. A refresh
// that leaves a row's item as it was leaves the row alone, so a tapped, focused or playing row
// survives what happens to the others.
//
//   rows_ = std::make_unique<widgets::KeyedRows<QString, Rider>>(
//       list, [this](const Rider &r) { return riderRow(r); });   // rows from index 0
//   rows_->sync(keyedBy(riders, &Rider::id));

#include "core/widgets/layout_clear.h"

#include <QBoxLayout>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace widgets {

template <typename Key, typename Item, typename Layout = QBoxLayout>
class KeyedRows {
public:
    using Make = std::function<QWidget *(const Item &item)>;
    // Redraws a kept row for its changed item; without one, a changed row is replaced by a new one.
    using Update = std::function<void(QWidget *row, const Item &item)>;

    // The rows stand in `layout` from index `first` on; what stands before (a heading) and after
    // (a stretch) stays where it is.
    KeyedRows(Layout *layout, Make make, Update update = {}, int first = 0)
        : layout_(layout), make_(std::move(make)), update_(std::move(update)), first_(first) {}
    KeyedRows(const KeyedRows &) = delete;
    KeyedRows &operator=(const KeyedRows &) = delete;

    // `items` in the order to show, each with its key; a repeated key counts once.
    void sync(const std::vector<std::pair<Key, Item>> &items) {
        QHash<Key, bool> seen;
        int position = first_;
        for (const auto &[key, item] : items) {
            if (seen.contains(key)) continue;
            seen.insert(key, true);
            auto it = rows_.find(key);
            if (it != rows_.end() && !it->row) it = rows_.erase(it), rows_.end();
            if (it == rows_.end()) {
                it = rows_.insert(key, Entry{make_(item), item});
            } else if (!(it->item == item)) {
                if (update_) {
                    update_(it->row, item);
                } else {
                    QWidget *fresh = make_(item);
                    layout_->insertWidget(layout_->indexOf(it->row), fresh);
                    drop(it->row);
                    it->row = fresh;
                }
                it->item = item;
            }
            if (layout_->indexOf(it->row) != position) {
                layout_->removeWidget(it->row);
                layout_->insertWidget(position, it->row);
            }
            ++position;
        }
        for (auto it = rows_.begin(); it != rows_.end();) {
            if (seen.contains(it.key())) {
                ++it;
                continue;
            }
            drop(it->row);
            it = rows_.erase(it);
        }
    }

    // Every row goes (the list became a note, a spinner, ...).
    void clear() { sync({}); }

    // The row of `key`, or null.
    QWidget *row(const Key &key) const {
        const auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : it->row.data();
    }
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.isEmpty(); }

private:
    struct Entry {
        QPointer<QWidget> row;
        Item item;
    };

    void drop(QWidget *row) {
        if (!row) return;
        layout_->removeWidget(row);
        dropWidget(row);  // off its parent at once: a search for named controls no longer finds it
    }

    Layout *layout_;
    Make make_;
    Update update_;
    int first_;
    QHash<Key, Entry> rows_;
};

// The (key, item) pairs of `items`, keyed by `key` (a member or any callable).
template <typename Item, typename KeyOf>
auto keyedBy(const std::vector<Item> &items, KeyOf key) {
    using Key = std::decay_t<std::invoke_result_t<KeyOf, const Item &>>;
    std::vector<std::pair<Key, Item>> out;
    out.reserve(items.size());
    for (const Item &item : items) out.emplace_back(std::invoke(key, item), item);
    return out;
}

}  // namespace widgets
