#pragma once

// The whole sales report as one tall A4-wide PDF page, drawn as text and shapes in a layout
// 1240 pixels wide.

#include "features/reports/sales_report_inputs.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace features::report_screens {

// An amount as the sales PDF writes it.
using PdfMoney = std::function<QString(double)>;

// The page's bytes; `generated` is the moment written under the period.
QByteArray renderSalesReportPdf(const features::reports::SalesReportInputs &inputs, const DateTime &generated,
                                const PdfMoney &money);

}  // namespace features::report_screens
