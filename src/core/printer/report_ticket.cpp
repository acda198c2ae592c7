/*
 * Turns lists of label and value rows into ESC/POS bytes, as text lines when the texts pass the
 * ASCII test and as pictures otherwise. Each generator awaits the printer profile, picks the form,
 * then fills one builder from initialise to cut. The drawn forms go through one template that runs
 * the same draw function twice, first to measure and then to paint, so a draw function must take
 * the same steps in both passes. Long reports are split into several pictures inside one job,
 * while a stock slip is a single picture.
 */
#include "core/printer/report_ticket.h"

#include "core/printer/esc_pos_builder.h"
#include "core/printer/printer_profile.h"
#include "core/printer/raster_canvas.h"
#include "core/printer/raster_output.h"
#include "core/printer/raster_pass.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/ticket_text.h"
#include "core/utils/next_turn.h"

#include <cmath>
#include <limits>
#include <vector>

namespace report_ticket {

namespace {

using ticket_text::clean;
using ticket_text::isAscii;

const PrintStyle kTitle = PrintStyle::banner();
const PrintStyle kHeading = PrintStyle{}.centered().boldened();
const PrintStyle kCentred = PrintStyle{}.centered();
const PrintStyle kHeaderRow = PrintStyle{}.boldened();

// Both halves of each pair count: a single non-ASCII label or value sends the whole ticket to the
// drawn form. An empty list passes.
bool rowsAscii(const Rows &rows) {
    return std::all_of(rows.begin(), rows.end(), [](const auto &r) { return isAscii(r.first) && isAscii(r.second); });
}
bool isSeparator(const QPair<QString, QString> &row) { return row.first.isEmpty() && row.second.isEmpty(); }
double scaleOf(int dots) { return dots > 384 ? 1.0 : 0.7; }
// A stored width other than 58 is treated as 80, so the code below deals with just two layouts,
// 384 and 576 dots.
int paperOf(const RestaurantSettings &s) { return s.paperWidth == 58 ? 58 : 80; }
QString shortTime(const DateTime &t) { return ticket_dates::format(t, QStringLiteral("dd-MMM hh:mm AP")); }
QString longTime(const DateTime &t) { return ticket_dates::format(t, QStringLiteral("dd-MMM-yyyy hh:mm AP")); }

// Rows drawn as one picture at most: a long report goes to the printer as several.
constexpr qsizetype kBandRows = 80;
// Text lines written between two turns of the event loop.
constexpr qsizetype kTextRowsPerTurn = 2000;

// Which part of the report one picture holds: the heading only on the first, the closing rule
// only on the last.
struct Band {
    qsizetype first = 0;
    // May reach past the last row, as in kWhole; drawReport also stops at the end of the list.
    qsizetype count = 0;
    bool head = true;
    bool tail = true;
};

// Measures (no canvas) or draws one band of the report picture; returns its height.
double drawReport(RasterPass &p, const RestaurantSettings &settings, const QString &title, const QString &period,
                  const Rows &rows, const QString &time, const Band &band) {
    // Offsets grow with the paper. At 576 dots s is 1, n is 84 and l is 26, so the rows start at
    // 84 + 78 + 14 = 176; at 384 dots s is 0.7 and they start at 139.4.
    const double s = scaleOf(p.width());
    const double n = 44 * s + 40;
    const double l = 26 * s;
    // A band without the heading starts at the top of its own picture, so its first row sits at 0
    // and not below the rows of the band before.
    double y = 0;
    if (band.head) {
        p.doubleRule(12, 12);
        p.centered(title.toUpper(), true, 26, 30 * s);
        p.doubleRule(44 * s + 26, 12);
        p.centered(settings.restaurantName.isEmpty() ? QStringLiteral("Restaurant") : settings.restaurantName, true, n,
                   22 * s);
        p.centered(QStringLiteral("Period: ") + period, false, n + l, 18 * s);
        p.centered(QStringLiteral("Printed ") + time, false, n + 2 * l, 18 * s);
        p.dashedRule(n + 3 * l, 12);
        y = n + 3 * l + 14;
    }
    for (qsizetype i = band.first; i < band.first + band.count && i < rows.size(); ++i) {
        const auto &row = rows[i];
        if (isSeparator(row)) {
            p.dashedRule(y, 12);
            y += 14;
        } else {
            p.twoColumns(row.first, row.second, false, 21 * s, 12, p.width() - 24, y);
            y += 30 * s;
        }
    }
    // A band in the middle returns the bare height of its rows; a margin added here would show as
    // a gap between two pictures of the same report.
    if (!band.tail) return y;
    p.dashedRule(y, 12);
    return y + 34;
}

// The do-while makes one band even for an empty list, so the heading and closing rule still print.
// 200 rows give bands of 80, 80 and 40; exactly 80 rows give one band that is both head and tail.
std::vector<Band> bandsOf(const Rows &rows) {
    std::vector<Band> bands;
    qsizetype first = 0;
    do {
        const qsizetype count = std::min(kBandRows, rows.size() - first);
        bands.push_back({first, count, first == 0, first + count >= rows.size()});
        first += count;
    } while (first < rows.size());
    return bands;
}

// The count is the largest qsizetype, so first has to stay 0: drawReport adds the two, and a
// larger first would overflow.
const Band kWhole{0, std::numeric_limits<qsizetype>::max(), true, true};

// Rows stand at a fixed pitch, so the height depends on the paper and the row count alone. Ten
// rows at 576 dots start at 182 and end at 502, and the slip is 502 + 14 + 26 + 20 = 562 high. A
// missing restaurant name leaves its space blank and moves nothing.
double drawStock(RasterPass &p, const RestaurantSettings &settings, const Rows &rows, const QString &time) {
    const double s = scaleOf(p.width());
    const double r = 32 * s;
    const double l = 26 * s;
    const double n = 44 * s + 40;
    const double hd = n + 2 * l + 14;
    const double f = hd + r;
    p.doubleRule(12, 12);
    p.centered(QStringLiteral("STOCK REQUEST"), true, 26, 32 * s);
    p.doubleRule(44 * s + 26, 12);
    if (!settings.restaurantName.isEmpty()) p.centered(settings.restaurantName, true, n, 22 * s);
    p.centered(time, false, n + l, 18 * s);
    p.dashedRule(n + 2 * l, 12);
    p.twoColumns(QStringLiteral("ITEM"), QStringLiteral("QTY"), true, 20 * s, 12, p.width() - 24, hd);
    for (qsizetype i = 0; i < rows.size(); ++i)
        p.twoColumns(rows[i].first, rows[i].second, false, 22 * s, 12, p.width() - 24, f + i * r);
    const double end = f + rows.size() * r;
    p.dashedRule(end, 12);
    p.centered(QStringLiteral("%1 item(s) to purchase").arg(rows.size()), false, end + 14, 18 * s);
    return end + 14 + l + 20;
}

// The first call of draw has no canvas and gives the height, rounded up so that a fractional last
// dot is kept; the second paints. Draw functions that capture by reference need those objects
// alive until this task ends, which the callers ensure by awaiting it in the same scope.
template <typename Draw>
QCoro::Task<QImage> picture(int width, Draw draw) {
    RasterPass measure(width, nullptr);
    RasterCanvas canvas(width, std::ceil(draw(measure)));
    RasterPass drawing(width, &canvas);
    draw(drawing);
    // The canvas is moved away here, so all painting through the pass has to be finished by this
    // point.
    auto reading = raster::canvasToImage(std::move(canvas));
    co_return co_await reading;
}

QByteArray emitPicture(int paper, const QImage &image, int feed) {
    EscPosBuilder b(paper);
    b.initialise();
    b.bitImage(image, PrintAlign::Center);
    b.feed(feed);
    b.cut();
    return b.take();
}

}  // namespace

QString two(const QString &label, const QString &value, int cols) {
    // With 10 columns, "Sandwich" and "1234" leave room for 6 and give "Sandwi1234": no space is
    // put between a cut label and its value. A value wider than the line leaves room 0, so the
    // label vanishes and the line runs over the columns.
    const int room = std::max(0, int(cols - value.size()));
    return ticket_text::padRight(label.left(room), room) + value;
}

bool reportPrintsAsText(const RestaurantSettings &settings, const QString &period, const Rows &rows,
                        const QString &title) {
    return isAscii(title) && isAscii(period) && isAscii(settings.restaurantName) && rowsAscii(rows);
}

bool stockPrintsAsText(const RestaurantSettings &settings, const Rows &rows) {
    return isAscii(settings.restaurantName) && rowsAscii(rows);
}

double reportRasterHeight(const RestaurantSettings &settings, const QString &period, const Rows &rows,
                          const QString &title, int dotWidth) {
    RasterPass measure(dotWidth, nullptr);
    // An empty print time is enough, as the height adds up from fixed offsets and the rows, not
    // from the heading's texts.
    return drawReport(measure, settings, title, period, rows, QString(), kWhole);
}

double stockRasterHeight(const RestaurantSettings &settings, const Rows &rows, int dotWidth) {
    RasterPass measure(dotWidth, nullptr);
    return drawStock(measure, settings, rows, QString());
}

QCoro::Task<QImage> renderReportRaster(RestaurantSettings settings, QString title, QString period, Rows rows,
                                       int dotWidth, DateTime printedAt) {
    // The parameters are taken by value, so the coroutine owns what the lambda below refers to
    // while the picture is being made.
    const QString time = shortTime(printedAt);
    auto drawing = picture(dotWidth, [&](RasterPass &p) { return drawReport(p, settings, title, period, rows, time, kWhole); });
    co_return co_await drawing;
}

QCoro::Task<QImage> renderStockRequestRaster(Rows rows, RestaurantSettings settings, int dotWidth,
                                             DateTime printedAt) {
    const QString time = longTime(printedAt);
    auto drawing = picture(dotWidth, [&](RasterPass &p) { return drawStock(p, settings, rows, time); });
    co_return co_await drawing;
}

QCoro::Task<QByteArray> generateReport(RestaurantSettings settings, QString period, Rows rows, QString title,
                                       DateTime printedAt) {
    co_await loadPrinterProfile();
    const int paper = paperOf(settings);
    if (!reportPrintsAsText(settings, period, rows, title)) {
        // Drawn and sent in bands: a long report is never one picture of every row, and the
        // interface paints between the bands.
        const QString time = shortTime(printedAt);
        // At 576 dots the reserve below counts 6 + 3 * 576 = 1734 bytes for each 24-dot strip; 200
        // rows make 250 + 3 * 40 + 40 = 410 strips, about 711 kB.
        const int dots = paper == 58 ? 384 : 576;
        EscPosBuilder b(paper);
        b.initialise();
        // Every row is at most 30 dots high: the packed pictures' size is known before they are drawn.
        b.reserve((qsizetype(rows.size()) * 30 / 24 + 40 * qsizetype(bandsOf(rows).size()) + 40) * (6 + 3 * qsizetype(dots)));
        // The list made by bandsOf lives until the loop ends, so band stays valid across the
        // awaits inside it.
        for (const Band &band : bandsOf(rows)) {
            auto drawing = picture(dots, [&](RasterPass &p) { return drawReport(p, settings, title, period, rows, time, band); });
            b.bitImage(co_await drawing, PrintAlign::Center);
            // Skipped after the last band, when there is nothing left to draw.
            if (!band.tail) co_await async::nextTurn();
        }
        // Feed and cut come once, after all bands, so the pictures leave the printer as one
        // continuous report.
        b.feed(2);
        b.cut();
        co_return b.take();
    }
    EscPosBuilder b(paper);
    b.initialise();
    b.codeTable0();
    b.line(clean(title).toUpper(), kTitle);
    b.line(settings.restaurantName.isEmpty() ? QStringLiteral("Restaurant") : clean(settings.restaurantName), kHeading);
    b.line(QStringLiteral("Period: ") + clean(period), kCentred);
    b.line(QStringLiteral("Printed ") + shortTime(printedAt), kCentred);
    b.rule();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &row = rows[i];
        if (isSeparator(row)) b.rule();
        else b.line(two(clean(row.first), clean(row.second), b.columns()));
        // Counting from i + 1 avoids a pause after the very first row: 4500 rows pause after row
        // 2000 and row 4000.
        if ((i + 1) % kTextRowsPerTurn == 0) co_await async::nextTurn();
    }
    b.rule();
    b.feed(2);
    b.cut();
    co_return b.take();
}

