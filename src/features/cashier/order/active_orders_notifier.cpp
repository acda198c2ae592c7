/*
 * Keeps the parked carts as one ordered list that is replaced as a whole. The writers copy the
 * state, edit the copy and hand it to setState, so the current state is not changed in place.
 */
#include "features/cashier/order/active_orders_notifier.h"

#include <algorithm>

namespace features::cashier {

namespace {

ParkedCarts::const_iterator find(const ParkedCarts &carts, const QString &seatKey) {
    return std::find_if(carts.begin(), carts.end(), [&](const auto &entry) { return entry.first == seatKey; });
}

}  // namespace

void ActiveOrdersNotifier::saveItems(const QString &seatKey, std::vector<BillItem> items) {
    if (items.empty()) {
        clearSeat(seatKey);
        return;
    }
    auto lines = std::make_shared<const std::vector<BillItem>>(std::move(items));
    ParkedCarts next = state();
    // A known seat keeps its place in the list and only gets new lines; a new one goes to the end.
    auto it = std::find_if(next.begin(), next.end(), [&](const auto &entry) { return entry.first == seatKey; });
    if (it == next.end()) {
        next.emplace_back(seatKey, std::move(lines));
    } else {
        it->second = std::move(lines);
    }
    setState(std::move(next));
}

std::vector<BillItem> ActiveOrdersNotifier::getItems(const QString &seatKey) const {
    auto it = find(state(), seatKey);
    return it == state().end() ? std::vector<BillItem>() : *it->second;
}

void ActiveOrdersNotifier::clearSeat(const QString &seatKey) {
    // Nothing is published when the seat has no parked cart.
    if (find(state(), seatKey) == state().end()) return;
    ParkedCarts next = state();
    next.erase(std::remove_if(next.begin(), next.end(), [&](const auto &entry) { return entry.first == seatKey; }),
               next.end());
    setState(std::move(next));
}

const ParkedCarts &ActiveOrdersNotifier::clearAll() {
    setState(ParkedCarts());
    return state();
}

std::vector<int64_t> ActiveOrdersNotifier::getOccupiedSeats(int64_t table) const {
    // The dash ends the table number: table 1 gives T1-, which T12-S3 does not match.
    const QString prefix = QStringLiteral("T%1-").arg(table);
    std::vector<int64_t> seats;
    for (const auto &[key, items] : state()) {
        if (!key.startsWith(prefix) || items->empty()) continue;
        const qsizetype at = key.indexOf(QLatin1String("-S"));
        bool ok = false;
        // For T4-S12 the marker is at 2 and the seat reads 12. Without a marker or a number after
        // it, ok stays false and the key is skipped.
        const int64_t seat = at < 0 ? 0 : key.mid(at + 2).toLongLong(&ok);
        if (ok) seats.push_back(seat);
    }
    return seats;
}

}  // namespace features::cashier
