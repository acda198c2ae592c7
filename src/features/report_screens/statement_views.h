#pragma once

// The profit and loss statement, the sales by category and the six months' comparison.

#include "features/reports/category_pnl.h"

#include <vector>

class QWidget;
class RegionConfig;

namespace features::report_screens {

QWidget *pnlStatementView(const features::reports::PnlStatement &statement, const RegionConfig &region);
// Null for an empty list.
QWidget *categorySalesView(const std::vector<features::reports::CategorySalesRow> &rows, const RegionConfig &region);
// Null when no month sold anything.
QWidget *monthlyCompareView(const std::vector<features::reports::MonthlySalesRow> &rows, const RegionConfig &region);
// "Mar 26".
QString monthLabel(const DateTime &month);

}  // namespace features::report_screens
