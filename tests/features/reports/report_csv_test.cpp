/*
 * Checks the sales report CSV at two levels: the whole text against a golden file, and single
 * fields and amounts against small tables. One fixture fills the report sections with values that
 * are awkward to write, and the last test alters a copy of it to see how sections and totals
 * change. Text is built by csvSummaryLines first, then csvText adds the bill rows.
 */
#include "features/reports/report_csv.h"

#include "support/engine_world.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace features::reports;

namespace {

// The golden file beside this test, found from the test program's folder upwards.
QByteArray golden(const QString &name) {
    // Tries the program's own folder first, then each parent until cdUp fails at the root. The
    // result is then empty, which the caller must check, since an empty file would look the same.
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        QFile file(dir.filePath(QStringLiteral("tests/features/reports/data/") + name));
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
    } while (dir.cdUp());
    return {};
}

SalesReportInputs fixtureInputs() {
    auto data = std::make_shared<ReportData>();
    // The figures agree with each other: 1234.5 over 3 orders averages 411.5, and the payments add
    // up as 1000 + 0 + 234.5. Expenses of 2000 exceed sales, leaving -765.5.
    data->totalSales = 1234.5;
    data->totalOrders = 3;
    data->totalTax = 58.79;
    data->avgOrderValue = 411.5;
    data->totalExpenses = 2000;
    data->paymentBreakdown = {{"Cash", 1000}, {"UPI", 0}, {"Card", 234.5}};
    data->topItems = {{"Paneer, Tikka", 2, 500, 250, true, 2}, {"Naan\nButter", 3, 150, 50, true, 3}};
    SalesReportInputs in;
    in.data = data;
    in.restaurantName = QStringLiteral("Spice, \"Hub\"");
    // Names in this fixture carry a comma, quotes, a line feed or a lone carriage return, so the
    // golden comparison covers escaping inside real sections too.
    in.periodText = QStringLiteral("Today  (10 Mar 2026)");
    in.taxWord = QStringLiteral("GST");
    in.delivery = {1, 250, 250, 250, 0, 40, {{"Ravi", 1, 250, 250, 0}}};
    BillingCounterReport counters;
    BillingCounterRow row;
    row.key = QStringLiteral("1");
    row.label = QStringLiteral("Counter 1");
    row.bills = 2;
    row.sales = 1000;
    row.cash = 1000;
    row.pendingCount = 1;
    row.pendingTotal = 234.5;
    row.includesWindowsTill = true;
    counters.rows = {row};
    counters.totalSales = 1000;
    counters.totalBills = 2;
    counters.pendingTotal = 234.5;
    counters.pendingCount = 1;
    in.billingCounters = counters;
    in.stations = {{{"KITCHEN", 1000, 5}}, 1000};
    in.stationLabel = QStringLiteral("Kitchen Station");
    in.stock = {{"Ice\rTea", "BAR", 3, 2}};
    return in;
}

TEST(SalesReportCsvTest, TheFixtureReportMatchesItsGoldenFileByteForByte) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    CsvBillRow later{"INV-2", 0, 10, DateTime::local(2026, 3, 10, 14, 5).millisecondsSinceEpoch(), "Parcel", "Split, Cash",
                     0, 0, 250, QString(), 250, 0};
    // The amounts add up: 500 + 12.5 + 12.5 - 0.4 = 524.6. The negative value also puts a minus
    // sign into a bill row.
    CsvBillRow earlier{"INV-1", 12.5, 0, DateTime::local(2026, 3, 9, 21, 30).millisecondsSinceEpoch(), "Dining", "Cash",
                       -0.4, 12.5, 500, "4", 524.6, 0};
    const QByteArray made = csvText(csvSummaryLines(fixtureInputs()), {later, earlier}).toUtf8();
    const QByteArray expected = golden(QStringLiteral("sales_report.csv"));
    ASSERT_FALSE(expected.isEmpty()) << "golden file not found";
    EXPECT_EQ(made, expected) << made.toStdString();
}

TEST(SalesReportCsvTest, FieldsQuoteOnlyForCommaQuoteOrLineFeed) {
    // Inner quotes are doubled and the field is wrapped. A lone carriage return, double spaces and
    // a non-ASCII dash cause no quoting, and an empty value stays empty rather than becoming a
    // pair of quotes.
    const struct {
        QString value;
        QString written;
    } cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "carriage\rreturn"},
        {"Today  (1 Dec 2026 – 5 Dec 2026)", "Today  (1 Dec 2026 – 5 Dec 2026)"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(csvField(c.value), c.written) << c.value.toStdString();
}

TEST(SalesReportCsvTest, AmountsHaveTwoDecimalsHalvesAwayFromZero) {
    // 0.125 is exact in binary, so it is a true half and goes up to 0.13. The double nearest to
    // -2.675 lies slightly closer to zero, so it is no half and gives -2.67.
    const struct {
        double amount;
        const char *written;
    } cases[] = {{250, "250.00"}, {-0.4, "-0.40"}, {1234.5, "1234.50"}, {0.125, "0.13"}, {-2.675, "-2.67"}, {1e6, "1000000.00"}};
    for (const auto &c : cases) EXPECT_EQ(csvAmount(c.amount), QString::fromLatin1(c.written)) << c.amount;
}

TEST(SalesReportCsvTest, WithoutBillsTheFileEndsWithTheBillHeaderAndProfitReadsAsAProfit) {
    SalesReportInputs in = fixtureInputs();
    // Copied so that the changes below do not touch the object the fixture's inputs point to.
    auto data = std::make_shared<ReportData>(*in.data);
    data->totalExpenses = 0;
    data->totalDiscount = 12;
    in.data = data;
    in.billingCounters.reset();
    const QString text = csvText(csvSummaryLines(in), {});
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        "Date,Time,Bill No,Type,Table,Payment,Subtotal,Discount,CGST,SGST,Zone Charge,Round Off,Total\r\n")));
    // The line breaks on both sides make this match a complete line, not part of a longer one.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDiscounts Given,12.00\r\n")));
    // Sales of 1234.5 less expenses of 0; neither the discount of 12 nor the tax is taken off.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nNet Profit,1234.50\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Billing Counter Sales")));
}

}  // namespace
