// The expenses PDF read back with pdftotext and pdfinfo, and the file handed to the share sheet.
#include "features/expenses/expenses_pdf.h"

#include "core/region/region_config.h"
#include "core/utils/clock.h"
#include "platform/share_sheet.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace features::expenses;

namespace {

// Here the title doubles as the id, so titles must differ within a list for the expenses to stay
// distinct.
std::shared_ptr<Expense> expense(const QString &title, double amount, const DateTime &at, const QString &category,
                                 const QString &paid = QStringLiteral("Cash")) {
    auto e = std::make_shared<Expense>();
    e->id = title;
    e->title = title;
    e->amount = amount;
    e->category = category;
    e->paymentMethod = paid;
    e->dateTime = at;
    return e;
}

// The order is deliberately neither by date nor by amount, so a sorted report can only come from
// the renderer. Two entries share Ingredients to exercise the category sum, and Milk must stay at
// index 3, where the UAE case picks it.
ExpensesRepository::Expenses march() {
    return {expense("Gas cylinder", 1800, DateTime::local(2026, 3, 4, 10), "Gas"),
            expense("Vegetables", 123456.5, DateTime::local(2026, 3, 5, 9), "Ingredients", "UPI"),
            expense("Shop rent", 25000, DateTime::local(2026, 3, 1, 11), "Rent", "Card"),
            expense("Milk", 12.5, DateTime::local(2026, 3, 5, 7), "Ingredients")};
}

TEST(ExpensesPdfTest, HeadingSummaryAndTablesReadBack) {
    RestaurantSettings unnamed;
    // Spaces alone count as no address, so the report must not leave a line for it.
    unnamed.address = QStringLiteral("   ");
    const QString text = testing_support::readPdf(renderExpensesPdf(march(), "05 Mar 2026, 3:07 PM", "March 2026",
                                                                    unnamed, RegionConfig::india()))
                             .text;
    // Blank lines are dropped so that the index used below counts printed lines only.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front().trimmed(), QStringLiteral("Expenses Report")) << "a restaurant without a name";
    // Letter-spaced capitals come back from pdftotext with blanks between the letters.
    const QString packed = QString(text).remove(' ');
    // The match is case-sensitive, so this finds the capital heading and not the mixed-case
    // fallback name on the first line.
    EXPECT_TRUE(packed.contains("EXPENSESREPORT"));
    EXPECT_TRUE(text.contains("Generated: 05 Mar 2026, 3:07 PM"));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("March 2026")) << "no address line for a blank address";
    EXPECT_TRUE(packed.contains("TOTALEXPENSESENTRIES")) << "the first card row";
    EXPECT_TRUE(packed.contains("TOPCATEGORY"));
    // Indian grouping puts a comma after the last three digits and then after every two: 1,50,269.
    EXPECT_TRUE(text.contains(QString::fromUtf8("₹ 1,50,269"))) << "123456.5 + 25000 + 1800 + 12.5, whole rupees";
    EXPECT_TRUE(text.contains(QRegularExpression("Ingredients +₹ 1,23,469")));
    // By category: largest first; all expenses: newest first, whatever the input order.
    EXPECT_LT(text.indexOf(QRegularExpression("Ingredients +₹")), text.indexOf(QRegularExpression("Rent +₹")));
    // The searches below look for titles, which differ from the category names, so each finds its
    // row in the full table and not in the category summary.
    const int all = text.indexOf("All Expenses");
    EXPECT_LT(all, text.indexOf("Vegetables"));
    // Both are from 5 March; Vegetables at 9:00 precedes Milk at 7:00, so the time of day counts
    // in the order.
    EXPECT_LT(text.indexOf("Vegetables"), text.indexOf("Milk"));
    EXPECT_LT(text.indexOf("Milk"), text.indexOf("Gas cylinder"));
    EXPECT_LT(text.indexOf("Gas cylinder"), text.indexOf("Shop rent"));
    // Each figure is rounded after summing. This row shows 123456.5 as 1,23,457 and Milk's 12.5
    // would round to 13, yet their category reads 1,23,469 and not 1,23,470.
    EXPECT_TRUE(text.contains(QRegularExpression("05 Mar +Vegetables +Ingredients +UPI +₹ 1,23,457")));
    EXPECT_TRUE(text.contains("Powered by Zerbano POS"));

