#include "steps/day_steps.h"

namespace e2e {

void runTheDay(DayRun &run) {
    startDevices(run);
    ownerSignsIn(run);
    ownerOnboards(run);
    ownerSetsUpTheRestaurant(run);
    tillRefusesUnknownCode(run);
    checkLogs(run);
}

}  // namespace e2e
