#pragma once

// The pending stock requests, summed per item, as a one-page purchase list PDF for a supplier.

#include "core/utils/date_time.h"
#include "features/inventory/requests_model.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace features::inventory {

// The restaurant's heading, "STOCK REQUEST LIST", the title and the time, then the rows as an
// Item / Quantity table, in a 1240-pixel layout on one A4-wide page as tall as the list.
QByteArray renderRequestListPdf(const QString &title, const PurchaseRows &rows, const RestaurantSettings &settings,
                                const DateTime &at);
// "stock_requests_<yyyyMMdd_HHmm>.pdf".
QString requestListFileName(const DateTime &at);
// Draws the list now, writes it to the temporary folder and offers it on the share sheet with
// the subject "Stock Requests - <title>". Failures reach the caller.
QCoro::Task<> shareRequestsPdf(QString title, PurchaseRows rows, RestaurantSettings settings);

}  // namespace features::inventory
