// The Z report on screen and as a PDF: the rows of each region, the PDF read back with
// pdftotext, and the file handed to the share sheet.
#include "core/region/region_config.h"
#include "core/utils/clock.h"
#include "core/widgets/app_card.h"
#include "features/dayclose/widgets/figure_card.h"
#include "features/dayclose/z_report_model.h"
#include "features/dayclose/zreport_pdf.h"
#include "platform/share_sheet.h"
#include "support/recording_share_sheet.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features::dayclose;

namespace {

// The country picks between two fixed restaurants, and whatever is not "AE" gets the Indian one.
// The awkward values are there for the assertions: 12.5 must round in the GST label, the UAE name
// mixes Arabic with Latin, and the address carries a middle dot that has to survive the PDF.
RestaurantSettings settingsOf(const QString &country) {
    RestaurantSettings s;
    s.country = country;
    s.restaurantName = country == "AE" ? "مطعم الزيتون — Olive House" : "Spice Route";
    s.address = "Marina Walk · Dubai";
    s.phone = "043334444";
    s.gstin = country == "AE" ? "100200300400003" : "29ABCDE1234F1Z5";
    s.gstPercentage = country == "AE" ? 5 : 12.5;
    return s;
}

// One closed shift whose figures agree with each other, so tests can derive results from it: 12500
// cash + 3000 card = 15500 sales, 14761.9 net + 738.1 VAT = 15500, and a 500 float + 12500 = 13000
// expected. The 12998 counted leaves the drawer 2 short. Changing one number here means changing
// the others and the expected texts below.
ZReportInputs shiftInputs() {
    ZReportInputs in;
    CashSession &s = in.session;
    s.sessionId = "shift-42";
    s.cashierName = "أمينة · Amina";
    s.counterId = "3";
    s.shiftNumber = 2;
    s.openedAt = DateTime::local(2026, 3, 5, 9, 30);
    s.closedAt = DateTime::local(2026, 3, 5, 21, 30);
    s.openingFloat = 500;
    s.cashSales = 12500;
    s.cardSales = 3000;
    s.totalSales = 15500;
    s.vatCollected = 738.1;
    s.expectedCash = 13000;
    s.countedCash = 12998;
    s.variance = -2;
    s.closingFloat = 500;
    in.session.billCount = 10;
    in.session.voidCount = 1;
    // Two more than the session's billCount of 10. That gap is the 2 expected in the RESTATED row
    // of the UAE report, so the two counts must stay different.
    in.data.invoiceCount = 12;
    in.data.cancelledCount = 1;
    in.data.cancelledTotal = 40;
    in.data.grossSales = 15600;
    in.data.netSales = 14761.9;
    in.data.firstBillNumber = "W-0001";
    in.data.lastBillNumber = "W-0012";
    return in;
}

// A divider becomes "--", so comparing one list checks the labels, their order and where the
// separators fall.
QStringList rowLabels(const FigureRows &rows) {
    QStringList out;
    for (const FigureRow &r : rows) out << (r.kind == FigureRow::Kind::divider ? QStringLiteral("--") : r.label);
    return out;
}

// Keeps the order of the lines, so comparing the result also proves that sections or notes follow
// each other correctly.
QStringList pdfLabels(const std::vector<PdfLine> &lines, PdfLine::Kind kind) {
    QStringList out;
    for (const PdfLine &l : lines)
        if (l.kind == kind) out << l.label;
    return out;
}

// Looks at rows only, so a section heading with the same text does not match. It returns the first
// match, or null when there is none, and the pointer is into the caller's vector, which must
// outlive it.
const PdfLine *pdfRow(const std::vector<PdfLine> &lines, const QString &label) {
    for (const PdfLine &l : lines)
        if (l.kind == PdfLine::Kind::row && l.label == label) return &l;
    return nullptr;
}

TEST(ZReportScreenRows, UaeShiftWithoutExtras) {
    ZReportInputs in = shiftInputs();
    // Two spaces rather than nothing: a note of blanks has to count as no note.
    in.session.note = "  ";
    const ZReportView v = zReportViewOf(in, RegionConfig::uae());
    EXPECT_EQ(v.title, "Shift Report");
    EXPECT_EQ(v.headline, "Shift 2 Closed");
    EXPECT_EQ(v.counterLine, "Counter #3");
    EXPECT_EQ(v.whenLine, "أمينة · Amina · 05-Mar 09:30 AM → 05-Mar 09:30 PM");
    // UPI is absent because the shift took none and the UAE hides it at zero; the India check at
    // the end of this test expects the opposite.
    EXPECT_EQ(rowLabels(v.sales), (QStringList{"Cash", "Card", "--", "Total sales", "VAT collected", "Bills / Voids"}));
    EXPECT_EQ(rowLabels(v.drawer),
              (QStringList{"Opening float", "+ Cash sales", "+ Cash in", "- Cash out", "--", "Expected cash",
                           "Counted cash", "Variance", "--", "Closing float", "Cash to bank"}));
    // Dividers take an index too: four opening rows are 0 to 3, the divider is 4, expected and
    // counted cash are 5 and 6, so Variance is 7. The -2 is told in words, without a minus sign.
    EXPECT_EQ(v.drawer[7].text, "Short by AED 2.00");
    // Cash to bank is the counted cash less the closing float: 12998 - 500 = 12498.
    EXPECT_DOUBLE_EQ(v.drawer.back().amount, 12498);
    EXPECT_TRUE(v.moneyOutHeading.isEmpty());
    EXPECT_TRUE(v.shifts.empty());
    EXPECT_TRUE(v.note.isEmpty());
    EXPECT_EQ(zReportViewOf(in, RegionConfig::india()).title, "Z-Report");
    EXPECT_EQ(zReportViewOf(in, RegionConfig::india()).sales[2].label, "UPI") << "India shows UPI at 0";
}

// Changes one input at a time on the same data, so each later expectation depends on the edits
// made before it.
TEST(ZReportScreenRows, DayReportShiftBreakupAndMoneyOut) {
    ZReportInputs in = shiftInputs();
    in.isDayReport = true;
    in.shiftCount = 1;
    // Without a counter id the counter line has to be empty, not a bare "Counter #".
    in.session.counterId.clear();
    // The 0.004 is the shift's variance. It is less than half a fils, so the breakup must say
    // "Balanced" and not show a difference that would print as zero.
    in.data.shiftRows = {{1, "Meera", DateTime::local(2026, 3, 5, 9, 0), std::nullopt, 900, 0.004, 500, -30, ""}};
    in.data.expenseCount = 2;
    in.data.expenseTotal = 70;
    in.data.expenseCash = 70;
    // Given with the smaller amount first, while the report is expected to list Ice (50) before
    // Gas (20).
    in.data.expenseByCategory = {{"Gas", 20}, {"Ice", 50}};
    in.data.purchaseCount = 1;
    // Exactly half a fils of input tax still shows no row, as the label list below proves; the
    // 0.006 set later is enough to bring the row in.
    in.data.purchaseInputVat = 0.005;
    ZReportView v = zReportViewOf(in, RegionConfig::uae());
    EXPECT_EQ(v.title, "End of Day");
    EXPECT_EQ(v.headline, "Day Closed · 1 shift");
    EXPECT_TRUE(v.counterLine.isEmpty());
    EXPECT_EQ(v.moneyOutHeading, "MONEY OUT (today)");
    EXPECT_EQ(rowLabels(v.moneyOut),
              (QStringList{"Expenses (2)", "   Ice", "   Gas", "Purchases (1)", "--", "Cash spent"}));
    ASSERT_EQ(v.shifts.size(), 1u) << "a day report with one shift shows its breakup";
    EXPECT_EQ(rowLabels(v.shifts[0].rows), (QStringList{"Sales", "Cash", "Into till", "Variance"}));
    EXPECT_EQ(v.shifts[0].rows.back().text, "Balanced");
    EXPECT_TRUE(zReportViewOf(in, RegionConfig::india()).shifts.empty()) << "never in India";
    in.data.purchaseInputVat = 0.006;
    EXPECT_TRUE(rowLabels(zReportViewOf(in, RegionConfig::uae()).moneyOut).contains("   input tax"));
    // The breakup depends on the kind of report as well as on the rows: the same single row that
    // is shown for a day is dropped for a shift.
    in.isDayReport = false;
    EXPECT_TRUE(zReportViewOf(in, RegionConfig::uae()).shifts.empty()) << "one shift row on a shift report";
    // The headline follows shiftCount and not the number of shift rows, which is still one here; 3
    // also brings the plural.
    in.shiftCount = 3;
    in.isDayReport = true;
    EXPECT_EQ(zReportViewOf(in, RegionConfig::uae()).headline, "Day Closed · 3 shifts");
}

// Indian amounts print in whole rupees and UAE amounts with two decimals. The minus sign comes
// after the currency, unlike the variance in the PDF's shift breakup, which reads "-AED 2.00".
TEST(ZReportPdf, MoneyText) {
    const RestaurantSettings in = settingsOf("IN");
    const RestaurantSettings ae = settingsOf("AE");
    EXPECT_EQ(pdfMoney(12500, in), "Rs. 12500");
    EXPECT_EQ(pdfMoney(12500, ae), "AED 12500.00");
    EXPECT_EQ(pdfMoney(-3, ae), "AED -3.00");
    EXPECT_EQ(pdfMoney(2.5, in), "Rs. 3") << "halves away from zero";
    EXPECT_EQ(pdfMoney(-2.5, in), "Rs. -3");
    EXPECT_EQ(pdfMoney(1.005, ae), "AED 1.00") << "the double just below the half";
}

// Letters, digits, hyphens and dots stay, while slashes and spaces become underscores. Dots can
// stay because without a slash ".." is only part of a name and cannot lead to another folder.
TEST(ZReportPdf, FileNameKeepsOrdinaryIdsAndNeutralisesTheRest) {
    EXPECT_EQ(zReportPdfFileName("shift-42"), "zreport_shift-42.pdf");
    EXPECT_EQ(zReportPdfFileName("day-2026-03-14"), "zreport_day-2026-03-14.pdf");
    EXPECT_EQ(zReportPdfFileName("../../etc/x y"), "zreport_.._.._etc_x_y.pdf");
    EXPECT_FALSE(zReportPdfFileName("a/b\\c").contains('/'));
}

TEST(ZReportPdf, IndiaLayout) {
    ZReportInputs in = shiftInputs();
    // The discount is set so that the Discounts row has something to show.
    in.session.discounts = 25;
    const auto lines = zReportPdfLines(in, settingsOf("IN"));
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::title), QStringList{"Z-REPORT / DAY CLOSE"});
    // The subtitle uses the shift number, so shift 2 is called "Day 2" on the Indian report.
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::subtitle), QStringList{"Day 2"});
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::info), QStringList{"GSTIN: 29ABCDE1234F1Z5"}) << "no address or phone";
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::section), (QStringList{"Sales", "Cash Drawer"}));
    ASSERT_TRUE(pdfRow(lines, "GST (13%)")) << "12.5 rounds half up";
    EXPECT_TRUE(pdfRow(lines, "UPI"));
    EXPECT_TRUE(pdfRow(lines, "Discounts"));
    EXPECT_EQ(pdfRow(lines, "Bills / Voids")->value, "10 / 1");
    EXPECT_EQ(pdfRow(lines, "Counter #")->value, "3");
    EXPECT_EQ(pdfRow(lines, "Variance")->value, "Short by Rs. 2");
    EXPECT_EQ(pdfRow(lines, "Opened")->value, "05-Mar-2026 09:30 AM");
    // The inputs hold the same gap between 10 and 12 bills that the UAE report restates, so the
    // row is missing because of the country and not because the counts agree.
    EXPECT_FALSE(pdfRow(lines, "RESTATED — bills changed since close"));
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::footer), QStringList{"Zerbano POS"});
}

