#pragma once

// The "CREDIT BOOK" card of the reports and the rows of its document.

#include "core/widgets/widgets_fwd.h"
#include "features/reports/credit_book_report.h"

#include <QList>
#include <QPair>

class RegionConfig;

namespace features::report_screens {

inline constexpr int kCreditEntriesShown = 40;

QWidget *creditBookReportView(const features::reports::ReportCreditBook &report, bool shiftScoped, const RegionConfig &region);
QList<QPair<QString, QString>> creditReportRows(const features::reports::ReportCreditBook &report, const RegionConfig &region);

}  // namespace features::report_screens