QCoro::Task<QByteArray> generateStockRequest(Rows rows, RestaurantSettings settings, DateTime printedAt) {
    co_await loadPrinterProfile();
    const int paper = paperOf(settings);
    if (!stockPrintsAsText(settings, rows)) {
        // Drawn in one piece at the width of the paper; the feed and cut are added around the
        // finished image.
        auto drawing = renderStockRequestRaster(rows, settings, paper == 58 ? 384 : 576, printedAt);
        co_return emitPicture(paper, co_await drawing, 3);
    }
    EscPosBuilder b(paper);
    b.initialise();
    b.codeTable0();
    b.line(QStringLiteral("STOCK REQUEST"), kTitle);
    b.rule();
    // Without a name the line is left out, where the report prints "Restaurant" instead.
    if (!settings.restaurantName.isEmpty()) b.line(clean(settings.restaurantName), kHeading);
    b.line(longTime(printedAt), kCentred);
    b.rule();
    b.line(two(QStringLiteral("ITEM"), QStringLiteral("QTY"), b.columns()), kHeaderRow);
    for (const auto &row : rows) b.line(two(clean(row.first), row.second, b.columns()));
    b.rule();
    // Every row is counted, as this slip gives ("", "") rows no special meaning.
    b.line(QStringLiteral("%1 item(s) to purchase").arg(rows.size()), kCentred);
    b.feed(3);
    b.cut();
    co_return b.take();
}

}  // namespace report_ticket
