/*
 * Appends the payment and loyalty QR blocks to a ticket that is already being built. Each block
 * first decides whether it applies and otherwise adds nothing. It then awaits the packed picture
 * and only afterwards writes its rule, title, bands and caption, so a picture that throws leaves
 * no half block on the ticket.
 */
#include "core/printer/qr_blocks.h"

#include "core/printer/qr_bands.h"
#include "core/printer/ticket_text.h"
#include "core/scan_codes/qr_code.h"
#include "core/scan_codes/upi_link.h"
#include "core/utils/number_format.h"

QString upiQrLink(const UpiQrInput &in) {
    // Written as !(total > 0) so that NaN is refused along with zero and negative totals.
    if (!in.regionOffersUpi || in.upiId.trimmed().isEmpty() || !(in.total > 0)) return {};
    const QString name = ticket_text::clean(in.restaurantName);
    return buildUpiUri(in.billNumber, name.isEmpty() ? QStringLiteral("Restaurant") : name, in.upiId, in.total);
}

// The builder is held by reference across the await and must outlive the task; the input is the
// task's own copy.
QCoro::Task<> appendUpiQr(EscPosBuilder &builder, UpiQrInput in) {
    const QString link = upiQrLink(in);
    if (link.isEmpty()) co_return;
    auto picture = qr::bands(link, builder.dots(), qr::kPaymentFraction);
    const QByteArray bands = co_await std::move(picture);
    builder.rule();
    builder.line(QStringLiteral("SCAN TO PAY  Rs ") + fmt::fixed(in.total, 0), PrintStyle{}.boldened().centered());
    // raw() takes no style, so centring has to be set before the bands go in.
    builder.styleChange(PrintStyle{}.centered());
    builder.raw(bands);
    builder.line(QStringLiteral("Pay via any UPI app"), PrintStyle{}.centered());
}

QCoro::Task<> appendLoyaltyQr(EscPosBuilder &builder, LoyaltyQrInput in) {
    const QString link = in.joinLink.trimmed();
    if (!in.loyaltyEnabled || !in.receiptQr || !in.loyaltyPhone.isEmpty() || link.isEmpty()) co_return;
    auto picture = qr::bands(link, builder.dots(), qr::kLoyaltyFraction);
    const QByteArray bands = co_await std::move(picture);
    builder.rule();
    builder.line(in.pointsScheme ? QStringLiteral("COLLECT YOUR POINTS") : QStringLiteral("COLLECT YOUR STAMP"),
                 PrintStyle{}.boldened().centered());
    builder.styleChange(PrintStyle{}.centered());
    builder.raw(bands);
    const QString caption = in.pointsScheme
                                ? QStringLiteral("Scan to join - 1 point per %1 %2 spent")
                                      .arg(in.currencyShort, ticket_text::trimMoney(in.moneyPerPoint))
                                : QStringLiteral("Scan to join - free item every %1 visits").arg(in.stampsNeeded);
    // With 10 visits the stamp caption is 40 characters long, too wide for one line of 32 columns.
    for (const QString &piece : ticket_text::wrapToWidth(caption, builder.columns()))
        builder.line(piece, PrintStyle{}.centered());
}
