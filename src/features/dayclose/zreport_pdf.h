#pragma once

// The Z report (or day report) as a PDF: its lines in order, the A4 document drawn from them,
// and the file handed to the share sheet.

#include "features/dayclose/close_history_model.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <vector>

namespace features::dayclose {

struct PdfLine {
    enum class Kind { title, subtitle, name, info, section, row, footnote, note, footer, divider, space };
    Kind kind = Kind::row;
    QString label;  // the text of every kind but a row's value
    QString value;
    bool bold = false;
    double space = 0;  // points, for Kind::space
    bool operator==(const PdfLine &) const = default;
};

// "Rs. 12500", "AED -3.00": the region's prefix, its decimals, halves away from zero, no grouping.
QString pdfMoney(double amount, const RestaurantSettings &settings);
// The document's content for the region of `settings`, top to bottom.
std::vector<PdfLine> zReportPdfLines(const ZReportInputs &in, const RestaurantSettings &settings);
// One flowing column on A4 pages; no row is split across two pages.
QByteArray renderZReportPdf(const std::vector<PdfLine> &lines);
// "zreport_<id>.pdf" with every character of the id outside A-Z, a-z, 0-9, ".", "_" and "-" as "_".
QString zReportPdfFileName(const QString &sessionId);

// Writes the report into the temporary folder and hands it to the share sheet with the text
// "Z-Report". A failure is thrown to the caller.
QCoro::Task<> shareZReportPdf(ZReportInputs inputs, RestaurantSettings settings);

}  // namespace features::dayclose
