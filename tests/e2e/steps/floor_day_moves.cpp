// A seat moves and two tables merge: waiter 2 moves seat B of table 2 to seat B of table 1 (MOVE
// SEAT); waiter 1 merges table 2 into seat A of table 1 (MERGE TABLES). The kitchen display and
// the till's kitchen board follow each within a second.
#include "steps/floor_day_steps.h"

#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/floor_day_plan.h"
#include "steps/floor_day_tablet.h"
#include "steps/kitchen_board.h"
#include "steps/owner_cloud.h"

#include "features/waiter/object_names.h"
#include "features/waiter_tablet/object_names.h"


#include <algorithm>

namespace e2e {

namespace tablet = features::waiter_tablet::names;
namespace shared = features::waiter::names;

namespace {

// The tickets of table 1 on a kitchen board (the display's, the till's).
int table1Tickets(Device &board) {
    // Both boards are counted by the same ticket title, so the display's and the till's figures
    // can be compared directly.
    return ticketsTitled(board, kFloorTitle1);
}

}  // namespace

// The two steps depend on each other: the first opens the till's kitchen board and the second
// closes it, and the merge expects seat B to have left table 2 already.
void floorDayMovesAndMerges(DayRun &run) {
    Device &first = run.device(QStringLiteral("waiter1"));
    Device &second = run.device(QStringLiteral("waiter2"));
    Device &till = run.till();

    run.step(QStringLiteral("waiter 2: MOVE SEAT from table 2 to table 1; the kitchen and the till follow"),
             [&] {
                 // The board is opened before the move, so the till has a ticket count to start
                 // from when the tap is made.
                 till.click(QStringLiteral("cashier.pill.orders"));
                 till.waitFor(QStringLiteral("kitchenLive.board"));
                 openTableBills(second, kFloorTable2);
                 second.click(tablet::tableBillsSeat(kFloorSeatB));
                 second.click(tablet::kTableBillsMoveSeat);
                 second.click(shared::pickTable(kFloorTable1));
                 // Just the last pick, which carries out the move, is passed as the tap; the
                 // choices before it stay out of the measured time. The two counters are read for
                 // the kitchen display and for the till.
                 tapReachesKitchenAndTill(
                     run, [&] { second.click(shared::pickSeat(kFloorSeatB)); }, [&] { return table1Tickets(run.kitchen()); },
                     [&] { return table1Tickets(till); }, QStringLiteral("waiter 2's MOVE SEAT"));
                 second.waitForText(tablet::kTableBillsMessage,
                                    QStringLiteral("Moved to Table %1, seat %2.").arg(kFloorTable1).arg(kFloorSeatB));
                 closeTableBills(second);
             });

    run.step(QStringLiteral("waiter 1: MERGE TABLES, table 2 into a seat of table 1; the kitchen and the till follow"), [&] {
        openTableBills(first, kFloorTable1);
        first.click(tablet::tableBillsSeat(kFloorSeatA));
        first.click(tablet::kTableBillsMergeTables);
        first.click(shared::pickTable(kFloorTable2));
        // As with the move, the confirming tap is the one handed over, with the tables already
        // chosen.
        tapReachesKitchenAndTill(
            run, [&] { first.click(shared::kTablePickMerge); }, [&] { return table1Tickets(run.kitchen()); },
            [&] { return table1Tickets(till); }, QStringLiteral("waiter 1's MERGE TABLES"));
        first.waitForText(tablet::kTableBillsMessage,
                          QStringLiteral("Merged 1 table into T%1 S%2 — one bill now.").arg(kFloorTable1).arg(kFloorSeatA));
        closeTableBills(first);
        // The counters above watch table 1 alone, so they would not notice tickets that were
        // copied instead of moved; this checks that table 2 is empty on the display.
        if (!waitUntil([&] { return ticketsTitled(run.kitchen(), kFloorTitle2) == 0; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the kitchen display still shows tickets of table 2 after the merge"));
        till.click(QStringLiteral("kitchenLive.close"));
        till.waitGone(QStringLiteral("kitchenLive.board"));

        // The final state of both steps: three rounds on seat A, and the moved round still alone
        // on seat B, which the merge must not absorb. Both seats of table 2 must be empty, so a
        // round left behind fails even if table 1 is right.
        const auto merged = [](const CloudDocuments &docs) {
            return seatOrders(docs, kFloorTable1, kFloorSeatA).size() == 3 &&
                   seatOrders(docs, kFloorTable1, kFloorSeatB).size() == 1 &&
                   seatOrders(docs, kFloorTable2, kFloorSeatA).isEmpty() &&
                   seatOrders(docs, kFloorTable2, kFloorSeatB).isEmpty();
        };
        // The wait's result goes through the same predicate again, so running out of time is
        // reported as an error and not passed over.
        if (!merged(ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), merged)))
            throw DriverError(QStringLiteral("the cloud does not hold the merged seat with three rounds and the moved "
                                             "seat with one"));
    });
}

}  // namespace e2e
