#pragma once

// The "Cancelled / Void" and "Staff Sales" sections, and the line texts they share with tests.

#include "core/widgets/widgets_fwd.h"
#include "features/reports/void_staff_report.h"

#include <QString>

class RegionConfig;

namespace features::report_screens {

// "rung 05 Mar · 19:42 · voided 06 Mar · 00:10 · by Anita · Guest left"; `always` writes the
// voided part also for a bill cancelled the day it was rung.
QString voidedBillLine(const Bill &bill, bool alwaysVoidedPart);

struct StaffRowTexts {
    double fill = 0;
    QString summary;
    QString payments;
    QString exceptions;  // empty: no line
};
StaffRowTexts staffRowTexts(const features::reports::CashierRow &row, double totalSales, const RegionConfig &region);

QWidget *voidReportSection(const features::reports::VoidReportData &report, const RegionConfig &region);
// One card per row, or the muted line for nobody.
QWidget *staffSalesSection(const features::reports::CashierReportData &report, const RegionConfig &region);

}  // namespace features::report_screens
