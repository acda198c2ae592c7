/*
 * Lays out label and value rows under a heading and paints them on as many pages as they need.
 * categoryPdfPages() first splits the rows and fixes each page's height; CategoryDrawing then
 * draws the heading on the first page and goes on page by page, keeping the next page and the
 * vertical position between calls. The plain and the coroutine renderer share that class and
 * differ only in the turn given to the event loop after each page. Splitting and drawing both
 * advance by stepOf(), which keeps the heights in line with the rows drawn.
 */
#include "core/pdf/category_pdf.h"

#include "core/pdf/pdf_files.h"
#include "core/pdf/tall_page.h"
#include "core/utils/english_dates.h"
#include "core/utils/next_turn.h"

namespace pdf {

namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 48;
constexpr double kRight = 952;
constexpr double kTextWidth = 904;
constexpr double kRowStep = 44;
constexpr double kSeparatorStep = 20;
constexpr double kHeading = 190;      // the heading above the first page's rows
constexpr double kContinuedTop = 48;  // above a further page's rows
constexpr double kFoot = 96;
const QColor kGreen(0x0E, 0x8F, 0x4E);
const QColor kGrey(0x5B, 0x6B, 0x60);
const QColor kRule(0xCB, 0xD5, 0xCE);

bool isSeparator(const QPair<QString, QString> &row) {
    return row.first.isEmpty() && row.second.isEmpty();
}

double stepOf(const QPair<QString, QString> &row) {
    return isSeparator(row) ? kSeparatorStep : kRowStep;
}

// Draws a section page by page.
class CategoryDrawing {
public:
    // pages_ has to be declared before page_, because the first page's height is taken from it
    // during initialisation. front() is valid even without rows, as the split yields at least one
    // page.
    CategoryDrawing(const QString &periodText, const DocRows &rows, const QString &restaurantName, const QString &title,
                    const DateTime &generatedAt)
        : rows_(rows), pages_(categoryPdfPages(rows)), page_(kWidth, pages_.front().layoutHeight, title) {
        page_.fill(Qt::white);
        double y = 48;
        page_.text(title.toUpper(), {.x = kLeft, .y = y, .size = 34, .weight = 800, .colour = kGreen, .width = kTextWidth});
        y += 48;
        page_.text(restaurantName.isEmpty() ? QStringLiteral("Restaurant") : restaurantName,
                   {.x = kLeft, .y = y, .size = 24, .weight = 800, .width = kTextWidth});
        y += 34;
        page_.text(categoryPeriodLine(periodText, generatedAt),
                   {.x = kLeft, .y = y, .size = 18, .weight = 500, .colour = kGrey, .width = kTextWidth});
        y += 40;
        page_.bar(kLeft, kRight, y, 2, kGreen);
        // The first row starts at 48 + 48 + 34 + 40 + 22 = 192. The page height is computed from
        // kHeading, not from these steps, so a change to one calls for a look at the other.
        y_ = y + 22;
    }

    bool done() const { return next_ >= pages_.size(); }

    // Draws the next page's rows.
    void drawPage() {
        const CategoryPdfPage &p = pages_[next_];
        // The constructor has already begun the first page, so only further ones are started here.
        if (next_ > 0) {
            page_.continueOnNewPage(p.layoutHeight);
            page_.fill(Qt::white);
            y_ = kContinuedTop;
        }
        for (qsizetype i = p.first; i < p.first + p.count; ++i) {
            const auto &row = rows_[i];
            if (isSeparator(row)) {
                page_.bar(kLeft, kRight, y_ + 8, 1, kRule);
            } else {
                page_.text(row.first, {.x = kLeft, .y = y_, .size = 20, .weight = 500, .width = kTextWidth});
                // For right-aligned text x is the right edge: the box runs from 952 - 904 = 48 to
                // 952.
                page_.text(row.second, {.x = kRight, .y = y_, .size = 20, .weight = 800, .width = kTextWidth, .right = true});
            }
            y_ += stepOf(row);
        }
        ++next_;
    }

    QByteArray finish() { return page_.finish(); }

private:
    // Only a reference, so the rows must outlive the drawing. In the coroutine they do, being a
    // by-value parameter kept in its frame.
    const DocRows &rows_;
    std::vector<CategoryPdfPage> pages_;
    TallPage page_;
    size_t next_ = 0;
    double y_ = 0;
};

}  // namespace

std::vector<CategoryPdfPage> categoryPdfPages(const DocRows &rows) {
    // The tallest page the readers open, in the layout's pixels.
    const double limit = kMaxPagePoints * kWidth / kA4WidthPoints;
    // Without rows this one page remains, 190 + 96 = 286 high, with just the heading.
    std::vector<CategoryPdfPage> pages{{0, 0, kHeading + kFoot}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double step = stepOf(rows[i]);
        // The height already includes the foot, and a page may reach the limit exactly. The count
        // check gives each page at least one row, so a low limit cannot push empty pages.
        if (pages.back().count > 0 && pages.back().layoutHeight + step > limit)
            pages.push_back({i, 0, kContinuedTop + kFoot});
        pages.back().count += 1;
        pages.back().layoutHeight += step;
    }
    return pages;
}

double categoryPdfHeight(const DocRows &rows) {
    qsizetype separators = 0;
    for (const auto &row : rows)
        if (isSeparator(row)) ++separators;
    // Three rows of which one is a separator give 2 * 44 + 190 + 20 + 96 = 394. The page limit
    // plays no part here.
    return double(rows.size() - separators) * kRowStep + 190 + double(separators) * kSeparatorStep + 96;
}

QString categoryPeriodLine(const QString &periodText, const DateTime &generatedAt) {
    const QString time = english_dates::format(generatedAt, QStringLiteral("dd MMM yyyy, h:mm AP"));
    return QStringLiteral("Period: ") + periodText + QStringLiteral("   ·   Generated ") + time;
}

QByteArray renderCategoryPdf(const QString &periodText, const DocRows &rows, const QString &restaurantName,
                             const QString &title, const DateTime &generatedAt) {
    CategoryDrawing drawing(periodText, rows, restaurantName, title, generatedAt);
    while (!drawing.done()) drawing.drawPage();
    return drawing.finish();
}

QCoro::Task<QByteArray> renderCategoryPdfInTurns(QString periodText, DocRows rows, QString restaurantName, QString title,
                                                 DateTime generatedAt) {
    CategoryDrawing drawing(periodText, rows, restaurantName, title, generatedAt);
    while (!drawing.done()) {
        drawing.drawPage();
        co_await async::nextTurn();
    }
    co_return drawing.finish();
}

QString categoryPdfFileName(const QString &title, const DateTime &when) {
    return slug(title) + QLatin1Char('_') + fileStamp(when) + QStringLiteral(".pdf");
}

QCoro::Task<> shareCategoryPdf(QString periodText, DocRows rows, RestaurantSettings settings, QString title) {
    // Taken once, so the heading and the file name carry the same minute.
    const DateTime now = DateTime::now();
    auto drawing = renderCategoryPdfInTurns(periodText, rows, settings.restaurantName, title, now);
    const QByteArray bytes = co_await std::move(drawing);
    co_await sharePdf(bytes, categoryPdfFileName(title, now), QString(),
                      title + QStringLiteral(" — ") + periodText);
}

}  // namespace pdf