TEST(ZReportPdf, UaeLayoutSectionsInOrder) {
    ZReportInputs in = shiftInputs();
    // Tips, top items and shift rows are filled in so that the sections depending on them appear
    // and the whole order can be checked at once.
    in.session.tips = 20;
    in.session.cardTips = 5;
    in.session.note = "Till 2 drawer sticks";
    // The heading counts the items it is given: three here, hence "Top 3 Items".
    in.data.topItems = {{"Hummus", 4, 60}, {"Falafel", 3, 30}, {"Tea", 9, 27}};
    // The two rows differ on purpose. The first has a counter, a closing time and a real shortage;
    // the second has no counter, is still open and is off by only 0.004.
    in.data.shiftRows = {
        {1, "Amina", DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 15, 0), 900, -2, 400, 0, "3"},
        {2, "Omar", DateTime::local(2026, 3, 5, 15, 0), std::nullopt, 600, 0.004, 300, 12, ""}};
    const auto lines = zReportPdfLines(in, settingsOf("AE"));
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::title), QStringList{"SHIFT REPORT"});
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::info),
              (QStringList{"Marina Walk · Dubai", "TRN: 100200300400003", "Tel: 043334444"}));
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::section),
              (QStringList{"Sales Summary", "Revenue Channel", "Payment Methods", "Cash Drawer", "Tips (not revenue)",
                           "Tax Invoice Summary", "Control Audit", "Shift Breakup", "Top 3 Items"}));
    // Counted by hand because pdfRow stops at the first match and could not tell one such row from
    // two. Each comparison adds 1 when true.
    int cancelledRows = 0;
    for (const PdfLine &l : lines) cancelledRows += l.label == "Cancelled Bills (1)";
    EXPECT_EQ(cancelledRows, 2) << "in the tax invoice summary and the control audit";
    EXPECT_EQ(pdfRow(lines, "RESTATED — bills changed since close")->value, "2");
    // 12500 cash + 3000 card = 15500, the same as the shift's total sales, so the variance on the
    // next line is zero.
    EXPECT_EQ(pdfRow(lines, "Payment Total")->value, "AED 15500.00");
    EXPECT_EQ(pdfRow(lines, "Variance vs Sales")->value, "AED 0.00");
    // The counter becomes the "C3·" prefix and is left out when blank; a shift without a closing
    // time shows its opening time alone.
    EXPECT_TRUE(pdfRow(lines, "C3·S1 Amina  09:00 AM-03:00 PM"));
    EXPECT_TRUE(pdfRow(lines, "S2 Omar  03:00 PM"));
    QStringList variances;
    for (const PdfLine &l : lines)
        if (l.label == "   Variance") variances << l.value;
    // A shortage of 2 keeps its sign and currency, while 0.004 rounds away and prints as a plain
    // "0".
    EXPECT_EQ(variances, (QStringList{"-AED 2.00", "0"}));
    // The signature line has the same kind as the cashier's note, so both are expected here, with
    // the note first.
    EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::note),
              (QStringList{"Note: Till 2 drawer sticks", "Cashier ____________     Manager ____________"}));
}

