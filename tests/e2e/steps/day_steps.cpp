/*
 * Plays the first restaurant day as one fixed sequence on a single DayRun, then passes that same
 * run, with all it has gathered, to the second day.
 */
#include "steps/day_steps.h"

#include "steps/second_day_steps.h"

namespace e2e {

void runTheDay(DayRun &run) {
    startDevices(run);
    ownerSignsIn(run);
    ownerOnboards(run);
    ownerSetsUpTheRestaurant(run);
    ownerAddsTwoTables(run);
    ownerGivesADishChoices(run);
    // Made before the unknown code is tried, so the till pairs with this code after a refusal.
    const QString code = ownerMakesPairingCode(run);
    tillRefusesUnknownCode(run);
    tillPairs(run, code);
    tillAddsThePrinter(run);
    kitchenSignsIn(run);
    tillOpensTheShift(run);
    parcelQuickBill(run);
    tillSurvivesAKill(run);
    diningRightAfterARestart(run);
    parcelSaleAfterTheKill(run);
    offlineParcels(run);
    diningTwoRounds(run);
    ownerVoidsABill(run);
    tillClosesTheDay(run);
    devicesFollowTheNewDay(run);
    checkTheCloud(run);
    checkLogs(run);
    tillBoxesHoldTheCloudsBills(run);
    tillStartsWithAYearOfBills(run);
    runTheSecondDay(run);
}

}  // namespace e2e
