#pragma once

namespace e2e {

class DayRun;

// The day in order: each step drives the devices and checks what they show, store and print.
void runTheDay(DayRun &run);

// The parts of the day, one file each.
void startDevices(DayRun &run);
void ownerSignsIn(DayRun &run);
void ownerOnboards(DayRun &run);
void tillRefusesUnknownCode(DayRun &run);
void checkLogs(DayRun &run);

}  // namespace e2e