TEST(ZReportPdf, DayReportHeader) {
    ZReportInputs in = shiftInputs();
    in.isDayReport = true;
    in.shiftCount = 3;
    in.session.sessionId = "day-2026-03-05";
    in.session.cashierName = "All shifts";
    // A day has no shift number of its own, so the subtitle has to come from shiftCount.
    in.session.shiftNumber = 0;
    in.session.counterId.clear();
    // The two countries title their shift reports differently but must share this day header.
    for (const QString &country : {QStringLiteral("IN"), QStringLiteral("AE")}) {
        const auto lines = zReportPdfLines(in, settingsOf(country));
        EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::title), QStringList{"END OF DAY REPORT"});
        EXPECT_EQ(pdfLabels(lines, PdfLine::Kind::subtitle), QStringList{"Shifts: 3"});
        EXPECT_EQ(pdfRow(lines, "Cashier")->value, "All shifts");
        EXPECT_FALSE(pdfRow(lines, "Counter #"));
    }
    // Turning the same inputs back into a shift report leaves only shiftNumber 0 to name it, and
    // "Day 0" must not appear.
    in.isDayReport = false;
    EXPECT_TRUE(pdfLabels(zReportPdfLines(in, settingsOf("IN")), PdfLine::Kind::subtitle).isEmpty())
        << "a shift numbered 0 has no subtitle";
}

