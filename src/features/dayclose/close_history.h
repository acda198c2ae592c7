#pragma once

// The Z report a tap on a row of the close histories opens; the histories themselves are read
// by CashSessionService (every read failure gives an empty list, logged).

#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/close_history_model.h"
#include "models/purchase_bill.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <vector>

namespace features::dayclose {

// The Z report of a day close over its shifts, its period the 24 hours from the day's start.
ZReportInputs dayReport(const DayClose &day, const std::vector<CashSession> &shifts,
                        const std::vector<PurchaseBill> &purchases);
ZReportInputs shiftReport(const CashSession &session, const std::vector<PurchaseBill> &purchases);

}  // namespace features::dayclose
