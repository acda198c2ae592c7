#pragma once

// Every delivery order this device knows, kept by document id from the live list's changes, with
// an index by creation time and one by delivery time: one changed order costs a few index steps,
// and the day's figures read only the day's orders instead of walking a year of them.

#include "core/state/stream.h"
#include "features/delivery/delivery_figures.h"
#include "features/waiter/order/waiter_order_service.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace features::delivery {

class DeliveryBook {
public:
    using Changes = waiter::WaiterOrderService::OrderChanges;

    // A reset empties the book before its orders go in.
    void apply(const Changes &changes);
    void put(const QString &id, WaiterOrder order);
    void remove(const QString &id);
    void clear();

    std::size_t size() const { return byId_.size(); }

    // A count that moves with every order put into the book. changedSince hands `fn` each order
    // put after `stamp` (and still in the book) and answers true; false when the book cannot
    // tell (it was emptied since, or forgot that far back), and then it hands nothing.
    uint64_t stamp() const { return stamp_; }
    template <typename Fn>
    bool changedSince(uint64_t stamp, Fn &&fn) const {
        if (stamp < forgotBefore_) return false;
        auto it = std::upper_bound(changes_.begin(), changes_.end(), stamp,
                                   [](uint64_t at, const std::pair<uint64_t, QString> &change) { return at < change.first; });
        for (; it != changes_.end(); ++it) {
            const auto found = byId_.constFind(it->second);
            if (found != byId_.cend()) fn(found.value());
        }
        return true;
    }

    // Every order, newest created first (equal times by id).
    Orders all() const;
    template <typename Fn>
    void forEach(Fn &&fn) const {
        for (const Key &key : created_) fn(byId_.find(key.second).value());
    }
    // Every order in no particular order, for passes that look at each order on its own.
    template <typename Fn>
    void forEachUnordered(Fn &&fn) const {
        for (auto it = byId_.cbegin(); it != byId_.cend(); ++it) fn(it.value());
    }
    // The orders created, or delivered, at or after `from` and at or before `to` (none: no end),
    // newest first. A superset of any test on those bounds, which the caller still applies.
    Orders createdWithin(const DateTime &from, const std::optional<DateTime> &to) const;
    Orders deliveredWithin(const DateTime &from, const std::optional<DateTime> &to) const;
    // Created or delivered within the bounds, each once, newest created first.
    Orders touching(const DateTime &from, const std::optional<DateTime> &to) const;

private:
    using Key = std::pair<int64_t, QString>;  // (time in µs, id)
    struct NewestFirst {
        bool operator()(const Key &a, const Key &b) const {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        }
    };
    using Index = std::set<Key, NewestFirst>;

    template <typename Fn>
    static void within(const Index &index, const DateTime &from, const std::optional<DateTime> &to, Fn &&fn) {
        auto it = to ? index.lower_bound(Key{to->microsecondsSinceEpoch(), QString()}) : index.begin();
        const auto end = index.lower_bound(Key{from.microsecondsSinceEpoch() - 1, QString()});
        for (; it != end; ++it) fn(it->second);
    }
    Orders ordersOf(const Index &index, const DateTime &from, const std::optional<DateTime> &to) const;

    QHash<QString, WaiterOrder> byId_;
    Index created_;
    Index delivered_;
    // The latest puts, oldest first, as (stamp, id); older ones are forgotten.
    std::deque<std::pair<uint64_t, QString>> changes_;
    uint64_t stamp_ = 0;
    uint64_t forgotBefore_ = 0;
};

// What the book's provider holds: the live book and its change count. The book is changed in
// place by its stream on this thread; a new count tells the readers to read it again.
struct DeliveryBookView {
    std::shared_ptr<const DeliveryBook> book;
    uint64_t version = 0;
    bool operator==(const DeliveryBookView &) const = default;
};

// The book folded from a stream of changes, one book per listener.
state::Stream<DeliveryBookView> deliveryBookStream(state::Stream<DeliveryBook::Changes> changes);
// A book holding `orders` as they are (screens and tests).
DeliveryBookView deliveryBookOf(const Orders &orders);

}  // namespace features::delivery
