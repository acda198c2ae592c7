#pragma once

// A report section as one tall PDF page: the title, the restaurant, the period and its
// label/value rows. The reports' sections and the inventory's stock report share it.

#include "core/utils/date_time.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace pdf {

// (label, value); ("", "") is a separator, drawn as a thin rule.
using DocRows = QList<QPair<QString, QString>>;

// The drawing's height in its 1000-pixel-wide layout, on one page.
double categoryPdfHeight(const DocRows &rows);

// One page of a section: rows [first, first + count) and the page's height in the layout. The
// first page carries the heading; a section past the readers' page limit goes on in further pages
// of the same width, never splitting a row.
struct CategoryPdfPage {
    qsizetype first = 0;
    qsizetype count = 0;
    double layoutHeight = 0;
    bool operator==(const CategoryPdfPage &) const = default;
};
std::vector<CategoryPdfPage> categoryPdfPages(const DocRows &rows);
// "Period: <period>   ·   Generated <dd MMM yyyy, h:mm AP>".
QString categoryPeriodLine(const QString &periodText, const DateTime &generatedAt);
QByteArray renderCategoryPdf(const QString &periodText, const DocRows &rows, const QString &restaurantName,
                             const QString &title, const DateTime &generatedAt);
// The same, a page at a time with the event loop turning in between.
QCoro::Task<QByteArray> renderCategoryPdfInTurns(QString periodText, DocRows rows, QString restaurantName, QString title,
                                                 DateTime generatedAt);
// "<slug of the title>_<yyyyMMdd_HHmm>.pdf".
QString categoryPdfFileName(const QString &title, const DateTime &when);

// Draws the section at the current time, writes it to the temporary folder and offers it on the
// share sheet with the subject "<title> — <period>". Failures are thrown to the caller.
QCoro::Task<> shareCategoryPdf(QString periodText, DocRows rows, RestaurantSettings settings, QString title);

}  // namespace pdf
