#include "core/pdf/category_pdf.h"

#include "core/pdf/pdf_files.h"
#include "core/pdf/tall_page.h"

#include <QDateTime>
#include <QLocale>

namespace pdf {

namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 48;
constexpr double kRight = 952;
constexpr double kTextWidth = 904;
constexpr double kRowStep = 44;
constexpr double kSeparatorStep = 20;
const QColor kGreen(0x0E, 0x8F, 0x4E);
const QColor kGrey(0x5B, 0x6B, 0x60);
const QColor kRule(0xCB, 0xD5, 0xCE);

bool isSeparator(const QPair<QString, QString> &row) {
    return row.first.isEmpty() && row.second.isEmpty();
}

}  // namespace

double categoryPdfHeight(const DocRows &rows) {
    qsizetype separators = 0;
    for (const auto &row : rows)
        if (isSeparator(row)) ++separators;
    return double(rows.size() - separators) * kRowStep + 190 + double(separators) * kSeparatorStep + 96;
}

QString categoryPeriodLine(const QString &periodText, const DateTime &generatedAt) {
    const QDateTime dt(QDate(generatedAt.year(), generatedAt.month(), generatedAt.day()),
                       QTime(generatedAt.hour(), generatedAt.minute(), generatedAt.second()));
    const QString time = QLocale(QLocale::English, QLocale::UnitedStates).toString(dt, QStringLiteral("dd MMM yyyy, h:mm AP"));
    return QStringLiteral("Period: ") + periodText + QStringLiteral("   ·   Generated ") + time;
}

QByteArray renderCategoryPdf(const QString &periodText, const DocRows &rows, const QString &restaurantName,
                             const QString &title, const DateTime &generatedAt) {
    TallPage page(kWidth, categoryPdfHeight(rows), title);
    page.fill(Qt::white);
    double y = 48;
    page.text(title.toUpper(), {.x = kLeft, .y = y, .size = 34, .weight = 800, .colour = kGreen, .width = kTextWidth});
    y += 48;
    page.text(restaurantName.isEmpty() ? QStringLiteral("Restaurant") : restaurantName,
              {.x = kLeft, .y = y, .size = 24, .weight = 800, .width = kTextWidth});
    y += 34;
    page.text(categoryPeriodLine(periodText, generatedAt),
              {.x = kLeft, .y = y, .size = 18, .weight = 500, .colour = kGrey, .width = kTextWidth});
    y += 40;
    page.bar(kLeft, kRight, y, 2, kGreen);
    y += 22;
    for (const auto &row : rows) {
        if (isSeparator(row)) {
            page.bar(kLeft, kRight, y + 8, 1, kRule);
            y += kSeparatorStep;
            continue;
        }
        page.text(row.first, {.x = kLeft, .y = y, .size = 20, .weight = 500, .width = kTextWidth});
        page.text(row.second, {.x = kRight, .y = y, .size = 20, .weight = 800, .width = kTextWidth, .right = true});
        y += kRowStep;
    }
    return page.finish();
}

QString categoryPdfFileName(const QString &title, const DateTime &when) {
    return slug(title) + QLatin1Char('_') + fileStamp(when) + QStringLiteral(".pdf");
}

QCoro::Task<> shareCategoryPdf(QString periodText, DocRows rows, RestaurantSettings settings, QString title) {
    const DateTime now = DateTime::now();
    const QByteArray bytes = renderCategoryPdf(periodText, rows, settings.restaurantName, title, now);
    co_await sharePdf(bytes, categoryPdfFileName(title, now), QString(),
                      title + QStringLiteral(" — ") + periodText);
}

}  // namespace pdf
