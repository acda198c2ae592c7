/*
 * Lays out the expenses as a one-page PDF by running the same drawing routine twice. The first
 * pass has no page and only moves a running y; its final value becomes the height of the page on
 * which the second pass draws. Both passes need the same data and the same metrics device, or the
 * content would no longer fit the page. Sums per category are worked out inside the drawing
 * routine, and the sharing coroutine renders the bytes before it waits for the share.
 */
#include "features/expenses/expenses_pdf.h"

#include "core/pdf/pdf_files.h"
#include "core/pdf/report_colours.h"
#include "core/pdf/report_masthead.h"
#include "core/pdf/table_columns.h"
#include "core/pdf/tall_page.h"
#include "core/printer/ticket_dates.h"
#include "core/region/current/current_region.h"
#include "core/region/region_config.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace features::expenses {

namespace {

namespace colours = pdf::report_colours;

// The margins match: 56 on the left plus the 1128 column ends at 1184, which leaves 56 of the 1240
// on the right.
constexpr double kWidth = 1240;
constexpr double kLeft = 56;
constexpr double kColumn = 1128;

const QColor kOrange(0xF9, 0x73, 0x16);
const QColor kDeepOrange(0xC2, 0x41, 0x0C);
const QColor kHeroFill(0xFF, 0xF7, 0xED);

// The style of one piece of text. A letterSpacing above 0 also makes paint draw it with the
// painter directly instead of through a text run.
struct Text {
    double size = 20;
    int weight = 400;
    QColor colour = colours::ink;
    double letterSpacing = 0;
};

QFont fontOf(const Text &style) {
    QFont font = pdf::pdfFont(style.size, style.weight);
    if (style.letterSpacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

// The report's drawing steps over a running y. Without a page they only measure (with the metrics
// of a 72-dpi PDF device, as the page draws), so the page is made exactly as tall as its content.
class Sheet {
public:
    // The page is null for the measuring pass. Neither pointer is owned, so both must outlive the
    // sheet.
    Sheet(pdf::TallPage *page, QPaintDevice *metrics) : page_(page), metrics_(metrics) {}
    double y = 0;

    // Wraps the text within the width against a height of 1e9, so that only the width limits the
    // measured box.
    double textHeight(const QString &text, const Text &style, double width) const {
        const QFontMetricsF metrics(fontOf(style), metrics_);
        return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
    }

    // Paints wrapped text at (x, top) in `width`; answers its measured height.
    double paint(const QString &text, const Text &style, double x, double top, double width,
                 Qt::Alignment align = Qt::AlignLeft) {
        // Measured in both passes, before the check for a page, so that y advances by the same
        // amount whether or not anything is drawn.
        const double h = textHeight(text, style, width);
        if (!page_) return h;
        // The run built in the other branch is given no letter spacing, so spaced text is drawn
        // here with the same font that measured it.
        if (style.letterSpacing > 0) {
            QPainter &p = page_->painter();
            p.setFont(fontOf(style));
            p.setPen(style.colour);
            p.drawText(QRectF(x, top, width, h + 2), int(align | Qt::AlignTop | Qt::TextWordWrap), text);
        } else {
            pdf::TextRun run{
                .x = x, .y = top, .size = style.size, .weight = style.weight, .colour = style.colour, .width = width};
            // A run's x is its anchor, not always its left edge. With x 56 and width 1128,
            // right-aligned text is anchored at 1184 and centred text at 620.
            if (align & Qt::AlignRight) {
                run.x = x + width;
                run.right = true;
            } else if (align & Qt::AlignHCenter) {
                run.x = x + width / 2;
                run.centred = true;
            }
            page_->text(text, run);
        }
        return h;
    }

    // Does nothing while measuring and never moves y, so a caller must add the height of the shape
    // itself.
    void fillRect(const QRectF &r, const QColor &colour, double radius = 0) {
        if (page_) page_->rect(r, colour, Qt::transparent, radius);
    }

    void rule(double x0, double x1, double at, double stroke, const QColor &colour) {
        if (!page_) return;
        QPainter &p = page_->painter();
        p.setPen(QPen(colour, stroke));
        p.drawLine(QPointF(x0, at), QPointF(x1, at));
    }

    // Writes one paragraph across the column and moves y below it by the measured height plus the
    // gap.
    void line(const QString &text, double size, int weight = 400, const QColor &colour = colours::ink, double gap = 6,
              double letterSpacing = 0) {
        y += paint(text, {size, weight, colour, letterSpacing}, kLeft, y, kColumn) + gap;
    }

    // The bar starts 5 below the title and is 4 high; as y moves 22 past the title, 13 stay free
    // under the bar.
    void section(const QString &title) {
        y += 6;
        const double h = paint(title, {22, 700, kDeepOrange}, kLeft, y, kColumn);
        fillRect(QRectF(kLeft, y + h + 5, 64, 4), kOrange);
        y += h + 22;
    }

    // One figure box. A hero card gets the orange tint, the stripe on its left edge and an orange
    // value.
    struct Card {
        QString label;
        QString value;
        bool hero = false;
    };

    // Places the cards in two columns from left to right. Needs at least one card, as the height
    // sum at the end counts the gaps as rows - 1.
    void cards(const std::vector<Card> &cards) {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // The second column starts at 56 + 553 + 22 = 631 and ends at 631 + 553 = 1184, the
            // right edge of the report's column.
            const double left = i % 2 == 0 ? 56 : 631;
            // A row step is the 132 of the card plus a gap of 22. The integer division puts cards
            // 0 and 1 on row 0 and card 2 on row 1.
            const double top = y + 154 * double(i / 2);
            const Card &card = cards[i];
            fillRect(QRectF(left, top, 553, 132), card.hero ? kHeroFill : colours::shade, 16);
            if (card.hero) fillRect(QRectF(left, top, 7, 132), kOrange, 3);
            paint(card.label.toUpper(), {15, 600, colours::grey, 1}, left + 30, top + 26, 501);
            paint(card.value, {34, 800, card.hero ? kDeepOrange : colours::ink}, left + 30, top + 62, 501);
        }
        // Three cards make ceil(1.5) = 2 rows, so y moves by 2 * 132 + 22 + 10 = 296.
        const double rows = std::ceil(double(cards.size()) / 2);
        y += rows * 132 + (rows - 1) * 22 + 10;
    }

    // Draws a header and rows whose heights follow their wrapped cells. Cells beyond the number of
    // columns are left out, and `right` needs an entry for each column drawn, since it is indexed
    // without a check.
    void table(const QStringList &headers, const std::vector<QStringList> &rows, const std::vector<double> &weights,
               const std::vector<bool> &right) {
        const pdf::TableColumns columns = pdf::tableColumns(weights, kLeft, kColumn);
        const std::vector<double> &lefts = columns.lefts;
        const std::vector<double> &widths = columns.widths;
        const double top = y;
        // The tallest cell decides, with 25 as the least, so a row is at least 28 + 25 = 53 high.
        // The 28 is the padding of 14 above and below, and the same 14 on each side narrows the
        // text width.
        auto rowHeight = [&](const QStringList &cells, int weight) {
            double tallest = 25;
            for (int c = 0; c < cells.size() && c < int(widths.size()); ++c)
                tallest = std::max(tallest, textHeight(cells[c], {20, weight}, widths[c] - 28));
            return 28 + tallest;
        };
        // Uses the same 14 padding and the same width as rowHeight; if the two differed, text
        // would wrap differently from how it was measured.
        auto drawCells = [&](const QStringList &cells, double rowTop, const Text &style) {
            for (int c = 0; c < cells.size() && c < int(widths.size()); ++c)
                paint(cells[c], style, lefts[c] + 14, rowTop + 14, widths[c] - 28,
                      right[c] ? Qt::AlignRight : Qt::AlignLeft);
        };
        const double headerHeight = rowHeight(headers, 700);
        if (page_) {
            // The header's top corners rounded, its bottom square.
            QPainterPath path;
            // Made 12 taller than the header so that the rounded bottom corners fall into the
            // strip that is subtracted, which leaves a straight lower edge at headerHeight.
            path.addRoundedRect(QRectF(kLeft, y, kColumn, headerHeight + 12), 12, 12);
            QPainterPath bottom;
            bottom.addRect(QRectF(kLeft, y + headerHeight, kColumn, 12));
            QPainter &p = page_->painter();
            p.setPen(Qt::NoPen);
            p.setBrush(kDeepOrange);
            p.drawPath(path.subtracted(bottom));
        }
        drawCells(headers, y, {20, 700, Qt::white});
        y += headerHeight;
        // The shade goes down before the cells, or it would cover their text. Odd indexes are
        // shaded, so the first row stays plain.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const double h = rowHeight(rows[r], 400);
            if (r % 2 == 1) fillRect(QRectF(kLeft, y, kColumn, h), colours::shade);
            drawCells(rows[r], y, {20, 400, colours::ink});
            y += h;
            rule(kLeft, kLeft + kColumn, y, 1, colours::rule);
        }
        // The frame comes last because its height, y - top, is known only after the rows.
        if (page_) {
            QPainter &p = page_->painter();
            p.setPen(QPen(colours::rule, 1.5));
            // Without this the painter could still hold a brush from an earlier fill and the frame
            // would paint over the whole table.
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(kLeft, top, kColumn, y - top), 12, 12);
        }
        y += 24;
    }

private:
    pdf::TallPage *page_;
    QPaintDevice *metrics_;
};

