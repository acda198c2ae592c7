#pragma once

#include "core/utils/date_time.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

// The table and parcel QR stickers customers scan to order, and the printer's test page.
namespace sticker_ticket {

// "4 seats  ·  Table #07"
QString seatsLine(int seats, int tableNumber);

QCoro::Task<QByteArray> generateQrSticker(QString link, QString restaurantName, int seats, RestaurantSettings settings,
                                          QString tableName, int tableNumber);
// The words of an ordering sticker (the parcel counter's by default; the delivery sticker has its own).
struct OrderingStickerWords {
    QString callToScan = QStringLiteral("SCAN TO ORDER PARCEL");
    QString label = QStringLiteral("PARCEL TAKEAWAY");
    QString closing = QStringLiteral("Pay at the counter");
};
QCoro::Task<QByteArray> generateParcelQrSticker(QString link, QString restaurantName, RestaurantSettings settings,
                                                OrderingStickerWords words = {});
// Drawn, or plain text in the compatibility mode.
QCoro::Task<QByteArray> generateTestPage(RestaurantSettings settings, DateTime printedAt);
QCoro::Task<QImage> renderTestImage(RestaurantSettings settings, int dotWidth, DateTime printedAt);

}  // namespace sticker_ticket
