/*
 * Builds the printer bytes for a kitchen change or cancel slip. The caller makes the parts with
 * header(), title() and lines() and passes them to generate(), which picks one of two forms. Plain
 * ASCII slips are sent as printer text, with struck lines as small images from strikeStrip(); a
 * slip with any other character is drawn whole by renderRaster(). The drawn form runs drawNotice()
 * twice, first to measure the height and then to paint.
 */
#include "core/printer/notice_slip.h"

#include "core/printer/esc_pos_builder.h"
#include "core/printer/printer_profile.h"
#include "core/printer/raster_canvas.h"
#include "core/printer/raster_output.h"
#include "core/printer/raster_pass.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/ticket_text.h"

#include <cmath>

namespace notice_slip {

namespace {

QString itemText(const WaiterOrderItem &item) {
    const QString variation = item.variationName.value_or(QString());
    return variation.isEmpty() ? item.name : item.name + QStringLiteral(" - ") + variation;
}

constexpr int kMaxStruck = 3;

}  // namespace

QString header(const WaiterOrder &order) {
    if (order.orderType == QLatin1String("Delivery")) return QStringLiteral("DELIVERY ORDER");
    // A parcel that has a table number falls through and is headed by its table, so the kitchen
    // sees where it goes.
    if (order.orderType == QLatin1String("Parcel") && order.tableNumber == 0) return QStringLiteral("PARCEL - TAKEAWAY");
    if (order.seatNumber != 0) return QStringLiteral("TABLE %1  SEAT %2").arg(order.tableNumber).arg(order.seatNumber);
    return QStringLiteral("TABLE %1").arg(order.tableNumber);
}

QString title(bool cancelled) {
    return cancelled ? QStringLiteral("*** ORDER CANCELLED ***") : QStringLiteral("*** ORDER CHANGED ***");
}

QList<NoticeLine> lines(const WaiterOrder &order, bool cancelled, const std::vector<WaiterOrderItem> &added,
                        const std::vector<WaiterOrderItem> &removed) {
    QList<NoticeLine> out;
    // A cancel slip is made from the order's own items; `added` and `removed` are not read.
    if (cancelled) {
        out.append({QStringLiteral("DO NOT MAKE - DISCARD TICKET"), false});
        out.append({QString(), false});
        for (const auto &item : order.items) out.append({QStringLiteral("%1x %2").arg(item.quantity).arg(itemText(item)), false});
        return out;
    }
    if (!removed.empty()) {
        out.append({QStringLiteral("REMOVE:"), false});
        int struck = 0;
        for (const auto &item : removed) {
            // Only the first kMaxStruck removed items are struck. With five removed, the last two
            // print as plain lines, still under "REMOVE:".
            out.append({QStringLiteral("  %1x %2").arg(item.quantity).arg(itemText(item)), struck < kMaxStruck});
            ++struck;
        }
    }
    if (!added.empty()) {
        if (!removed.empty()) out.append({QString(), false});
        out.append({QStringLiteral("ADD:"), false});
        for (const auto &item : added) out.append({QStringLiteral("  + %1x %2").arg(item.quantity).arg(itemText(item)), false});
    }
    out.append({QString(), false});
    out.append({QStringLiteral("Adjust the earlier ticket for this order."), false});
    return out;
}

// One non-ASCII character in any part sends the whole slip to the drawn form, so the two forms are
// not mixed within a slip.
bool needsRaster(const QString &header, const QList<NoticeLine> &lines, const QString &orderText,
                 const QString &title) {
    using ticket_text::isAscii;
    if (!isAscii(title) || !isAscii(header) || !isAscii(orderText)) return true;
    return std::any_of(lines.begin(), lines.end(), [](const NoticeLine &l) { return !isAscii(l.text); });
}

QCoro::Task<QImage> strikeStrip(QString text, int dotWidth) {
    const double size = dotWidth > 384 ? 26 : 18.2;
    TextPainter tp(text, true, size);
    tp.struck().layout(dotWidth - 8);
    const int height = int(std::ceil(tp.height() + 6));
    // Rounded up to whole bytes of 8 dots. A text 101.3 dots wide gives 110 with its margin, then
    // 14 * 8 = 112; the limit is the paper width.
    const int width = std::min(dotWidth, int(std::ceil(std::ceil(tp.width() + 8) / 8.0)) * 8);
    RasterCanvas canvas(width, height);
    tp.paint(canvas.painter(), QPointF(0, 2));
    auto reading = raster::canvasToImage(std::move(canvas));
    co_return co_await reading;
}

QCoro::Task<QByteArray> generate(RestaurantSettings settings, QString header, QList<NoticeLine> lines,
                                 QString orderText, bool cancelled, QString title, DateTime printedAt) {
    if (needsRaster(header, lines, orderText, title)) {
        auto drawing = renderRaster(settings, header, lines, orderText, cancelled, title, printedAt);
        co_return co_await drawing;
    }
    co_await loadPrinterProfile();
    // Any paper width other than 58 is treated as 80, here and in renderRaster(), so both forms
    // agree.
    EscPosBuilder b(settings.paperWidth == 58 ? 58 : 80);
    b.initialise();
    b.codeTable0();
    b.wideBanner(title, cancelled ? PrintStyle::banner().reversed() : PrintStyle::banner());
    b.rule();
    if (!header.trimmed().isEmpty()) b.wideBanner(header, PrintStyle::banner());
    b.line(orderText, PrintStyle{}.centered().boldened());
    b.line(ticket_dates::kitchen(printedAt), PrintStyle{}.centered());
    b.rule();
    for (const NoticeLine &line : lines) {
        // A struck line with no text goes on to the blank-line case, so no empty image is made.
        if (line.struck && !line.text.trimmed().isEmpty()) {
            auto striking = strikeStrip(ticket_text::clean(line.text), b.dots());
            const QImage strip = co_await striking;
            b.bitImage(strip, PrintAlign::Left);
        } else if (!line.text.trimmed().isEmpty()) {
            for (const QString &piece : ticket_text::wrapToWidth(ticket_text::clean(line.text), b.columns()))
                b.line(piece, PrintStyle{}.boldened());
        } else {
            b.line(QString());
        }
    }
    b.rule();
    b.feed(3);
    b.cut();
    co_return b.take();
}

namespace {

// Measures (no canvas) or draws the drawn slip; returns the height used.
double drawNotice(RasterPass &p, const QString &header, const QList<NoticeLine> &lines, const QString &orderText,
                  bool cancelled, const QString &title, const QString &time) {
    const double s = p.width() > 384 ? 1.0 : 0.7;
    // Leaves 14 dots free on each side: 548 of 576, or 356 of 384.
    const double c = p.width() - 28;
    auto laid = [c](const QString &text, double size, bool bold = true) { return RasterPass::text(text, bold, size, c); };
    auto centred = [&](const TextPainter &tp, double y) { p.paint(tp, 14 + (c - tp.width()) / 2, y); };

    TextPainter titleTp = laid(title, 38 * s);
    if (cancelled) titleTp.white();
    const double titleGap = cancelled ? 16 : 8;
    p.doubleRule(14);
    if (cancelled) {
        // The measuring pass has no painter. When drawing, the black box has to come before the
        // white title, or it would cover it.
        if (QPainter *painter = p.painter())
            painter->fillRect(QRectF(14, 24, c, titleTp.height() + 12), Qt::black);
        centred(titleTp, 30);
    } else {
        centred(titleTp, 26);
    }
    // Puts the rule below the title or its box. For a title 40 high, the cancel box spans 24 to 76
    // and the rule is at 82; without the box the rule is at 74.
    double y = titleTp.height() + titleGap + 26;
    p.doubleRule(y);
    y += 12;
    const QString head = header.trimmed();
    if (!head.isEmpty()) {
        const TextPainter tp = laid(head, 34 * s);
        centred(tp, y);
        y += tp.height() + 6;
    }
    const TextPainter order = laid(orderText, 24 * s);
    centred(order, y);
    y += order.height() + 4;
    const TextPainter when = laid(time, 24 * s, false);
    centred(when, y);
    y += when.height() + 6;
    p.dashedRule(y);
    y += 12;
    for (const NoticeLine &line : lines) {
        // An empty line is laid out as a space so that it still takes up a line's height.
        TextPainter tp(line.text.isEmpty() ? QStringLiteral(" ") : line.text, true, 28 * s);
        if (line.struck) tp.struck();
        tp.layout(c);
        p.paint(tp, 14, y);
        y += tp.height() + 6;
    }
    p.dashedRule(y);
    return y + 32;
}

}  // namespace

QCoro::Task<QByteArray> renderRaster(RestaurantSettings settings, QString header, QList<NoticeLine> lines,
                                     QString orderText, bool cancelled, QString title, DateTime printedAt) {
    const int width = settings.paperWidth == 58 ? 384 : 576;
    const QString time = ticket_dates::kitchen(printedAt);
    RasterPass measure(width, nullptr);
    const double height = drawNotice(measure, header, lines, orderText, cancelled, title, time);
    // The canvas needs its height when it is created, hence the measuring pass. Rounding up keeps
    // a fraction of a dot from cutting the bottom.
    RasterCanvas canvas(width, std::ceil(height));
    RasterPass draw(width, &canvas);
    drawNotice(draw, header, lines, orderText, cancelled, title, time);
    EscPosBuilder b(settings.paperWidth == 58 ? 58 : 80);
    b.initialise();
    b.styleChange(PrintStyle{}.centered());
    // The canvas is given away here and must not be drawn on afterwards; `draw` still points to
    // it.
    auto bands = raster::canvasToEscStar(std::move(canvas));
    b.raw(co_await bands);
    b.feed(3);
    b.cut();
    co_return b.take();
}

}  // namespace notice_slip