// Draws the whole report from top to bottom and leaves s.y at its lower end. It runs once per
// pass, so it must give the same layout both times: each step that takes up room has to move y
// even without a page.
void drawReport(Sheet &s, const ExpensesRepository::Expenses &expenses, const QString &generatedAt,
                const QString &periodLabel, const RestaurantSettings &settings, const RegionConfig &region) {
    s.fillRect(QRectF(0, 0, kWidth, 16), kOrange);
    s.y = 64;
    // A name that is empty or only spaces falls back to the report's title.
    const QString name =
        settings.restaurantName.trimmed().isEmpty() ? QStringLiteral("Expenses Report") : settings.restaurantName;
    for (const pdf::MastheadLine &l : pdf::reportMasthead(name, QStringLiteral("EXPENSES REPORT"), kOrange, 3,
                                                          settings.address, periodLabel, generatedAt))
        s.line(l.text, l.size, l.weight, l.colour, l.gap, l.letterSpacing);
    s.rule(kLeft, kLeft + kColumn, s.y, 1.5, colours::rule);
    s.y += 28;

    double total = 0;
    // Kept as a list in order of first appearance, with categories matched by exact text.
    std::vector<std::pair<QString, double>> byCategory;
    for (const auto &expense : expenses) {
        total += expense->amount;
        auto it = std::find_if(byCategory.begin(), byCategory.end(),
                               [&](const auto &c) { return c.first == expense->category; });
        if (it == byCategory.end())
            byCategory.emplace_back(expense->category, expense->amount);
        else
            it->second += expense->amount;
    }
    // Largest sum first. The sort is stable, so for A 50, B 80, A 30 both sums are 80 and A stays
    // ahead, having appeared first.
    std::stable_sort(byCategory.begin(), byCategory.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    const QString top = byCategory.empty() ? QStringLiteral("—") : byCategory.front().first;

    s.section(QStringLiteral("Summary"));
    s.cards({{QStringLiteral("Total Expenses"), region.reportMoney(total), true},
             {QStringLiteral("Entries"), QString::number(expenses.size())},
             {QStringLiteral("Top Category"), top}});
    // A report without expenses ends after the summary, which then shows a dash as the top
    // category.
    if (!byCategory.empty()) {
        s.section(QStringLiteral("By Category"));
        std::vector<QStringList> rows;
        for (const auto &[category, sum] : byCategory) rows.push_back({category, region.reportMoney(sum)});
        s.table({QStringLiteral("Category"), QStringLiteral("Amount")}, rows, {6, 3}, {false, true});
    }
    if (!expenses.empty()) {
        // The input is const and may come in any order, so a copy is sorted. Expenses of the same
        // moment keep their given order.
        auto newestFirst = expenses;
        std::stable_sort(newestFirst.begin(), newestFirst.end(),
                         [](const auto &a, const auto &b) { return a->dateTime.isAfter(b->dateTime); });
        s.section(QStringLiteral("All Expenses"));
        std::vector<QStringList> rows;
        rows.reserve(newestFirst.size());
        // The time is turned to local first, or an expense near midnight could be printed under
        // the neighbouring day.
        for (const auto &e : newestFirst)
            rows.push_back({ticket_dates::format(e->dateTime.toLocal(), QStringLiteral("dd MMM")), e->title,
                            e->category, e->paymentMethod, region.reportMoney(e->amount)});
        s.table({QStringLiteral("Date"), QStringLiteral("Details"), QStringLiteral("Category"), QStringLiteral("Paid"),
                 QStringLiteral("Amount")},
                rows, {2, 4, 3, 2, 2}, {false, false, false, false, true});
    }
    s.y += 18;
    s.rule(kLeft, kLeft + kColumn, s.y, 1, colours::rule);
    s.y += 18;
    // The height that paint returns is not used here; the fixed 42 below takes the footer past its
    // text.
    s.paint(QStringLiteral("Powered by Zerbano POS"), {17, 400, colours::lightGrey}, kLeft, s.y, kColumn,
            Qt::AlignHCenter);
    s.y += 42;
    s.fillRect(QRectF(0, s.y, kWidth, 16), kOrange);
    // Takes in the bottom band as well, because the measured y is used as the page height.
    s.y += 16;
}

}  // namespace

