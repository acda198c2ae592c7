#pragma once

#include <QCoroTask>
#include <QString>

// After this device was given counter n (2 to 9), raises the device's number of that series
// to the one the cloud root publishes ("lastBillNumberC<n>"), so a device taking a counter
// over goes on from the previous holder's number. Never lowers the local number; drops the
// allocator's cached floors in any case. Gives up quietly (logged) when the cloud does not
// answer within 8 s, the signed-in scope changed, or the device is no longer on that counter.
QCoro::Task<> seedCounterFromCloud(QString counterId);
