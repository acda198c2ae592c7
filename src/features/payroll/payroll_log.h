#pragma once

#include "core/utils/log_category.h"

namespace features::payroll {
// Attendance, salary payments and payslips: "[Payroll] ...".
inline const utils::LogCategory payrollLog("zerbano.payroll", QStringLiteral("Payroll"));
}  // namespace features::payroll
