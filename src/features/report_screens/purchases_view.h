#pragma once

// The "PURCHASES" card of the reports and the rows of its document.

#include "core/state/async_value.h"
#include "core/widgets/widgets_fwd.h"
#include "features/reports/purchase_report.h"

#include <QList>
#include <QPair>

#include <memory>

class RegionConfig;

namespace features::report_screens {

inline constexpr int kPurchasesShown = 40;

QWidget *purchasesReportView(const state::AsyncValue<std::shared_ptr<const features::reports::ReportPurchases>> &value,
                             bool shiftScoped, const RegionConfig &region);
QList<QPair<QString, QString>> purchaseReportRows(const features::reports::ReportPurchases &report, const RegionConfig &region);

}  // namespace features::report_screens
