#pragma once

// The profit and loss statement, the sales by category and the six months' comparison.

#include "core/state/async_value.h"
#include "core/widgets/widgets_fwd.h"
#include "features/reports/category_pnl.h"
#include "features/reports/vat_report.h"

#include <vector>

class RegionConfig;

namespace features::report_screens {

QWidget *pnlStatementView(const features::reports::PnlStatement &statement, const RegionConfig &region);
// Null for an empty list.
QWidget *categorySalesView(const std::vector<features::reports::CategorySalesRow> &rows, const RegionConfig &region);
// Null when no month sold anything.
QWidget *monthlyCompareView(const std::vector<features::reports::MonthlySalesRow> &rows, const RegionConfig &region);
// The "<tax> SUMMARY (FILING)" card: a spinner while computed, the failure line, or the figures.
QWidget *vatSummaryView(const state::AsyncValue<features::reports::VatReportData> &vat, const RegionConfig &region);
// "Mar 26".
QString monthLabel(const DateTime &month);

}  // namespace features::report_screens
