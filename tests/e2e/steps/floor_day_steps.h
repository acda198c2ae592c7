#pragma once

namespace e2e {

class DayRun;

// The floor's busy hour of the second day, after the first tables were billed: both waiters
// connect the loopback printer, take Dining rounds with a size, a note, a parcel line and a voice
// note; a seat moves to the other table and the tables merge, the kitchen display and the till
// following each; both waiters print the pre-bill and send their seats to pay at the counter,
// where the till settles them by card; a tablet killed mid-order starts again with its sent round
// intact and its unsent cart gone. A second till pairs for counter 2, and both tills bill one seat
// at the same moment: one bill results.
void floorDayRounds(DayRun &run);
void floorDayMovesAndMerges(DayRun &run);
void floorDayBills(DayRun &run);
void floorDayTabletRestart(DayRun &run);
void floorDaySecondTill(DayRun &run);
void floorDayTillsRace(DayRun &run);

}  // namespace e2e
