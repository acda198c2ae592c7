#pragma once

// The parked carts of the dining seats: one line list per seat key, in memory only.

#include "core/state/state_notifier.h"
#include "models/bill.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace features::cashier {

// Seat key -> the seat's lines (folded), in the order the keys were first parked. A key is
// never kept with an empty list. Lists are shared between states, so parking one seat does
// not copy the others.
using ParkedLines = std::shared_ptr<const std::vector<BillItem>>;
using ParkedCarts = std::vector<std::pair<QString, ParkedLines>>;

class ActiveOrdersNotifier final : public state::StateNotifier<ParkedCarts> {
public:
    ActiveOrdersNotifier() : StateNotifier(ParkedCarts()) {}

    // An empty list removes the key.
    void saveItems(const QString &seatKey, std::vector<BillItem> items);
    std::vector<BillItem> getItems(const QString &seatKey) const;
    void clearSeat(const QString &seatKey);
    const ParkedCarts &clearAll();
    // The seats of `table` with parked lines, in the map's order.
    std::vector<int64_t> getOccupiedSeats(int64_t table) const;
};

}  // namespace features::cashier
