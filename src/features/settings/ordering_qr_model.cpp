/*
 * Defines the texts, colours and choices that turn one shared ordering screen into its delivery or
 * parcel variant, and works out the name shown on the sticker. Each variant is a constant built on
 * first use and handed out by reference. The screen keeps that reference and takes its link path,
 * labels, messages and button style from it.
 */
#include "features/settings/ordering_qr_model.h"

namespace features::settings {

const OrderingQrKind &deliveryQrKind() {
    // Static, because OrderingQrScreen stores the returned reference; an ordinary local would
    // leave it dangling. C++ requires the initializers in the order of the struct's fields, and
    // saveFilled, not named here, keeps its default of false.
    static const OrderingQrKind kind{
        .key = QStringLiteral("deliveryQr"),
        .title = QStringLiteral("Delivery QR"),
        .linkPath = QStringLiteral("/delivery"),
        .intro = QStringLiteral("Share this QR / link with your customers. They scan it to order home delivery — add "
                                "items, share their location, and pay on delivery. The order reaches your kitchen and "
                                "the customer tracks it live."),
        .callToScan = QStringLiteral("SCAN FOR HOME DELIVERY"),
        .label = QStringLiteral("HOME DELIVERY"),
        .footer = QStringLiteral("Order online · Pay on delivery · Powered by Zerbano POS"),
        .accent = QColor::fromRgb(0x0D9488),
        .printedWords = {QStringLiteral("SCAN FOR HOME DELIVERY"), QStringLiteral("HOME DELIVERY"),
                         QStringLiteral("Order online · Pay on delivery")},
        .printedMessage = QStringLiteral("Delivery QR sticker printed"),
        .pictureName = QStringLiteral("delivery_qr"),
        .savedMessage = QStringLiteral("Delivery QR saved to gallery"),
    };
    return kind;
}

const OrderingQrKind &parcelQrKind() {
    // saveFilled is set in this one, so the screen makes SAVE a primary button instead of an
    // outlined one.
    static const OrderingQrKind kind{
        .key = QStringLiteral("parcelQr"),
        .title = QStringLiteral("Parcel QR"),
        .linkPath = QStringLiteral("/parcel"),
        .intro = QStringLiteral("Print this QR and place it at your takeaway counter. Customers scan it to order "
                                "parcel; they pay at the counter and the order then goes to the kitchen."),
        .callToScan = QStringLiteral("SCAN TO ORDER PARCEL"),
        .label = QStringLiteral("PARCEL · TAKEAWAY"),
        .footer = QStringLiteral("Pay at the counter · Powered by Zerbano POS"),
        .accent = QColor::fromRgb(0xEA580C),
        .printedWords = {QStringLiteral("SCAN TO ORDER PARCEL"), QStringLiteral("PARCEL TAKEAWAY"),
                         QStringLiteral("Pay at the counter")},
        .printedMessage = QStringLiteral("Parcel QR sticker printed"),
        .pictureName = QStringLiteral("parcel_qr"),
        .savedMessage = QStringLiteral("Parcel QR saved to gallery"),
        .saveFilled = true,
    };
    return kind;
}

QString stickerName(const QString &restaurantName) {
    // Trimming comes before the empty check, so a name of spaces alone also becomes "Restaurant",
    // while " Corner Cafe " becomes "Corner Cafe".
    const QString name = restaurantName.trimmed();
    return name.isEmpty() ? QStringLiteral("Restaurant") : name;
}

}  // namespace features::settings
