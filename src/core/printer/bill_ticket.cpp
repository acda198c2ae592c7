/*
 * Builds the printed bill and the wording its layouts share. A bill whose texts are all ASCII goes
 * to the native text layout; any other is drawn as a picture and sent as bands, with the logo
 * above it and the QR blocks, feed and cut after it. The parts append to one builder in turn, so
 * the order of the awaits is the order on paper.
 */
#include "core/printer/bill_ticket.h"

#include "core/printer/bill_logo.h"
#include "core/printer/printer_profile.h"
#include "core/printer/qr_blocks.h"
#include "core/printer/raster_canvas.h"
#include "core/printer/ticket_text.h"
#include "core/utils/number_format.h"
#include "models/settings_rules.h"

namespace bill_ticket {

// One non-ASCII character in any checked text, down to an add-on or combo component, sends the
// whole bill to the picture path. A new text field on the bill has to be checked here too.
bool printsNative(const Bill &bill, const RestaurantSettings &settings,
                  const std::optional<QString> &parcelCustomerName, const std::optional<QString> &parcelToken) {
    using ticket_text::isAscii;
    // An absent text counts as ASCII, since it prints nothing.
    auto ascii = [](const std::optional<QString> &t) { return !t || isAscii(*t); };
    const bool settingsAscii = isAscii(settings.restaurantName) && isAscii(settings.address) &&
                               isAscii(settings.phone) && isAscii(settings.gstin) && isAscii(settings.billFooter);
    const bool billAscii = isAscii(bill.billNumber) && isAscii(bill.orderType) && isAscii(bill.paymentMethod) &&
                           ascii(bill.cardBrand) && ascii(bill.zoneName) && ascii(bill.buyerName) &&
                           ascii(bill.buyerAddress) && ascii(bill.buyerTrn) && ascii(bill.staffName) &&
                           ascii(bill.customerName) && ascii(bill.customerPhone) && ascii(bill.deliveryAddress) &&
                           ascii(bill.orderId) && ascii(bill.channel) && ascii(bill.aggregatorRef);
    if (!settingsAscii || !billAscii || !ascii(parcelCustomerName) || !ascii(parcelToken)) return false;
    for (const BillItem &item : bill.items) {
        if (!isAscii(item.displayName())) return false;
        for (const AddOn &addOn : item.addOns)
            if (!isAscii(addOn.name)) return false;
        for (const QString &component : item.comboComponents)
            if (!isAscii(component)) return false;
    }
    return true;
}

QCoro::Task<QByteArray> generate(Bill bill, RestaurantSettings settings, BillPrintOptions options) {
    if (printsNative(bill, settings, options.parcelCustomerName, options.parcelToken)) {
        auto native = generateNative(std::move(bill), std::move(settings), std::move(options));
        co_return co_await std::move(native);
    }
    co_await loadPrinterProfile();
    EscPosBuilder b(int(settings.paperWidth));
    // The picture is drawn to the builder's own dot width, so it fits the paper chosen in the
    // settings.
    auto picture = renderImage(bill, settings, b.dots(), options);
    const QByteArray bands = co_await std::move(picture);
    b.initialise();
    co_await appendLogo(b, settings);
    // Centring is set here as well, because appendLogo sets nothing when there is no logo.
    b.styleChange(PrintStyle{}.centered());
    b.raw(bands);
    // The bill, settings and options are moved away here, so this has to stay their last use.
    co_await finish(b, std::move(bill), std::move(settings), std::move(options));
    co_return b.take();
}

// Without a logo the builder is left untouched and the bill prints on. The settings are held by
// value across the wait, but the builder is a reference and must live until the task ends.
QCoro::Task<> appendLogo(EscPosBuilder &builder, RestaurantSettings settings) {
    auto logo = bill_logo::loadBands(settings.logoUrl, int(settings.paperWidth));
    if (const std::optional<QByteArray> bands = co_await std::move(logo)) {
        builder.styleChange(PrintStyle{}.centered());
        builder.raw(*bands);
    }
}

QCoro::Task<> finish(EscPosBuilder &builder, Bill bill, RestaurantSettings settings, BillPrintOptions options) {
    // A pre-bill carries no QR blocks, only the feed and the cut.
    if (!options.preBill) {
        auto qr = appendQrBlocks(builder, std::move(bill), std::move(settings), options.loyaltyJoinLink);
        co_await std::move(qr);
    }
    // The feed moves the last printed lines past the cutter before the cut.
    builder.feed(3);
    builder.cut();
}

QString amountPrefix(const RegionConfig &region) {
    return region.country == QLatin1String("IN") ? QStringLiteral("Rs.") : region.currencyCode + QLatin1Char(' ');
}

// The payment method is tested before the split, so a bill wholly on credit is never called part
// paid.
std::optional<QString> unpaidStatus(const Bill &bill) {
    if (bill.paymentMethod == QLatin1String("Credit")) return QStringLiteral("ON CREDIT - UNPAID");
    if (bill.paymentMethod == QLatin1String("Pending")) return QStringLiteral("PAY AT COUNTER - UNPAID");
    // Half of a hundredth as the limit ignores rounding remainders: 0.004 counts as nothing, 0.01
    // as credit.
    if (bill.splitCredit > 0.005) return QStringLiteral("PART PAID - ON CREDIT");
    return std::nullopt;
}

QCoro::Task<> appendQrBlocks(EscPosBuilder &builder, Bill bill, RestaurantSettings settings,
                             std::optional<QString> joinLink) {
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    auto upi = appendUpiQr(
        builder, UpiQrInput{region.upiEnabled, settings.upiId, settings.restaurantName, bill.billNumber, bill.total});
    // Awaited before the loyalty block is started, as both write to the same builder; the payment
    // code therefore comes first on paper.
    co_await std::move(upi);
    auto loyalty =
        appendLoyaltyQr(builder, LoyaltyQrInput{loyaltyEnabled(settings), settings.loyaltyReceiptQr,
                                                bill.loyaltyPhone.value_or(QString()), joinLink.value_or(QString()),
                                                isPointsScheme(settings), region.currencyShort,
                                                settings.loyaltyMoneyPerPoint, int(settings.loyaltyStampsNeeded)});
    co_await std::move(loyalty);
}

QString orderTypeText(const Bill &bill) {
    // Dining is tested first, so such a bill reads TABLE even when its pickup flag is set.
    if (bill.orderType == QLatin1String("Dining")) return QStringLiteral("TABLE");
    if (bill.isPickup) return QStringLiteral("PICKUP");
    return bill.orderType.toUpper();
}

// Table 5 with seat 2 gives "T-05 / S-02", and table 123 stays "T-123". A table of 0 counts as
// none, and then the seat is left out as well.
QString tableText(const Bill &bill) {
    if (!bill.tableNumber || *bill.tableNumber == 0) return {};
    QString text = QStringLiteral("T-") + QString::number(*bill.tableNumber).rightJustified(2, QLatin1Char('0'));
    if (bill.seatNumber && *bill.seatNumber != 0)
        text += QStringLiteral(" / S-") + QString::number(*bill.seatNumber).rightJustified(2, QLatin1Char('0'));
    return text;
}

QString discountLabel(const Bill &bill) {
    // A redemption reads Reward even when its discount is stored as a percentage.
    if (bill.isLoyaltyRedemption()) return QStringLiteral("Reward");
    if (bill.discountType == QStringLiteral("percent"))
        return QStringLiteral("Discount (%1%)").arg(fmt::fixed(bill.discountValue, 0));
    return QStringLiteral("Discount");
}

// With split tax a rate of 5 gives two rows of 2.5% holding the stored cgst and sgst. Otherwise
// one row shows the full rate and the sum of both, so the total tax is the same either way. The
// amounts are taken from the bill, while the rate in the label comes from the settings passed in.
std::vector<std::pair<QString, double>> taxRows(const Bill &bill, const RestaurantSettings &settings,
                                                const RegionConfig &region) {
    const double rate = settings.gstPercentage;
    if (region.splitTax)
        return {{QStringLiteral("CGST (%1%)").arg(fmt::fixed(rate / 2, 1)), bill.cgst},
                {QStringLiteral("SGST (%1%)").arg(fmt::fixed(rate / 2, 1)), bill.sgst}};
    return {{QStringLiteral("%1 (%2%)").arg(region.taxName, fmt::fixed(rate, 1)), bill.cgst + bill.sgst}};
}

QString includesTaxLabel(const RestaurantSettings &settings, const RegionConfig &region) {
    return QStringLiteral("Includes %1 (%2%)").arg(region.taxName, fmt::fixed(settings.gstPercentage, 1));
}

}  // namespace bill_ticket