QByteArray renderExpensesPdf(const ExpensesRepository::Expenses &expenses, const QString &generatedAt,
                             const QString &periodLabel, const RestaurantSettings &settings,
                             const RegionConfig &region) {
    // Measured on a device like the page's own (a PDF writer at 72 dpi) before the page exists.
    QBuffer scratch;
    // The writer needs an open device, though it serves only for font metrics. The buffer is
    // declared before the writer and so is destroyed after it.
    scratch.open(QIODevice::WriteOnly);
    QPdfWriter metrics(&scratch);
    metrics.setResolution(72);
    Sheet measure(nullptr, &metrics);
    drawReport(measure, expenses, generatedAt, periodLabel, settings, region);

    // Rounded up so that a fraction cannot cut the bottom band: a measured 1803.2 gives a page of
    // 1804.
    pdf::TallPage page(kWidth, std::ceil(measure.y), QStringLiteral("Expenses Report"));
    page.fill(Qt::white);
    Sheet sheet(&page, &metrics);
    drawReport(sheet, expenses, generatedAt, periodLabel, settings, region);
    return page.finish();
}

QString expensesPdfFileName(const DateTime &when) {
    return QStringLiteral("expenses_report_%1.pdf").arg(pdf::fileStamp(when));
}

// The parameters are taken by value, so the coroutine holds its own copies while it is suspended
// and the caller's may go.
QCoro::Task<> shareExpensesPdf(ExpensesRepository::Expenses expenses, QString periodLabel,
                               RestaurantSettings settings) {
    // One moment serves both the printed time and the file name, so the two cannot disagree.
    const DateTime now = DateTime::now().toLocal();
    const QString generatedAt = ticket_dates::format(now, QStringLiteral("dd MMM yyyy, h:mm AP"));
    const QByteArray bytes = renderExpensesPdf(expenses, generatedAt, periodLabel, settings, region::of(settings));
    co_await pdf::sharePdf(bytes, expensesPdfFileName(now), QString(),
                           QStringLiteral("Expenses Report - ") + periodLabel);
}

}  // namespace features::expenses
