#pragma once

// The shift a report scope names, looked up among today's shifts.

#include "core/state/providers.h"
#include "features/reports/report_period.h"
#include "models/cash_session.h"

#include <optional>

namespace features::reports {

// The shift of the scope's session id in the latest list of today's shifts (watched only then);
// none without a session id, before a list arrived, or when no shift matches.
std::optional<CashSession> chosenShift(state::Ref &ref, const std::optional<ReportShiftFilter> &scope);

}  // namespace features::reports
