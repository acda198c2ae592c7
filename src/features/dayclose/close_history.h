#pragma once

// The reads of the close histories and the Z report a tap on one of their rows opens. Nothing
// here writes; every read failure gives an empty list (logged).

#include "features/dayclose/close_history_model.h"
#include "models/purchase_bill.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace features::dayclose {

// The 60 latest day closes by date, newest first ("[DayCloseHistory] load failed: ..." on error).
QCoro::Task<std::vector<DayClose>> loadDayCloseHistory();
// The closed shifts among the 60 most recently opened ("[ZHistory] load failed: ..." on error).
QCoro::Task<std::vector<CashSession>> loadZHistory();
// The shifts of these ids, all read at once; a missing, failed or unreadable one is left out.
QCoro::Task<std::vector<CashSession>> loadShifts(QStringList sessionIds);

// The Z report of a day close over its shifts, its period the 24 hours from the day's start.
ZReportInputs dayReport(const DayClose &day, const std::vector<CashSession> &shifts,
                        const std::vector<PurchaseBill> &purchases);
ZReportInputs shiftReport(const CashSession &session, const std::vector<PurchaseBill> &purchases);

}  // namespace features::dayclose
