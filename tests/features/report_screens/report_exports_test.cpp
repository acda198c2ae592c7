// The whole-report exports on the fixture restaurant: the CSV shared as a file and the sales PDF
// read back with pdftotext, both carrying the screen's figures.
#include "features/report_screens/report_exports.h"
#include "features/report_screens/sales_report_pdf.h"

#include "core/pdf/tall_page.h"
#include "core/region/region_config.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/reports/report_csv.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "support/engine_world.h"
#include "support/pdf_reader.h"
#include "support/recording_share_sheet.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace features::report_screens;
namespace rp = features::reports;
using testing_support::runTask;

// Each test runs once per country code, which picks both the time zone and the fixture
// restaurant's region.
class ReportExportsTest : public ::testing::TestWithParam<const char *> {
protected:
    // Must come before the restaurant, whose fixture data is then built with local times in this
    // zone.
    testing_support::ZoneScope zone{std::string(GetParam()) == "AE" ? "Asia/Dubai" : "Asia/Kolkata"};
    FixtureRestaurant restaurant{QString::fromLatin1(GetParam())};
    std::shared_ptr<testing_support::RecordingShareSheet> sheet = std::make_shared<testing_support::RecordingShareSheet>();

    ReportExportsTest() {
        // The share sheet is a process-wide setting, so the recording one has to be in place
        // before an export runs.
        platform::setShareSheet(sheet);
        restaurant.signIn(restaurant.ownerSession());
    }
    // Takes the recording sheet out again; left in place it would stay set for whichever tests run
    // next in this process.
    ~ReportExportsTest() override { platform::setShareSheet(nullptr); }
    state::ProviderContainer &container() { return restaurant.container(); }
    const RegionConfig &region() { return RegionConfig::fromCountry(restaurant.country()); }
};

// The file name and the period come from the fixture's fixed time, 14 March 2026 at 13:05. That is
// a Saturday, so the week runs from Monday the 9th up to the 14th and not to its Sunday.
TEST_P(ReportExportsTest, TheCsvIsSharedAsTextCsvWithEveryBillOfThePeriod) {
    container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::week);
    runTask(shareReportCsv(container()));
    ASSERT_EQ(sheet->shared.size(), 1u);
    const auto &shared = sheet->shared.front();
    EXPECT_EQ(shared.mimeType, "text/csv");
    EXPECT_EQ(QFileInfo(shared.path).fileName(), QStringLiteral("sales_report_20260314_1305.csv"));
    EXPECT_TRUE(shared.subject.startsWith(QStringLiteral("Sales Report - This Week  (9 Mar 2026 – 14 Mar 2026)")))
        << shared.subject.toStdString();
    QFile file(shared.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The UTF-8 byte order mark, which lets spreadsheet programs recognise the encoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes);
    const auto data = container().read(rp::reportDataProvider);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Summary lines come before the bill table, so its header has to be searched for.
    const int header = int(lines.indexOf(QStringLiteral(
        "Date,Time,Bill No,Type,Table,Payment,Subtotal,Discount,CGST,SGST,Zone Charge,Round Off,Total")));
    ASSERT_GE(header, 0);
    // Splitting after the last line end leaves one empty entry. With the header at index 10 and 3
    // bills there are 15 entries, and 15 − 10 − 2 = 3. Anything written after the bills would
    // break this count.
    EXPECT_EQ(lines.size() - header - 2, data->totalOrders) << "one line per live bill, then the final line end";
    // The line ends on both sides make this match a whole line, not part of a longer one.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTotal Sales,") + rp::csvAmount(data->totalSales) + "\r\n"));
}

TEST_P(ReportExportsTest, TheSalesPdfCarriesTheScreensFiguresAsText) {
    container().notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::week);
    rp::SalesReportInputs in = salesReportInputs(container());
    // Delivery figures are set by hand after the inputs are gathered, so the section has a known
    // name to look for. The row repeats the section's totals, and 400 + 240 makes up the 640.
    in.delivery = {2, 640, 640, 400, 240, 60, {{"Ravi Kumar", 2, 640, 400, 240}}};
    const PdfMoney money = salesPdfMoney(region());
    const auto read = testing_support::readPdf(renderSalesReportPdf(in, DateTime::now(), money));
    EXPECT_EQ(read.pages, 1);
    // The width of A4 in points: 210 mm × 72 / 25.4.
    EXPECT_NEAR(read.widthPoints, 595.276, 0.001);
    const auto data = in.data;
    for (const QString &expected :
         {restaurant.settings().restaurantName, QStringLiteral("SALES REPORT"), in.periodText,
          QStringLiteral("Generated: 14 Mar 2026, 1:05 PM"), money(data->totalSales), QStringLiteral("TOTAL ORDERS"),
          QString::number(data->totalOrders), money(data->avgOrderValue), QStringLiteral("Ravi Kumar"),
          QStringLiteral("Powered by Zerbano POS")})
        // pdftotext lays runs of blanks out as it sees fit.
        EXPECT_TRUE(read.text.simplified().contains(expected.simplified())) << expected.toStdString() << "\n"
                                                                             << read.text.toStdString();
    // Item names are matched without normalising blanks, so each must come out of the PDF on one
    // line with its spacing intact.
    for (const auto &item : data->topItems) EXPECT_TRUE(read.text.contains(item.name)) << item.name.toStdString();
}

// The report is a single page that grows with its content, so 400 stock rows must lengthen it and
// not start a second page. The figures are left at their defaults, which also shows that an empty
// report renders.
TEST(SalesPdfTest, ThePageIsAsTallAsTheReport) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    auto data = std::make_shared<rp::ReportData>();
    rp::SalesReportInputs in;
    in.data = data;
    in.periodText = "Today  (14 Mar 2026)";
    in.taxWord = "GST";
    in.stationLabel = "Counter";
    const PdfMoney money = [](double v) { return RegionConfig::india().money(v); };
    const auto shortOne = testing_support::readPdf(renderSalesReportPdf(in, DateTime::local(2026, 3, 14, 13, 5), money));
    for (int i = 0; i < 400; ++i) in.stock.push_back({QStringLiteral("Item %1").arg(i), "KITCHEN", 1, i});
    const auto longOne = testing_support::readPdf(renderSalesReportPdf(in, DateTime::local(2026, 3, 14, 13, 5), money));
    EXPECT_EQ(longOne.pages, 1);
    // The layout is 1240 units wide, so one unit is 595.276 / 1240, about 0.48 points. At 25 units
    // or more a row, 400 rows must add over 4800 points.
    EXPECT_GT(longOne.heightPoints, shortOne.heightPoints + 400 * 25 * pdf::kA4WidthPoints / 1240);
    EXPECT_TRUE(longOne.text.contains("Item 399"));
    // The comparison is case-sensitive, so the SALES REPORT heading cannot satisfy it.
    EXPECT_TRUE(shortOne.text.contains("Sales Report")) << "an unnamed restaurant's first line";
}

INSTANTIATE_TEST_SUITE_P(Regions, ReportExportsTest, ::testing::Values("IN", "AE"));

}  // namespace