// The text of a PDF as pdftotext lays it out (-layout), or with boxes (-bbox-layout).
QString pdfText(const QByteArray &pdf, const QStringList &options) {
    // The folder and the file in it are deleted when the function returns, so the text is read
    // from the tool before that.
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the bytes to disk; otherwise pdftotext could open an incomplete file.
    file.close();
    QProcess tool;
    // The "-" sends the text to standard output. The tool has to be installed and on the PATH.
    tool.start("pdftotext", options + QStringList{path, "-"});
    // False if the tool could not start or took longer than 30 seconds, so a missing pdftotext
    // shows up here and not only as text that lacks the expected words.
    EXPECT_TRUE(tool.waitForFinished(30'000));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST(ZReportPdf, ReadBackLabelsAndValuesOnOneLine) {
    const QString text = pdfText(renderZReportPdf(zReportPdfLines(shiftInputs(), settingsOf("AE"))), {"-layout"});
    EXPECT_TRUE(text.contains("SHIFT REPORT"));
    EXPECT_TRUE(text.contains("Olive House"));
    EXPECT_TRUE(text.contains("Marina Walk · Dubai")) << "the middle dot survives";
    // The pattern allows only spaces between label and value, however wide the layout makes the
    // gap, so it fails if the two land on different lines.
    EXPECT_TRUE(text.contains(QRegularExpression("Gross Sales +AED 15600\\.00")));
    EXPECT_TRUE(text.contains(QRegularExpression("Variance +Short by AED 2\\.00")));
    EXPECT_TRUE(text.contains(QRegularExpression("RESTATED — bills changed since close +2")));
    // pdftotext gives Arabic in presentation forms between direction marks.
    QString letters = text.normalized(QString::NormalizationForm_KC);
    // These are the invisible direction marks. Left in, they could sit between the letters and
    // hide the name from the search.
    letters.remove(QRegularExpression("[\\x{202A}-\\x{202E}]"));
    EXPECT_TRUE(letters.contains("أمينة")) << text.toStdString();
    // Positions in the extracted text stand for the order on the page.
    EXPECT_LT(text.indexOf("Sales Summary"), text.indexOf("Payment Methods"));
    EXPECT_LT(text.indexOf("Cash Drawer"), text.indexOf("Control Audit"));
}

TEST(ZReportPdf, LongReportsFlowOntoMorePagesWithoutSplittingARow) {
    ZReportInputs in = shiftInputs();
    // Amounts run from 10 for Method 0 to 99 for Method 89, so each value belongs to one method
    // and a value beside the wrong label is noticed.
    for (int i = 0; i < 90; ++i) in.session.customSales.add(QStringLiteral("Method %1").arg(i), 10 + i);
    const QByteArray pdf = renderZReportPdf(zReportPdfLines(in, settingsOf("IN")));
    const QString boxes = pdfText(pdf, {"-bbox-layout"});
    EXPECT_GE(boxes.count("<page "), 2);
    // Every row keeps its label and its value on one page: each method's line holds both.
    const QString text = pdfText(pdf, {"-layout"});
    // The space after the number keeps Method 1 from matching Method 10, and the closing word
    // boundary keeps an amount from matching the start of a longer one.
    for (int i = 0; i < 90; ++i)
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Method %1 +Rs\\. %2\\b").arg(i).arg(10 + i))))
            << i;
    // The title is drawn at 18 points, a row at 11.
    const QRegularExpression title(
        "<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">Z-REPORT");
    const auto m = title.match(boxes);
    ASSERT_TRUE(m.hasMatch());
    // The captures are the top and bottom of the word's box, so this is its height in points. The
    // limits of 15 and 24 surround the 18-point size without depending on the font's exact line
    // height.
    const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
    EXPECT_GT(height, 15);
    EXPECT_LT(height, 24);
}

using testing_support::RecordingShareSheet;

// Runs the whole path from inputs to share sheet, with a recorder in place of the platform's
// sheet.
TEST(ZReportPdf, SharedAsZReportFromTheTemporaryFolder) {
    auto recorder = std::make_shared<RecordingShareSheet>();
    platform::setShareSheet(recorder);
    ZReportInputs in = shiftInputs();
    in.session.sessionId = "day-2026-03-05";
    in.isDayReport = true;
    testing_support::runTask(shareZReportPdf(in, settingsOf("IN")));
    // The share sheet is global, so it is reset before the assertions: a failed ASSERT leaves the
    // test at once and would otherwise leave the recorder in place for later tests. The local
    // pointer keeps the recording alive.
    platform::setShareSheet(nullptr);
    ASSERT_EQ(recorder->shared.size(), 1u);
    const auto &shared = recorder->shared.front();
    EXPECT_EQ(shared.path,
              QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/zreport_day-2026-03-05.pdf");
    // The accompanying text stays "Z-Report" even for a day report, whose PDF is titled "END OF
    // DAY REPORT".
    EXPECT_EQ(shared.text, "Z-Report");
    EXPECT_TRUE(shared.subject.isEmpty());
    QFile file(shared.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdfText(pdf, {"-layout"}).contains("END OF DAY REPORT"));
    // Sharing leaves the file in the temporary folder, which is why it can be read back here and
    // why the test has to remove it.
    file.remove();
}

// The screen and the PDF build their rows separately, so this test ties their figures together.
TEST(ZReportPdf, TheScreenAndThePdfShowTheSameFigures) {
    ZReportInputs in = shiftInputs();
    // UPI needs an amount, since the UAE screen leaves the row out at zero; the half also puts
    // decimals through the comparison.
    in.session.upiSales = 1234.5;
    in.session.tips = 12;
    const RestaurantSettings settings = settingsOf("AE");
    const ZReportView screen = zReportViewOf(in, RegionConfig::uae());
    const auto lines = zReportPdfLines(in, settings);
    // The labels are paired by hand because the PDF capitalises words that the screen does not, as
    // in "Opening float" and "Opening Float".
    const struct {
        QString screenLabel, pdfLabel;
    } pairs[] = {{"Cash", "Cash"},
                 {"Card", "Card"},
                 {"UPI", "UPI"},
                 {"Opening float", "Opening Float"},
                 {"Expected cash", "Expected Cash"},
                 {"Counted cash", "Counted Cash"},
                 {"Cash to bank", "Cash to Bank"}};
    for (const auto &p : pairs) {
        const FigureRow *row = nullptr;
        // Sales come before the drawer and the first match is kept, the same rule pdfRow follows.
        for (const FigureRows *rows : {&screen.sales, &screen.drawer})
            for (const FigureRow &r : *rows)
                if (!row && r.label == p.screenLabel) row = &r;
        ASSERT_TRUE(row) << p.screenLabel.toStdString();
        ASSERT_TRUE(pdfRow(lines, p.pdfLabel)) << p.pdfLabel.toStdString();
        // The screen row holds a number and the PDF row holds text, so the number is formatted as
        // the PDF would do it before comparing.
        EXPECT_EQ(pdfMoney(row->amount, settings), pdfRow(lines, p.pdfLabel)->value) << p.pdfLabel.toStdString();
    }
    EXPECT_EQ(pdfRow(lines, "Variance")->value, screen.drawer[7].text);
}

TEST(FigureCard, ANamedCardNamesEachValueByItsLabel) {
    const FigureRows rows{FigureRow::money("Cash", 242), FigureRow::divider(),
                          FigureRow::plain("Bills / Voids", "3 / 1"), FigureRow::money("Total sales", 452, true)};
    // The caller owns the returned card. Deleting it also deletes the labels inside it, so no
    // label may be used after the card is gone.
    std::unique_ptr<AppCard> card(figureCard(rows, "zReport.sales"));
    EXPECT_EQ(card->objectName(), "zReport.sales");
    // A value's object name is the card's name, a dot and the row's label unchanged, including
    // spaces and slashes. Renaming a label therefore breaks lookups that use it.
    for (const char *label : {"Cash", "Bills / Voids", "Total sales"})
        EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("zReport.sales.") + label)) << label;
    EXPECT_EQ(card->findChild<QLabel *>("zReport.sales.Bills / Voids")->text(), "3 / 1");
    // Without a card name the labels must stay unnamed too, rather than get names such as ".Cash".
    std::unique_ptr<AppCard> unnamed(figureCard(rows));
    for (const QLabel *l : unnamed->findChildren<QLabel *>())
        EXPECT_TRUE(l->objectName().isEmpty()) << l->text().toStdString();
}

}  // namespace
