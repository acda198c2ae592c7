#pragma once

#include "core/utils/date_time.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

// A titled list of figures (category and stock reports) and the kitchen's stock request slip.
// Text when every text is ASCII, one drawn picture otherwise.
namespace report_ticket {

// (label, value); ("", "") is a separator.
using Rows = QList<QPair<QString, QString>>;

// Label filled or cut to the columns less the value's length; the value whole.
QString two(const QString &label, const QString &value, int cols);

bool reportPrintsAsText(const RestaurantSettings &settings, const QString &period, const Rows &rows,
                        const QString &title);
bool stockPrintsAsText(const RestaurantSettings &settings, const Rows &rows);

QCoro::Task<QByteArray> generateReport(RestaurantSettings settings, QString period, Rows rows, QString title,
                                       DateTime printedAt);
QCoro::Task<QByteArray> generateStockRequest(Rows rows, RestaurantSettings settings, DateTime printedAt);

// The drawn forms' heights, from the same painters that draw them.
double reportRasterHeight(const RestaurantSettings &settings, const QString &period, const Rows &rows,
                          const QString &title, int dotWidth);
double stockRasterHeight(const RestaurantSettings &settings, const Rows &rows, int dotWidth);
QCoro::Task<QImage> renderReportRaster(RestaurantSettings settings, QString title, QString period, Rows rows,
                                       int dotWidth, DateTime printedAt);
QCoro::Task<QImage> renderStockRequestRaster(Rows rows, RestaurantSettings settings, int dotWidth,
                                             DateTime printedAt);

}  // namespace report_ticket
