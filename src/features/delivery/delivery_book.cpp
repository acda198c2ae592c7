/*
 * Folds changes into a hash of orders by id, two time-sorted indexes and a log of recent puts. put
 * and remove keep these together, and the range reads look up each index key in the hash without a
 * check, so every key needs its order there.
 */
#include "features/delivery/delivery_book.h"

#include <algorithm>

namespace features::delivery {

namespace {

// Enough for the changes between two lists many times over; a listener further behind looks at
// every order once.
constexpr std::size_t kRememberedChanges = 4'096;

// An undelivered order has no key and so stays out of the delivery index.
std::optional<int64_t> deliveredKey(const WaiterOrder &order) {
    if (!order.deliveredAt) return std::nullopt;
    return order.deliveredAt->microsecondsSinceEpoch();
}

}  // namespace

// Removals go before puts, so an id found in both ends up in the book.
void DeliveryBook::apply(const Changes &changes) {
    if (changes.reset) clear();
    for (const QString &id : changes.removed) remove(id);
    for (const auto &[id, order] : changes.changed) put(id, order);
}

void DeliveryBook::put(const QString &id, WaiterOrder order) {
    // The old index keys are built from the stored order's times, so they must go before the new
    // order replaces it; a changed time would otherwise leave a stale key.
    remove(id);
    changes_.emplace_back(++stamp_, id);
    if (changes_.size() > kRememberedChanges) {
        // The 4,097th put drops stamp 1: changedSince(0) then answers false, while changedSince(1)
        // still has all it needs.
        forgotBefore_ = changes_.front().first;
        changes_.pop_front();
    }
    created_.insert(Key{order.createdAt.microsecondsSinceEpoch(), id});
    if (const auto at = deliveredKey(order)) delivered_.insert(Key{*at, id});
    byId_.insert(id, std::move(order));
}

void DeliveryBook::remove(const QString &id) {
    const auto it = byId_.constFind(id);
    if (it == byId_.constEnd()) return;
    created_.erase(Key{it->createdAt.microsecondsSinceEpoch(), id});
    if (const auto at = deliveredKey(*it)) delivered_.erase(Key{*at, id});
    byId_.erase(it);
}

void DeliveryBook::clear() {
    byId_.clear();
    created_.clear();
    delivered_.clear();
    changes_.clear();
    // The stamp is not reset. A listener behind it must look at everything; one already level with
    // it gets the puts that follow.
    forgotBefore_ = stamp_;
}

Orders DeliveryBook::all() const {
    Orders orders;
    orders.reserve(byId_.size());
    forEach([&](const WaiterOrder &order) { orders.push_back(order); });
    return orders;
}

Orders DeliveryBook::ordersOf(const Index &index, const DateTime &from, const std::optional<DateTime> &to) const {
    Orders orders;
    within(index, from, to, [&](const QString &id) { orders.push_back(byId_.find(id).value()); });
    return orders;
}

Orders DeliveryBook::createdWithin(const DateTime &from, const std::optional<DateTime> &to) const {
    return ordersOf(created_, from, to);
}

Orders DeliveryBook::deliveredWithin(const DateTime &from, const std::optional<DateTime> &to) const {
    return ordersOf(delivered_, from, to);
}

// An order created yesterday and delivered today is found for today through the delivery index
// alone. That index is sorted by delivery time, so the keys are rebuilt from creation times and
// sorted again.
Orders DeliveryBook::touching(const DateTime &from, const std::optional<DateTime> &to) const {
    std::vector<Key> keys;
    QSet<QString> seen;
    within(created_, from, to, [&](const QString &id) {
        seen.insert(id);
        keys.push_back(Key{byId_.find(id)->createdAt.microsecondsSinceEpoch(), id});
    });
    within(delivered_, from, to, [&](const QString &id) {
        if (seen.contains(id)) return;
        keys.push_back(Key{byId_.find(id)->createdAt.microsecondsSinceEpoch(), id});
    });
    std::sort(keys.begin(), keys.end(), NewestFirst());
    Orders orders;
    orders.reserve(keys.size());
    for (const Key &key : keys) orders.push_back(byId_.find(key.second).value());
    return orders;
}

state::Stream<DeliveryBookView> deliveryBookStream(state::Stream<DeliveryBook::Changes> changes) {
    return state::Stream<DeliveryBookView>([changes = std::move(changes)](state::Stream<DeliveryBookView>::OnData onData,
                                                                         state::Stream<DeliveryBookView>::OnError onError) {
        auto book = std::make_shared<DeliveryBook>();
        auto version = std::make_shared<uint64_t>(0);
        return changes.listen(
            [book, version, onData](const DeliveryBook::Changes &next) {
                book->apply(next);
                // The same book is handed out every time, so only the version makes one view
                // differ from the last.
                onData(DeliveryBookView{book, ++*version});
            },
            onError);
    });
}

DeliveryBookView deliveryBookOf(const Orders &orders) {
    auto book = std::make_shared<DeliveryBook>();
    // For a repeated id the later order wins.
    for (const WaiterOrder &order : orders) book->put(order.id, order);
    return DeliveryBookView{book, 1};
}

}  // namespace features::delivery
