/*
 * Plays the second day as one fixed sequence on a shared DayRun, where later parts close and check
 * what earlier ones left behind.
 */
#include "steps/second_day_steps.h"

#include "steps/books_day_steps.h"
#include "steps/day_steps.h"
#include "steps/floor_day_steps.h"

namespace e2e {

void runTheSecondDay(DayRun &run) {
    secondShiftOpens(run);
    morningPurchases(run);
    morningExpense(run);
    morningFundTransfer(run);
    floorStaffJoin(run);
    waitersSendRounds(run);
    aRoundWhileTheServerIsDown(run);
    kitchenCooksTheFloor(run);
    tillBillsTheFloor(run);
    floorDayRounds(run);
    floorDayMovesAndMerges(run);
    floorDayBills(run);
    floorDayTabletRestart(run);
    floorDaySecondTill(run);
    floorDayTillsRace(run);
    webOrderIsAccepted(run);
    ridersRaceForTheOrder(run);
    riderDelivers(run);
    customersCallOrdersOff(run);
    stampCardDay(run);
    kitchenRequestsStock(run);
    ownerChangesPinMidday(run);
    secondTillSellsForCash(run);
    // Needs morningPurchases and riderDelivers done: the count typed here includes their 400 out
    // and 294 in.
    secondDayClose(run);
    closeDaySecondTill(run);
    closeDayReportsAgree(run);
    closeDayBooksAgree(run);
    eveningPayroll(run);
    checkTheBackOffice(run);
    // Runs after both closes, because it skips shifts that are not closed yet.
    checkTheSecondDaysBills(run);
    checkLogs(run);
    checkReceiptsAndBoxes(run);
}

}  // namespace e2e
