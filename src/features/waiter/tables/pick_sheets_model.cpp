/*
 * Turns table summaries and the sheet's options into plain values that the pick sheets draw, with
 * no widgets or stored state. For tables it walks the zones and looks up each number's summary;
 * for seats it merges the known occupied seats and runs through the numbers from 1. Captions,
 * marks and whether an entry can be picked are decided here, so the sheets only copy them onto
 * tiles.
 */
#include "features/waiter/tables/pick_sheets_model.h"

#include <algorithm>

namespace features::waiter {

QString seatCountText(std::size_t count) {
    return count == 1 ? QStringLiteral("1 seat") : QStringLiteral("%1 seats").arg(count);
}

QString mergeButtonText(std::size_t count) {
    return count == 1 ? QStringLiteral("MERGE 1 TABLE") : QStringLiteral("MERGE %1 TABLES").arg(count);
}

// Returns a copy, so the result does not depend on the list staying alive.
std::optional<TableSummary> summaryOf(const std::vector<TableSummary> &tables, int64_t table) {
    for (const TableSummary &summary : tables)
        if (summary.number == table) return summary;
    return std::nullopt;
}

std::vector<TablePickSection> tablePickSections(const std::vector<Zone> &zones, const std::vector<TableSummary> &tables,
                                                const TablePickOptions &options, const std::vector<int64_t> &selected) {
    std::vector<TablePickSection> sections;
    for (const Zone &zone : zones) {
        // A zone without tables would otherwise leave a heading with nothing under it.
        if (zone.tableNumbers.empty()) continue;
        TablePickSection section{zone.name.toUpper(), {}};
        for (int64_t number : zone.tableNumbers) {
            const auto summary = summaryOf(tables, number);
            const std::size_t occupiedSeats = summary ? summary->occupiedSeats.size() : 0;
            TablePickTile tile;
            tile.number = number;
            tile.occupied = occupiedSeats > 0;
            tile.caption = tile.occupied ? seatCountText(occupiedSeats) : QStringLiteral("free");
            // With table 3 excluded and occupiedOnly set, table 3 is off even when occupied, a
            // free table 5 is off, and table 4 with two seats taken is on.
            tile.enabled = !options.exclude.contains(number) && (!options.occupiedOnly || tile.occupied);
            tile.selected = options.multi && std::find(selected.begin(), selected.end(), number) != selected.end();
            section.tiles.push_back(tile);
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

// Works on its own copy of the list. From 4, 7, 2 a tap on 7 gives 4, 2, and another tap gives 4,
// 2, 7. A table is added only when absent, so taps never create duplicates.
std::vector<int64_t> toggledChoice(std::vector<int64_t> chosen, int64_t table) {
    const auto at = std::find(chosen.begin(), chosen.end(), table);
    if (at == chosen.end())
        chosen.push_back(table);
    else
        chosen.erase(at);
    return chosen;
}

std::vector<SeatPickChip> seatPickChips(const std::optional<TableSummary> &summary, const SeatPickOptions &options) {
    std::set<int64_t> occupied = options.extraOccupied;
    if (summary) occupied.insert(summary->occupiedSeats.begin(), summary->occupiedSeats.end());
    int64_t count = summary ? summary->totalSeats : 6;
    // The set is ordered, so its last element is the highest seat. Four seats in total with 2 and
    // 6 occupied give six chips, so the guest on seat 6 is still shown.
    if (!occupied.empty()) count = std::max(count, *occupied.rbegin());
    // A malformed seat number in a document must not build millions of chips.
    count = std::min<int64_t>(count, kMaxSeatChips);

    std::vector<SeatPickChip> chips;
    for (int64_t seat = 1; seat <= count; ++seat) {
        SeatPickChip chip;
        chip.seat = seat;
        const bool taken = occupied.contains(seat);
        // Tested before taken, because the guest's own seat is usually occupied too and must not
        // be offered as one to join.
        if (options.hereNow && *options.hereNow == seat) {
            chip.word = QStringLiteral("here now");
            chip.pickable = false;
        } else if (taken) {
            chip.word = options.occupiedOnly ? QStringLiteral("join") : QStringLiteral("taken");
            chip.pickable = options.occupiedOnly;
            chip.mark = options.occupiedOnly ? SeatChipMark::green : SeatChipMark::amber;
        } else {
            // For a move, seat 1 free and seat 2 occupied read "free" and "taken", and only 1 can
            // be picked. With occupiedOnly they read "empty" and "join", and only 2 can be picked.
            chip.word = options.occupiedOnly ? QStringLiteral("empty") : QStringLiteral("free");
            chip.pickable = !options.occupiedOnly;
        }
        // Taken seats stay at full strength so the cashier sees who sits where.
        chip.dimmed = !chip.pickable && !taken;
        chips.push_back(chip);
    }
    return chips;
}

}  // namespace features::waiter
