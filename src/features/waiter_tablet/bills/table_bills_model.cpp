/*
 * Groups the live orders of a table into seats, keeps the selected seat valid as that list
 * changes, and words the results of moves and merges. The functions hold no state and copy what
 * they return. Grouping and lookup both go through billSeatOf, so a seat shown as 1 also finds its
 * orders stored with seat 0.
 */
#include "features/waiter_tablet/bills/table_bills_model.h"

#include <algorithm>

namespace features::waiter_tablet {

int64_t billSeatOf(const WaiterOrder &order) {
    return order.seatNumber == 0 ? 1 : order.seatNumber;
}

// Orders with seats 0, 1 and 3 give the keys 1 and 3, the first holding two orders. A seat without
// orders has no key.
std::map<int64_t, std::vector<WaiterOrder>> seatsOfTable(const std::vector<WaiterOrder> &active, int64_t table) {
    std::map<int64_t, std::vector<WaiterOrder>> seats;
    for (const WaiterOrder &o : active)
        if (o.tableNumber == table) seats[billSeatOf(o)].push_back(o);
    return seats;
}

// A returned seat is always a key of `seats`, so callers may use at() on it. With seats 2 and 5
// and a selection of 3, the answer is 2.
std::optional<int64_t> followSelection(const std::map<int64_t, std::vector<WaiterOrder>> &seats,
                                       std::optional<int64_t> selected) {
    if (seats.empty()) return std::nullopt;
    if (selected && seats.contains(*selected)) return selected;
    return seats.begin()->first;
}

QString occupiedLine(std::size_t seats) {
    if (seats == 0) return QStringLiteral("No bills yet");
    return QStringLiteral("%1 %2 OCCUPIED").arg(seats).arg(seats == 1 ? QStringLiteral("SEAT") : QStringLiteral("SEATS"));
}

// Passing seat 0 finds nothing, as billSeatOf never returns 0.
std::vector<WaiterOrder> ordersOfSeat(const std::vector<WaiterOrder> &active, int64_t table, int64_t seat) {
    std::vector<WaiterOrder> orders;
    for (const WaiterOrder &o : active)
        if (o.tableNumber == table && billSeatOf(o) == seat) orders.push_back(o);
    return orders;
}

// A table absent from `tables` counts as not taken: a move then goes ahead, a merge stops.
bool seatTaken(const std::vector<waiter::TableSummary> &tables, int64_t table, int64_t seat) {
    const auto found = std::find_if(tables.begin(), tables.end(),
                                    [&](const waiter::TableSummary &t) { return t.number == table; });
    return found != tables.end() && found->occupiedSeats.contains(seat);
}

QString moveMessage(bool ok, int64_t thisTable, int64_t targetTable, int64_t targetSeat) {
    if (!ok) return QStringLiteral("Could not move. Try again.");
    if (targetTable == thisTable) return QStringLiteral("Moved to seat %1.").arg(targetSeat);
    return QStringLiteral("Moved to Table %1, seat %2.").arg(targetTable).arg(targetSeat);
}

QString mergeSeatMessage(bool ok, int64_t targetTable, int64_t targetSeat) {
    if (!ok) return QStringLiteral("Could not merge. Try again.");
    return QStringLiteral("Merged into T%1 S%2 — one bill now.").arg(targetTable).arg(targetSeat);
}

QString mergeTablesMessage(bool ok, std::size_t tables, int64_t thisTable, int64_t targetSeat) {
    if (!ok) return QStringLiteral("Could not merge. Try again.");
    return QStringLiteral("Merged %1 %2 into T%3 S%4 — one bill now.")
        .arg(tables)
        .arg(tables == 1 ? QStringLiteral("table") : QStringLiteral("tables"))
        .arg(thisTable)
        .arg(targetSeat);
}

}  // namespace features::waiter_tablet
