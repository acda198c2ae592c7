/*
 * Checks a report of label and value rows from its layout numbers to the shared PDF. Heights and
 * page splits are computed in layout units on a page 1000 units wide, and multiplying by
 * kA4WidthPoints / 1000 turns them into points. The rendered bytes are then read back with PDF
 * tools, so the tests compare what a reader sees with what the layout promised. The sharing test
 * replaces the global clock and share sheet and must put both back.
 */
#include "core/pdf/category_pdf.h"
#include "core/pdf/pdf_files.h"
#include "core/pdf/tall_page.h"

#include "core/utils/clock.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using testing_support::readPdf;

namespace {

// Eleven text rows and two separators, which are the pairs with both parts empty. The last label
// starts with blanks, as an indented sub-row.
pdf::DocRows summaryRows() {
    return {{"Total Sales", "Rs. 1,200.00"},
            {"Total Orders", "12"},
            {"GST Collected", "Rs. 60.00"},
            {"Avg Order", "Rs. 100.00"},
            {"Discounts", "Rs. 0.00"},
            {"", ""},
            {"Dining", "Rs. 800.00 (8)"},
            {"Parcel", "Rs. 400.00 (4)"},
            {"Delivery", "Rs. 0.00 (0)"},
            {"Pickup", "Rs. 0.00 (0)"},
            {"", ""},
            {"Net Profit", "-Rs. 45.50"},
            {"  of which B2B", "(12)"}};
}

TEST(CategoryPdf, HeightCountsRowsAndSeparators) {
    // The fixed part takes 286 units, a row 44 and a separator 20: 286 + 11 * 44 + 2 * 20 = 810.
    EXPECT_DOUBLE_EQ(pdf::categoryPdfHeight(summaryRows()), 766 + 44);
    EXPECT_DOUBLE_EQ(pdf::categoryPdfHeight({}), 286);
    EXPECT_DOUBLE_EQ(pdf::categoryPdfHeight({{"", ""}}), 306);
    // A row with only a value is a row, not a separator.
    EXPECT_DOUBLE_EQ(pdf::categoryPdfHeight({{"", "12"}}), 330);
}

TEST(CategoryPdf, DrawsTheHeadingAndEveryRowAsText) {
    const DateTime at = DateTime::local(2026, 3, 5, 19, 7);
    const QByteArray bytes = pdf::renderCategoryPdf(QStringLiteral("This Week"), summaryRows(), QString(),
                                                    QStringLiteral("Summary Report"), at);
    const auto read = readPdf(bytes);
    EXPECT_EQ(read.pages, 1);
    EXPECT_NEAR(read.widthPoints, 595.276, 0.001);
    // 810 units * 595.276 / 1000 is about 482.2 points.
    EXPECT_NEAR(read.heightPoints, 810 * pdf::kA4WidthPoints / 1000, 0.01);
    const QString text = read.text;
    EXPECT_TRUE(text.contains(QStringLiteral("SUMMARY REPORT"))) << text.toStdString();
    // No restaurant name reads "Restaurant".
    EXPECT_TRUE(text.contains(QStringLiteral("Restaurant"))) << text.toStdString();
    // The reader gives runs of blanks as one.
    EXPECT_EQ(pdf::categoryPeriodLine(QStringLiteral("This Week"), at),
              QStringLiteral("Period: This Week   ·   Generated 05 Mar 2026, 7:07 PM"));
    EXPECT_TRUE(text.contains(QStringLiteral("Period: This Week · Generated 05 Mar 2026, 7:07 PM")))
        << text.toStdString();
    for (const auto &[label, value] : summaryRows()) {
        if (label.isEmpty()) continue;
        // The indent of a sub-row is not part of the extracted text, so the label is compared
        // without its blanks.
        EXPECT_TRUE(text.contains(label.trimmed())) << label.toStdString() << text.toStdString();
        EXPECT_TRUE(text.contains(value)) << value.toStdString();
    }
    // Values end at the right edge of the text column (952 of 1000).
    const auto *value = read.word(QStringLiteral("(8)"));
    // "(8)" occurs in the Dining row alone and is the last word of its value, so its right edge is
    // the edge of the whole value, about 566.7 points.
    ASSERT_TRUE(value);
    EXPECT_NEAR(value->xMax, 952 * pdf::kA4WidthPoints / 1000, 2);
    // An image object would mean that some of the page was drawn as pixels instead of text and
    // vectors.
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
}

// Every page's height in points, by pdfinfo.
std::vector<double> pageHeights(const QByteArray &bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    QFile file(path);
    // An empty list makes the caller's check on the number of pages fail.
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    file.close();
    // With a page range pdfinfo prints one numbered size line for each page, which the pattern
    // below relies on; without it there is a single line with no number. A last page beyond the
    // end is cut to the real count.
    const QString info = testing_support::runTool(
        QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("999"), path});
    std::vector<double> heights;
    static const QRegularExpression sizeRe(QStringLiteral(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)"));
    for (auto it = sizeRe.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        EXPECT_NEAR(m.captured(1).toDouble(), 595.276, 0.001);
        heights.push_back(m.captured(2).toDouble());
    }
    return heights;
}

TEST(CategoryPdf, ALongSectionGoesOnInPagesOfTheSameWidthWithoutSplittingARow) {
    pdf::DocRows rows;
    // 1200 rows and 12 separators need 1200 * 44 + 12 * 20 = 53'040 units besides the heading. A
    // page of 14'400 points holds about 24'190 units, so three pages are needed.
    for (int i = 1; i <= 1200; ++i) {
        rows.append({QStringLiteral("Bill %1").arg(i), QStringLiteral("Rs. %1.00").arg(i)});
        if (i % 100 == 0) rows.append({QString(), QString()});
    }
    const auto pages = pdf::categoryPdfPages(rows);
    ASSERT_EQ(pages.size(), 3u);
    const double limit = 14'400 * 1000 / pdf::kA4WidthPoints;
    // Each page has to start where the one before it ended, and the sum has to reach the last row,
    // so no row is skipped or drawn twice.
    qsizetype next = 0;
    for (const auto &page : pages) {
        EXPECT_EQ(page.first, next);
        EXPECT_LE(page.layoutHeight, limit);
        next += page.count;
    }
    EXPECT_EQ(next, rows.size());
    // A page ends where the next row would no longer fit.
    EXPECT_GT(pages[0].layoutHeight + 44, limit - 20);
    EXPECT_EQ(pdf::categoryPdfPages(summaryRows()),
              (std::vector<pdf::CategoryPdfPage>{{0, summaryRows().size(), pdf::categoryPdfHeight(summaryRows())}}));

    const QByteArray bytes =
        pdf::renderCategoryPdf(QStringLiteral("6 Months"), rows, QStringLiteral("Spice Route"), QStringLiteral("Bill History"),
                               DateTime::local(2026, 3, 5, 19, 7));
    const std::vector<double> heights = pageHeights(bytes);
    ASSERT_EQ(heights.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(heights[i], pages[i].layoutHeight * pdf::kA4WidthPoints / 1000, 0.05) << i;  // pdfinfo keeps 6 digits
    const auto read = readPdf(bytes);
    EXPECT_TRUE(read.text.contains(QStringLiteral("Bill 1200"))) << "the last row is on the last page";
    EXPECT_TRUE(read.text.contains(QStringLiteral("Rs. 1200.00")));
    EXPECT_EQ(read.text.count(QStringLiteral("BILL HISTORY")), 1) << "the heading only on the first page";
}

TEST(CategoryPdf, SlugsAndFileNames) {
    // Letters are lowercased and each run of other characters than a-z and 0-9 becomes one
    // underscore: " & " gives one, and so does the "é " in "Café 2". Nothing is trimmed, so a
    // final "!" leaves an underscore at the end.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Profit & Loss", "profit_loss"},
        {"Cancelled / Void Report", "cancelled_void_report"},
        {"Removed & Cancelled After KOT", "removed_cancelled_after_kot"},
        {"VAT Report", "vat_report"},
        {"Stock Report!", "stock_report_"},
        {"Café 2", "caf_2"},
    };
    for (const auto &[title, slug] : cases) EXPECT_EQ(pdf::slug(title), slug) << title.toStdString();
    EXPECT_EQ(pdf::categoryPdfFileName(QStringLiteral("GST Report"), DateTime::local(2026, 1, 2, 3, 4)),
              QStringLiteral("gst_report_20260102_0304.pdf"));
}

TEST(CategoryPdf, SharesTheFileWithItsSubject) {
    // The file name takes its date and minute from the global clock, so a fixed time makes it
    // predictable. The clock is a local object and must be unset before this test returns.
    ManualClock clock(DateTime::local(2026, 12, 18, 9, 5).microsecondsSinceEpoch());
    Clock::setInstance(&clock);
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    QCoro::waitFor(pdf::shareCategoryPdf(QStringLiteral("Today"), {{"Paneer", "left 2 / sold 5"}},
                                         RestaurantSettings{.restaurantName = QStringLiteral("Spice Route")},
                                         QStringLiteral("Stock Report")));
    platform::setShareSheet(nullptr);
    Clock::setInstance(nullptr);
    // The globals are already reset here, so a failing assertion, which leaves the test at once,
    // cannot leave them pointing at this test's objects.
    ASSERT_EQ(sheet->shared.size(), 1u);
    const auto &shared = sheet->shared[0];
    EXPECT_EQ(QFileInfo(shared.path).fileName(), QStringLiteral("stock_report_20261218_0905.pdf"));
    EXPECT_EQ(shared.subject, QStringLiteral("Stock Report — Today"));
    const auto read = testing_support::readPdfFile(shared.path);
    EXPECT_TRUE(read.text.contains(QStringLiteral("Spice Route")));
    EXPECT_TRUE(read.text.contains(QStringLiteral("left 2 / sold 5")));
    // Sharing leaves the file in place, so it is removed here once its text has been read.
    QFile::remove(shared.path);
}

}  // namespace
