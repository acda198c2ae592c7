#include "steps/second_day_steps.h"

#include "steps/day_steps.h"

namespace e2e {

void runTheSecondDay(DayRun &run) {
    secondShiftOpens(run);
    morningPurchases(run);
    morningExpense(run);
    secondDayClose(run);
    checkTheBackOffice(run);
    checkLogs(run);
}

}  // namespace e2e
