#pragma once

// The delivery and parcel ordering QR screens differ only in these words and choices.

#include "core/printer/sticker_ticket.h"

#include <QColor>
#include <QString>

#include <optional>

namespace features::settings {

struct OrderingQrKind {
    QString key;  // "deliveryQr", "parcelQr": the screen's object name
    QString title;
    QString linkPath;
    QString intro;
    QString callToScan;
    QString label;
    QString footer;
    QColor accent;
    sticker_ticket::OrderingStickerWords printedWords;
    QString printedMessage;
    QString pictureName;   // in the gallery
    QString savedMessage;  // after saving
    bool saveFilled = false;
};

const OrderingQrKind &deliveryQrKind();
const OrderingQrKind &parcelQrKind();

// The sticker's name: the restaurant's name trimmed, "Restaurant" when empty.
QString stickerName(const QString &restaurantName);

}  // namespace features::settings
