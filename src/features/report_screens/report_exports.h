#pragma once

// The whole sales report as a CSV file or a PDF, from the report providers read once at the
// tap, handed to the share sheet; and the custom range picker of the period bar.

#include "core/widgets/widgets_fwd.h"
#include "features/report_screens/sales_report_pdf.h"
#include "features/reports/report_period.h"
#include "features/reports/sales_report_inputs.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class RegionConfig;

namespace state {
class ProviderContainer;
}

namespace features::report_screens {

// The delivery desk's figures of the report period, as the exports and documents read them.
features::reports::DeliveryFigures deliveryFiguresOf(state::ProviderContainer &container);
// The report PDF's money text of the region.
PdfMoney salesPdfMoney(const RegionConfig &region);

// Everything the exports read, at this moment.
features::reports::SalesReportInputs salesReportInputs(state::ProviderContainer &container);

// "sales_report_<yyyyMMdd_HHmm>.<extension>".
QString salesReportFileName(const DateTime &now, const QString &extension);

// Builds the CSV (the bill lines in a worker), writes it and shares it as "text/csv".
QCoro::Task<> shareReportCsv(state::ProviderContainer &container);
QCoro::Task<> shareReportPdf(state::ProviderContainer &container);

// The date-range picker between `first` and `last`; none when dismissed.
QCoro::Task<std::optional<features::reports::DateRange>> pickReportRange(
    QWidget *from, QDate first, const DateTime &last, std::optional<features::reports::DateRange> initial);

}  // namespace features::report_screens
