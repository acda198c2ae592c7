#include "core/pdf/category_pdf.h"
#include "core/pdf/pdf_files.h"
#include "core/pdf/tall_page.h"

#include "core/utils/clock.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using testing_support::readPdf;

namespace {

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
        EXPECT_TRUE(text.contains(label.trimmed())) << label.toStdString() << text.toStdString();
        EXPECT_TRUE(text.contains(value)) << value.toStdString();
    }
    // Values end at the right edge of the text column (952 of 1000).
    const auto *value = read.word(QStringLiteral("(8)"));
    ASSERT_TRUE(value);
    EXPECT_NEAR(value->xMax, 952 * pdf::kA4WidthPoints / 1000, 2);
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
}

TEST(CategoryPdf, SlugsAndFileNames) {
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
    ManualClock clock(DateTime::local(2026, 12, 18, 9, 5).microsecondsSinceEpoch());
    Clock::setInstance(&clock);
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    QCoro::waitFor(pdf::shareCategoryPdf(QStringLiteral("Today"), {{"Paneer", "left 2 / sold 5"}},
                                         RestaurantSettings{.restaurantName = QStringLiteral("Spice Route")},
                                         QStringLiteral("Stock Report")));
    platform::setShareSheet(nullptr);
    Clock::setInstance(nullptr);
    ASSERT_EQ(sheet->shared.size(), 1u);
    const auto &shared = sheet->shared[0];
    EXPECT_EQ(QFileInfo(shared.path).fileName(), QStringLiteral("stock_report_20261218_0905.pdf"));
    EXPECT_EQ(shared.subject, QStringLiteral("Stock Report — Today"));
    const auto read = testing_support::readPdfFile(shared.path);
    EXPECT_TRUE(read.text.contains(QStringLiteral("Spice Route")));
    EXPECT_TRUE(read.text.contains(QStringLiteral("left 2 / sold 5")));
    QFile::remove(shared.path);
}

}  // namespace
