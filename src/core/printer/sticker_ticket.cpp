/*
 * Builds the QR stickers and the test page as ESC/POS jobs. Both sticker generators load the
 * printer profile, prepare their words and hand them to one shared layout, so they differ in
 * wording alone. The test page is written as text lines in compatibility mode and otherwise drawn
 * on a canvas of fixed height; either way it ends in the same feed and cut.
 */
#include "core/printer/sticker_ticket.h"

#include "core/printer/esc_pos_builder.h"
#include "core/printer/lenient_text.h"
#include "core/printer/printer_profile.h"
#include "core/scan_codes/qr_code.h"
#include "core/printer/raster_canvas.h"
#include "core/printer/raster_output.h"
#include "core/printer/raster_pass.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/ticket_text.h"

namespace sticker_ticket {

namespace {

const PrintStyle kTitle = PrintStyle::banner();
const PrintStyle kHeading = PrintStyle{}.centered().boldened();
const PrintStyle kCentred = PrintStyle{}.centered();

int paperOf(const RestaurantSettings &s) { return s.paperWidth == 58 ? 58 : 80; }
QString longTime(const DateTime &t) { return ticket_dates::format(t, QStringLiteral("dd-MMM-yyyy hh:mm AP")); }

// The test for empty comes after cleaning, so a name of which cleaning leaves nothing also falls
// back to "Restaurant".
QString nameOrRestaurant(const QString &name) {
    const QString cleaned = ticket_text::clean(name);
    return cleaned.isEmpty() ? QStringLiteral("Restaurant") : cleaned;
}

// A sticker of a title, a call to scan, the code of `link`, a label and a closing line.
QByteArray qrSticker(const RestaurantSettings &settings, const QString &link, const QString &title,
                     const QString &callToScan, const QString &label, const QString &closing) {
    // The builder comes first because its dot width sizes the QR image, which keeps the code
    // matched to the 58 or 80 mm paper.
    EscPosBuilder b(paperOf(settings));
    b.initialise();
    b.codeTable0();
    b.line(title, kTitle);
    b.line(callToScan, kCentred);
    b.feed(1);
    b.bitImage(qr::buildImage(link, b.dots()), PrintAlign::Center);
    b.feed(1);
    b.line(label, kTitle);
    b.line(closing, kCentred);
    b.feed(3);
    b.cut();
    return b.take();
}

}  // namespace

QString seatsLine(int seats, int tableNumber) {
    // The table number is padded to two digits and never cut: 7 gives "07" and 123 gives "123".
    return QStringLiteral("%1 seats  \u00b7  Table #%2").arg(seats).arg(tableNumber, 2, 10, QLatin1Char('0'));
}

QCoro::Task<QByteArray> generateQrSticker(QString link, QString restaurantName, int seats, RestaurantSettings settings,
                                          QString tableName, int tableNumber) {
    co_await loadPrinterProfile();
    LenientText text(QStringLiteral("QR sticker"));
    const QString title = text(nameOrRestaurant(restaurantName));
    const QString label = text(tableName.toUpper());
    co_return qrSticker(settings, link, title, QStringLiteral("SCAN TO ORDER"), label, seatsLine(seats, tableNumber));
}

QCoro::Task<QByteArray> generateParcelQrSticker(QString link, QString restaurantName, RestaurantSettings settings,
                                                OrderingStickerWords words) {
    co_await loadPrinterProfile();
    LenientText text(QStringLiteral("Parcel QR sticker"));
    co_return qrSticker(settings, link, text(nameOrRestaurant(restaurantName)), words.callToScan, words.label,
                        words.closing);
}

QCoro::Task<QImage> renderTestImage(RestaurantSettings settings, int dotWidth, DateTime printedAt) {
    // No measuring pass is needed, since every position is a constant: the last rule is at 208 and
    // leaves 32 dots below it. Text added further down needs a taller canvas.
    RasterCanvas canvas(dotWidth, 240);
    RasterPass p(dotWidth, &canvas);
    p.doubleRule(12, 14);
    p.centered(QStringLiteral("TEST PRINT"), true, 26, 32);
    p.doubleRule(70, 14);
    p.centered(settings.restaurantName, true, 84, 24);
    p.centered(longTime(printedAt), false, 118, 18);
    // Shows the stored width as it is, while paperOf picks the layout from 58 or 80.
    p.centered(QStringLiteral("Paper: %1mm").arg(settings.paperWidth), false, 146, 18);
    p.centered(QStringLiteral("Printer is working!"), true, 176, 22);
    p.doubleRule(208, 14);
    // Painting must be complete here, because the pass still points at the canvas that is moved
    // away.
    auto reading = raster::canvasToImage(std::move(canvas));
    co_return co_await reading;
}

QCoro::Task<QByteArray> generateTestPage(RestaurantSettings settings, DateTime printedAt) {
    co_await loadPrinterProfile();
    EscPosBuilder b(paperOf(settings));
    b.initialise();
    if (settings.compatPrintMode) {
        LenientText text(QStringLiteral("Test page"));
        b.codeTable0();
        b.line(QStringLiteral("TEST PRINT"), kTitle);
        b.rule();
        b.line(text(ticket_text::clean(settings.restaurantName)), kHeading);
        b.line(longTime(printedAt), kCentred);
        b.line(QStringLiteral("Paper: %1mm").arg(settings.paperWidth), kCentred);
        b.rule();
        b.line(QStringLiteral("Printer is working!"), kHeading);
    } else {
        // The picture is made at the builder's own dot width, so it fills the line of the paper in
        // use.
        auto drawing = renderTestImage(settings, b.dots(), printedAt);
        b.bitImage(co_await drawing, PrintAlign::Center);
    }
    b.feed(3);
    b.cut();
    co_return b.take();
}

}  // namespace sticker_ticket
