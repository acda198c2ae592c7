/*
 * Draws the purchase list as a PDF page that grows with its rows. One layout routine runs twice
 * over the same headings and rows: first without a page, to learn the height, then on a page made
 * to that height. A spacing changed in that routine therefore changes the measuring and the
 * drawing together. Sharing renders the bytes first and then hands them over with a file name
 * stamped with the same moment that is printed on the page.
 */
#include "features/inventory/request_list_pdf.h"

#include "core/pdf/pdf_files.h"
#include "core/pdf/report_colours.h"
#include "core/pdf/report_masthead.h"
#include "core/pdf/tall_page.h"
#include "core/printer/ticket_dates.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace features::inventory {

namespace {

namespace colours = pdf::report_colours;

// The widths depend on one another: kInner is 1184 - 56 = 1128, the item column takes 70% of it
// (789.6), the quantity column the other 30% (338.4), and kQtyLeft is 56 + 789.6 = 845.6. Changing
// one means working out the others again.
constexpr double kWidth = 1240;
constexpr double kLeft = 56;
constexpr double kRight = 1184;
constexpr double kInner = 1128;
constexpr double kItemWidth = 789.6;
constexpr double kQtyLeft = 845.6;
constexpr double kQtyWidth = 338.4;
constexpr double kCellSize = 22;
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kDarkGreen(0x04, 0x78, 0x57);

std::vector<pdf::MastheadLine> headingsOf(const QString &title, const RestaurantSettings &settings,
                                          const DateTime &at) {
    const QString name = settings.restaurantName.isEmpty() ? QStringLiteral("Stock Requests") : settings.restaurantName;
    return pdf::reportMasthead(name, QStringLiteral("STOCK REQUEST LIST"), kGreen, 0, settings.address, title,
                               ticket_dates::format(at, QStringLiteral("dd MMM yyyy, h:mm AP")));
}

// The taller cell decides, with a floor of 27.5, plus 16 of padding above and below, so a short
// row is 27.5 + 32 = 59.5 high. The widths lose 16 on both sides and must match those cells()
// draws with, or long text is measured at another width than it is drawn.
double rowHeight(const QString &item, const QString &quantity) {
    const double tallest = std::max(pdf::textHeight(item, kCellSize, 400, kItemWidth - 32),
                                    pdf::textHeight(quantity, kCellSize, 400, kQtyWidth - 32));
    return std::max(tallest, 27.5) + 32;
}

// Lays the list out; draws it too when a page is given. Answers the drawing's height.
double layOut(const std::vector<pdf::MastheadLine> &headings, const PurchaseRows &rows, pdf::TallPage *page) {
    if (page) {
        page->fill(Qt::white);
        page->bar(0, kWidth, 0, 16, kGreen);
    }
    // y moves on outside the page checks, here and below. A step placed inside one would count in
    // the drawing pass alone, and the page would then be too short.
    double y = 64;
    for (const pdf::MastheadLine &h : headings) {
        const double height = pdf::textHeight(h.text, h.size, h.weight, kInner);
        if (page)
            page->text(h.text, {.x = kLeft, .y = y, .size = h.size, .weight = h.weight, .colour = h.colour, .width = kInner});
        y += height + h.gap;
    }
    if (page) page->bar(kLeft, kRight, y - 0.75, 1.5, colours::rule);
    y += 28;
    const double top = y;

    auto cells = [&](const QString &item, const QString &quantity, double rowY, int weight, const QColor &colour) {
        if (!page) return;
        page->text(item, {.x = kLeft + 16, .y = rowY + 16, .size = kCellSize, .weight = weight, .colour = colour,
                          .width = kItemWidth - 32});
        // Right-aligned text takes its right edge as x: 845.6 + 338.4 - 16 = 1168, which is 16
        // inside the table's edge.
        page->text(quantity, {.x = kQtyLeft + kQtyWidth - 16, .y = rowY + 16, .size = kCellSize, .weight = weight,
                              .colour = colour, .width = kQtyWidth - 32, .right = true});
    };

    const QString itemHead = QStringLiteral("Item");
    const QString qtyHead = QStringLiteral("Quantity");
    const double headHeight = rowHeight(itemHead, qtyHead);
    if (page) {
        // Only the two top corners are curved.
        QPainterPath band;
        band.addRoundedRect(QRectF(kLeft, y, kInner, headHeight), 12, 12);
        band.addRect(QRectF(kLeft, y + 12, kInner, headHeight - 12));
        page->painter().fillPath(band.simplified(), kDarkGreen);
    }
    cells(itemHead, qtyHead, y, 700, Qt::white);
    y += headHeight;

    // Odd indexes are shaded, so the second, fourth and sixth rows. The shade goes down before the
    // text, which would otherwise be covered.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double height = rowHeight(rows[i].first, rows[i].second);
        if (page && i % 2 == 1) page->bar(kLeft, kRight, y, height, colours::shade);
        cells(rows[i].first, rows[i].second, y, 400, colours::ink);
        y += height;
        if (page) page->bar(kLeft, kRight, y - 0.5, 1, colours::rule);
    }
    if (page) {
        // The frame comes after the rows, so their shading cannot paint over it. The painter is
        // shared with the page, hence the saved and restored pen and brush.
        QPainter &p = page->painter();
        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colours::rule, 1.5));
        p.drawRoundedRect(QRectF(kLeft, top, kInner, y - top), 12, 12);
        p.restore();
    }
    y += 30;
    // Counts table rows, not requests: two requests merged into one row count as one item.
    if (page)
        page->text(QStringLiteral("%1 item(s) to purchase").arg(rows.size()),
                   {.x = kLeft, .y = y, .size = 18, .weight = 400, .colour = colours::grey, .width = kInner});
    y += 40;
    if (page) page->bar(kLeft, kRight, y - 0.5, 1, colours::rule);
    y += 16;
    if (page)
        page->text(QStringLiteral("Powered by Zerbano POS"),
                   {.x = kLeft + kInner / 2, .y = y, .size = 17, .weight = 400, .colour = colours::lightGrey,
                    .width = kInner, .centred = true});
    y += 42;
    if (page) page->bar(0, kWidth, y, 16, kGreen);
    y += 16;
    // Rounded up, so that a fractional sum of row heights does not cut into the closing bar.
    return std::ceil(y);
}

}  // namespace

QByteArray renderRequestListPdf(const QString &title, const PurchaseRows &rows, const RestaurantSettings &settings,
                                const DateTime &at) {
    const std::vector<pdf::MastheadLine> headings = headingsOf(title, settings, at);
    const double height = layOut(headings, rows, nullptr);
    pdf::TallPage page(kWidth, height, QStringLiteral("Stock Requests"));
    layOut(headings, rows, &page);
    return page.finish();
}

QString requestListFileName(const DateTime &at) {
    return QStringLiteral("stock_requests_") + pdf::fileStamp(at) + QStringLiteral(".pdf");
}

// The arguments are taken by value, so the coroutine holds its own copies while it waits. The
// clock is read once, which keeps the printed time and the file name from falling on different
// minutes.
QCoro::Task<> shareRequestsPdf(QString title, PurchaseRows rows, RestaurantSettings settings) {
    const DateTime now = DateTime::now();
    const QByteArray bytes = renderRequestListPdf(title, rows, settings, now);
    co_await pdf::sharePdf(bytes, requestListFileName(now), QString(), QStringLiteral("Stock Requests - ") + title);
}

}  // namespace features::inventory
