#pragma once

// What the table and seat pick sheets show: the tiles zone by zone, the seat chips with their
// words, and which of them can be picked. Plain functions over the live floor.

#include "features/waiter/tables/floor_model.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace features::waiter {

// "1 seat", "<k> seats".
QString seatCountText(std::size_t count);
// "MERGE 1 TABLE", "MERGE <k> TABLES".
QString mergeButtonText(std::size_t count);

struct TablePickOptions {
    std::set<int64_t> exclude{};
    bool multi = false;
    bool occupiedOnly = false;
};

struct TablePickTile {
    int64_t number = 0;
    QString caption;  // "<k> seat(s)" or "free"
    bool occupied = false;
    bool enabled = true;
    bool selected = false;
    bool operator==(const TablePickTile &) const = default;
};

struct TablePickSection {
    QString heading;  // the zone's name in capitals
    std::vector<TablePickTile> tiles;
    bool operator==(const TablePickSection &) const = default;
};

// One section per zone with table numbers, in the zones' order; a table without a summary is free.
std::vector<TablePickSection> tablePickSections(const std::vector<Zone> &zones, const std::vector<TableSummary> &tables,
                                                const TablePickOptions &options,
                                                const std::vector<int64_t> &selected = {});

// Multi choice: a tap adds the table, or removes it when it was chosen; the order of taps stays.
std::vector<int64_t> toggledChoice(std::vector<int64_t> chosen, int64_t table);

struct SeatPickOptions {
    std::optional<int64_t> hereNow{};  // shown, never pickable
    std::set<int64_t> extraOccupied{};
    bool occupiedOnly = false;
};

enum class SeatChipMark { none, amber, green };

// The most seat chips a sheet offers.
inline constexpr int64_t kMaxSeatChips = 99;

struct SeatPickChip {
    int64_t seat = 0;
    QString word;  // "here now", "join", "taken", "empty", "free"
    bool pickable = false;
    bool dimmed = false;
    SeatChipMark mark = SeatChipMark::none;
    bool operator==(const SeatPickChip &) const = default;
};

// Seats 1 to the summary's seat total (6 without a summary), or to the highest occupied seat.
std::vector<SeatPickChip> seatPickChips(const std::optional<TableSummary> &summary, const SeatPickOptions &options);
// The first summary of `table`, or none.
std::optional<TableSummary> summaryOf(const std::vector<TableSummary> &tables, int64_t table);

}  // namespace features::waiter
