#pragma once

// The table bills sheet's values: the table's seats from the live list, the selection that
// follows it, and the checks a move or merge makes after its pick sheets.

#include "features/waiter/tables/floor_model.h"
#include "models/waiter_order.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace features::waiter_tablet {

// Seat 0 counts as seat 1.
int64_t billSeatOf(const WaiterOrder &order);
// The table's orders by seat, in the list's order; seats ascending.
std::map<int64_t, std::vector<WaiterOrder>> seatsOfTable(const std::vector<WaiterOrder> &active, int64_t table);
// The kept seat while it is still there, else the lowest; none without seats.
std::optional<int64_t> followSelection(const std::map<int64_t, std::vector<WaiterOrder>> &seats,
                                       std::optional<int64_t> selected);
// "2 SEATS OCCUPIED", "1 SEAT OCCUPIED", "No bills yet".
QString occupiedLine(std::size_t seats);

// What a move or merge moves: the source seat's orders of this table (seat 0 as 1); for a merge
// into seat 1 also the target table's seat-0 orders.
std::vector<WaiterOrder> ordersOfSeat(const std::vector<WaiterOrder> &active, int64_t table, int64_t seat);
bool seatTaken(const std::vector<waiter::TableSummary> &tables, int64_t table, int64_t seat);
// The messages after a move or merge.
QString moveMessage(bool ok, int64_t thisTable, int64_t targetTable, int64_t targetSeat);
QString mergeSeatMessage(bool ok, int64_t targetTable, int64_t targetSeat);
QString mergeTablesMessage(bool ok, std::size_t tables, int64_t thisTable, int64_t targetSeat);

}  // namespace features::waiter_tablet