    RestaurantSettings dubai;
    dubai.restaurantName = QStringLiteral("Olive House");
    dubai.address = QStringLiteral("Marina Walk, Dubai");
    const QString ae =
        testing_support::readPdf(renderExpensesPdf({march()[3]}, "now", "5 Mar 2026", dubai, RegionConfig::uae())).text;
    EXPECT_TRUE(ae.startsWith("Olive House")) << ae.toStdString();
    EXPECT_TRUE(ae.contains("Marina Walk, Dubai"));
    // Dirhams keep the fraction that rupees round away, and the blank after 12.5 rules out a
    // padded 12.50.
    EXPECT_TRUE(ae.contains(QRegularExpression("AED 12.5\\s")));
    EXPECT_TRUE(ae.contains(QRegularExpression("Ingredients\\s")));
    EXPECT_TRUE(ae.contains(QRegularExpression("\\b1\\b"))) << "one entry";
}

TEST(ExpensesPdfTest, OnePageA4WideAndAsTallAsAYearOfExpenses) {
    ExpensesRepository::Expenses many;
    // The entries lie a minute apart, so all 600 fall within ten hours of 1 March, and the padded
    // numbers make each title unique.
    for (int i = 0; i < 600; ++i)
        many.push_back(expense(QStringLiteral("Item %1").arg(i, 3, 10, QChar('0')), 10 + i,
                               DateTime::local(2026, 3, 1).addSeconds(60 * i), i % 2 ? "Gas" : "Rent"));
    const QByteArray pdf = renderExpensesPdf(many, "now", "March 2026", RestaurantSettings{}, RegionConfig::india());
    const testing_support::PdfReadBack read = testing_support::readPdf(pdf);
    EXPECT_EQ(read.pages, 1);
    // 595.2756 points is 210 mm, the width of A4; only the height grows with the list.
    EXPECT_NEAR(read.widthPoints, 595.2756, 0.001);
    // The bound allows 50 units a row on a page 1240 units wide, about 14,402 points for 600 rows,
    // where an A4 sheet is about 842 points high.
    EXPECT_GT(read.heightPoints, 600 * 50 * 595.2756 / 1240) << "every row on the one page";
    const QString &text = read.text;
    // The first, middle and last items show that no part of the list is cut off.
    for (int i : {0, 299, 599}) EXPECT_TRUE(text.contains(QStringLiteral("Item %1").arg(i, 3, 10, QChar('0')))) << i;
}

TEST(ExpensesPdfTest, SharedUnderTheMinutesFileName) {
    // shareExpensesPdf takes no time argument, so the clock is pinned to make both the file name
    // and the Generated line predictable.
    ScopedManualClock clock(DateTime::local(2026, 3, 5, 15, 7).microsecondsSinceEpoch());
    auto sheet = std::make_shared<testing_support::RecordingShareSheet>();
    platform::setShareSheet(sheet);
    RestaurantSettings settings;
    settings.restaurantName = QStringLiteral("Spice Route");
    testing_support::runTask(shareExpensesPdf(march(), QStringLiteral("March 2026"), settings));
    // The share sheet is global; it is cleared before the assertions so that a failed ASSERT
    // cannot leave this recorder in place for later tests.
    platform::setShareSheet(nullptr);
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_EQ(QFileInfo(sheet->shared[0].path).fileName(), QStringLiteral("expenses_report_20260305_1507.pdf"));
    EXPECT_EQ(sheet->shared[0].subject, QStringLiteral("Expenses Report - March 2026"));
    EXPECT_TRUE(sheet->shared[0].text.isEmpty());
    // The shared file must still be on disk after the task ends, since the receiver reads it by
    // path.
    QFile file(sheet->shared[0].path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = testing_support::readPdf(file.readAll()).text;
    EXPECT_TRUE(text.contains("Generated: 05 Mar 2026, 3:07 PM"));
    EXPECT_EQ(expensesPdfFileName(DateTime::local(2026, 3, 5, 15, 7)),
              QStringLiteral("expenses_report_20260305_1507.pdf"));
}

}  // namespace
