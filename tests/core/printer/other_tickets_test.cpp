/*
 * Checks the bytes and pictures that EscPosGenerator and the ticket helpers build for notice
 * slips, cash reports, report tickets, stock requests, stickers and the test page, with no printer
 * involved. Builders with fixed figures and one fixed print time keep the results repeatable.
 * Whole-byte tests spell out a ticket line by line, while looser ones take the text back out with
 * printedLines or the pictures with readBandRuns. Layout helpers such as z_report::two are tested
 * by themselves and also used to build expected lines, so a change in one shows up in several
 * tests. The last test compares drawn forms with stored golden pictures.
 */
#include "band_reader.h"
#include "golden_picture.h"
#include "core/printer/esc_pos_generator.h"
#include "core/printer/raster_output.h"
#include "core/utils/log.h"
#include "support/test_support.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

using testing_support::runTask;

namespace {

// The texts of the styled lines of a text ticket, in order (ESC $ 0 0 ... FS . text LF).
QStringList printedLines(const QByteArray &bytes) {
    QStringList out;
    qsizetype at = 0;
    // Anything without this prefix, such as the reset, the feeds and the cut, is passed over.
    while ((at = bytes.indexOf(QByteArray::fromHex("1b240000"), at)) >= 0) {
        // Style commands sit between the prefix and this mark, so a line reads the same whatever
        // its style.
        at = bytes.indexOf(QByteArray::fromHex("1c2e"), at);
        if (at < 0) break;
        at += 2;
        // An empty line has its LF right here and is kept as an empty string, so positions in the
        // list match the paper.
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) break;
        // One byte becomes one character, with no decoding of longer sequences.
        out << QString::fromLatin1(bytes.mid(at, end - at));
        at = end + 1;
    }
    return out;
}

// Without a variation the field stays as orderLine left it, and the slip line gets no part after a
// dash.
WaiterOrderItem dish(const QString &name, int64_t qty, const QString &variation = {}) {
    WaiterOrderItem i = orderLine(name, qty);
    if (!variation.isEmpty()) i.variationName = variation;
    return i;
}

// Two dishes, one with a variation and one without, so both line forms appear on a cancel slip.
WaiterOrder tableOrder() {
    WaiterOrder o = orderA12();
    o.items = {dish("Paneer Tikka", 2, "Half"), dish("Dal", 1)};
    return o;
}

// Built on use: the test zone is set once main runs.
DateTime printedAt() { return DateTime::local(2026, 3, 5, 21, 30); }

}  // namespace

// A change slip lists the removed and added dishes and then the closing sentence; a cancel slip
// lists the order itself.
TEST(NoticeSlip, LinesOfChangeAndCancelSlips) {
    const std::vector<WaiterOrderItem> five = {dish("A", 1), dish("B", 2), dish("C", 1), dish("D", 1), dish("E", 3)};
    const auto removed = notice_slip::lines(tableOrder(), false, {}, five);
    // Eight is the heading, five dishes, a blank line and the closing sentence.
    ASSERT_EQ(removed.size(), 8);
    EXPECT_EQ(removed[0], (NoticeLine{"REMOVE:", false}));
    // The flag marks a struck line. The first three removed dishes carry it, at indices 1 to 3;
    // the fourth and fifth stay plain.
    EXPECT_EQ(removed[1], (NoticeLine{"  1x A", true}));
    EXPECT_EQ(removed[3], (NoticeLine{"  1x C", true}));
    EXPECT_EQ(removed[4], (NoticeLine{"  1x D", false}));
    EXPECT_EQ(removed[5], (NoticeLine{"  3x E", false}));
    EXPECT_EQ(removed[6], (NoticeLine{"", false}));
    EXPECT_EQ(removed[7], (NoticeLine{"Adjust the earlier ticket for this order.", false}));

    // With nothing removed, the REMOVE part goes away together with its blank line. Added dishes
    // get a plus and are not struck.
    const auto addedOnly = notice_slip::lines(tableOrder(), false, {dish("Naan", 2, "Butter")}, {});
    EXPECT_EQ(addedOnly, (QList<NoticeLine>{{"ADD:", false},
                                            {"  + 2x Naan - Butter", false},
                                            {"", false},
                                            {"Adjust the earlier ticket for this order.", false}}));

    // Removed dishes come first on the slip although they are the later argument, and a blank line
    // parts the two groups.
    const auto both = notice_slip::lines(tableOrder(), false, {dish("Naan", 1)}, {dish("Dal", 1)});
    QStringList texts;
    for (const auto &l : both) texts << l.text;
    EXPECT_EQ(texts, QStringList({"REMOVE:", "  1x Dal", "", "ADD:", "  + 1x Naan", "",
                                  "Adjust the earlier ticket for this order."}));

    // Both change lists are empty here: the dishes come from the order's own items, and no closing
    // sentence follows.
    const auto cancel = notice_slip::lines(tableOrder(), true, {}, {});
    EXPECT_EQ(cancel, (QList<NoticeLine>{{"DO NOT MAKE - DISCARD TICKET", false},
                                         {"", false},
                                         {"2x Paneer Tikka - Half", false},
                                         {"1x Dal", false}}));
}

TEST(NoticeSlip, Headers) {
    WaiterOrder o = tableOrder();
    EXPECT_EQ(notice_slip::header(o), "TABLE 4  SEAT 2");
    // A seat of 0 means no seat, so that part is dropped.
    o.seatNumber = 0;
    EXPECT_EQ(notice_slip::header(o), "TABLE 4");
    o.orderType = "Parcel";
    EXPECT_EQ(notice_slip::header(o), "TABLE 4");  // a parcel at a table reads as a table
    // Only with table 0 does the order type decide the heading.
    o.tableNumber = 0;
    EXPECT_EQ(notice_slip::header(o), "PARCEL - TAKEAWAY");
    o.orderType = "Delivery";
    // The channel is set too, but it doesn't show in the heading.
    o.channel = "talabat";
    EXPECT_EQ(notice_slip::header(o), "DELIVERY ORDER");
}

TEST(NoticeSlip, CancelSlipWholeBytes) {
    const auto lines = notice_slip::lines(tableOrder(), true, {}, {});
    const QByteArray bytes = runTask(EscPosGenerator::generateNoticeSlip(
        spiceRoute(58), "TABLE 4  SEAT 2", lines, "Order#: A12", true, notice_slip::title(true), printedAt()));
    const QString dashes(32, QLatin1Char('-'));
    // Reset, then the code table for text. The first argument of line() holds just the commands
    // that change before that line, so an empty one means the style carries on.
    QByteArray expected = hex("1b40 1b7400");
    // Double width leaves 16 of the 32 columns. Adding CANCELLED to this line would make 19
    // characters, so the title wraps here; the table line below has 15 and still fits.
    expected += line("1b6131 1b4501 1d4201 1d2111", "*** ORDER");
    expected += line("", "CANCELLED ***");
    expected += line("1b6130 1b4500 1d4200 1d2100", dashes);
    expected += line("1b6131 1b4501 1d2111", "TABLE 4  SEAT 2");
    expected += line("1d2100", "Order#: A12");
    expected += line("1b4500", "05-Mar-2026  9:30 PM");
    expected += line("1b6130", dashes);
    expected += line("1b4501", "DO NOT MAKE - DISCARD TICKET");
    // Bold goes off for the blank line and on again for the dishes, so both switches appear in the
    // bytes.
    expected += line("1b4500", "");
    expected += line("1b4501", "2x Paneer Tikka - Half");
    expected += line("", "1x Dal");
    expected += line("1b4500", dashes);
    // The common ending of a ticket: a feed of three lines, five line feeds, then the cut.
    expected += hex("1b6403") + QByteArray(5, '\n') + hex("1d5630");
    // Compared as spaced hex, so a failure shows readable byte pairs.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(NoticeSlip, StruckLinesAreNarrowStrips) {
    // Four removed dishes give three struck lines and one plain line, so both forms stand on one
    // slip.
    const std::vector<WaiterOrderItem> removed = {dish("Paneer Tikka", 1), dish("Dal", 2), dish("Naan", 1),
                                                  dish("Raita", 1)};
    const auto lines = notice_slip::lines(tableOrder(), false, {}, removed);
    for (int paper : {58, 80}) {
        const QByteArray bytes = runTask(EscPosGenerator::generateNoticeSlip(
            spiceRoute(paper), "TABLE 4", lines, "Order#: A12", false, notice_slip::title(false), printedAt()));
        const auto runs = readBandRuns(bytes);
        ASSERT_EQ(runs.size(), 3);  // only the first three removed lines are pictures
        for (const auto &run : runs) {
            // A raster row is packed eight dots to a byte, so the width has to be a multiple of 8.
            EXPECT_EQ(run.width % 8, 0);
            EXPECT_LT(run.width, paper == 58 ? 384 : 576);
        }
        EXPECT_TRUE(printedLines(bytes).contains("1x Raita"));  // wrapping drops the indent
        // A struck dish exists only as a picture and leaves no text behind.
        EXPECT_FALSE(printedLines(bytes).contains("1x Naan"));
    }
}

TEST(NoticeSlip, NonAsciiTurnsTheWholeSlipIntoAPicture) {
    const auto lines = notice_slip::lines(tableOrder(), false, {}, {dish(QString::fromUtf8("Crème brûlée"), 1)});
    EXPECT_TRUE(EscPosGenerator::noticeNeedsRaster("TABLE 4", lines, "Order#: A12", notice_slip::title(false)));
    // The lines still hold a struck dish, yet the slip must come out as a single picture of the
    // full 576 dots, not as text with strips.
    const QByteArray bytes = runTask(EscPosGenerator::generateNoticeSlip(
        spiceRoute(80), "TABLE 4", lines, "Order#: A12", true, notice_slip::title(true), printedAt()));
    // No text is sent, so no code table is selected.
    EXPECT_FALSE(bytes.contains(hex("1b7400")));
    const auto runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].width, 576);
    // White title on a black bar: the bar's left edge is black at the title's height.
    EXPECT_EQ(qGray(runs[0].image.pixel(16, 40)), 0);
}

// --- Shift, day and X reports ---

namespace {

// The figures agree with each other, and the test doesn't work them out: 1234.6 + 500 = 1734.6 in
// sales, 1000 + 1234.6 = 2234.6 expected, and 2230 - 2234.6 = -4.6. Change one and the others must
// follow.
ZReportRequest inShift() {
    ZReportRequest r;
    r.settings = spiceRoute(80);
    r.session.cashierName = "Ravi";
    r.session.shiftNumber = 3;
    r.session.counterId = "1";
    r.session.openedAt = DateTime::local(2026, 3, 5, 9, 30);
    r.session.closedAt = DateTime::local(2026, 3, 5, 21, 45);
    r.session.cashSales = 1234.6;
    r.session.cardSales = 500;
    r.session.totalSales = 1734.6;
    r.session.vatCollected = 82.6;
    r.session.openingFloat = 1000;
    r.session.expectedCash = 2234.6;
    r.session.countedCash = 2230;
    r.session.variance = -4.6;
    r.billCount = 12;
    r.voidCount = 2;
    return r;
}

// The same shift under Emirates rules, with a variance that rounds to nothing and invoice counts
// that match the bills.
ZReportRequest aeShift() {
    ZReportRequest r = inShift();
    r.settings.country = "AE";
    r.settings.gstin = "100200300400003";
    r.session.variance = 0.004;
    r.data.invoiceCount = 12;
    r.data.cancelledCount = 2;
    r.data.shiftRows = {ZShiftRow{.shiftNumber = 3, .cashierName = "Ravi", .openedAt = r.session.openedAt}};
    return r;
}

}  // namespace

TEST(ZReport, MoneyByRegion) {
    // No decimals are kept here, so 1234.6 rounds up to 1235. The sign of a negative amount stands
    // after the currency, not before it.
    EXPECT_EQ(z_report::money(1234.6, "IN", "INR", 0), "Rs.1235");
    EXPECT_EQ(z_report::money(-5, "IN", "INR", 0), "Rs.-5");
    EXPECT_EQ(z_report::money(12.5, "AE", "AED", 2), "AED 12.50");
    EXPECT_EQ(z_report::money(-3.5, "AE", "AED", 2), "AED -3.50");
    EXPECT_EQ(z_report::money(0.004, "AE", "AED", 2), "AED 0.00");
    // The value takes 6 of the 32 columns and the space 1, so the label is cut to 25 characters.
    EXPECT_EQ(z_report::two("A very long label that will not fit at all", "Rs.100", 32),
              "A very long label that wi Rs.100");  // cut, one space kept
    // Short pairs are padded to the full width: 8 characters of text and 24 spaces.
    EXPECT_EQ(z_report::two("Cash", "Rs.1", 32).size(), 32);
}

TEST(ZReport, IndianShiftWholeBytes) {
    const QByteArray bytes = runTask(EscPosGenerator::generateZReport(inShift()));
    const QString dashes(48, QLatin1Char('-'));
    auto two = [](const QString &l, const QString &v) { return z_report::two(l, v, 48); };
    // The generator's bytes begin with the reset; the drawer pulse is not part of them.
    QByteArray e = hex("1b40 1b7400");
    e += line("1b6131 1b4501 1d2111", "Z-REPORT / DAY CLOSE");
    e += line("1d2100", "Spice Route");
    e += line("1b4500", "GSTIN: 27ABCDE1234F1Z5");
    e += line("1b6130", dashes);
    // The shift number fills the day line in this form, and the counter has no line although it is
    // set.
    e += line("", two("Day #", "3"));
    e += line("", two("Cashier", "Ravi"));
    e += line("", two("Opened", "05-Mar 09:30 AM"));
    e += line("", two("Closed", "05-Mar 09:45 PM"));
    e += line("", dashes);
    e += line("1b4501", "SALES");
    e += line("1b4500", two("Cash", "Rs.1235"));
    e += line("", two("Card", "Rs.500"));
    e += line("", two("UPI", "Rs.0"));
    e += line("1b4501", two("Total Sales", "Rs.1735"));
    // 5% contained in 1734.6 is 1734.6 x 5 / 105 = 82.6, which rounds to 83.
    e += line("1b4500", two("GST (5%)", "Rs.83"));
    e += line("", two("Bills / Voids", "12 / 2"));
    e += line("", dashes);
    e += line("1b4501", "CASH DRAWER");
    e += line("1b4500", two("Opening Float", "Rs.1000"));
    e += line("", two("+ Cash Sales", "Rs.1235"));
    e += line("", two("+ Cash In", "Rs.0"));
    e += line("", two("- Cash Out", "Rs.0"));
    e += line("", dashes);
    e += line("1b4501 1d2111", two("EXPECTED", "Rs.2235"));
    e += line("1d2100", two("COUNTED", "Rs.2230"));
    // The word carries the sign: a variance of -4.6 prints as SHORT with a plain 5.
    e += line("1d2111", two("SHORT", "Rs.5"));
    e += line("1b4500 1d2100", dashes);
    e += line("1b6131", "Zerbano POS");
    e += hex("1b6403") + QByteArray(5, '\n') + hex("1d5630");
    EXPECT_EQ(bytes.toHex(' '), e.toHex(' '));
}

TEST(ZReport, KindsAndRegionsDifferWhereTheyShould) {
    auto lines = [](ZReportRequest r) { return printedLines(runTask(EscPosGenerator::generateZReport(r))); };
    // Matches the start of a line, so a label is found without knowing its padding or amount.
    auto has = [](const QStringList &ls, const QString &s) {
        return std::any_of(ls.begin(), ls.end(), [&](const QString &l) { return l.startsWith(s); });
    };
    const QStringList in = lines(inShift());
    EXPECT_FALSE(has(in, "TAX INVOICE SUMMARY") || has(in, "CONTROL AUDIT") || has(in, "SHIFT BREAKUP"));

    const QStringList ae = lines(aeShift());
    EXPECT_TRUE(has(ae, "SHIFT REPORT"));
    EXPECT_TRUE(has(ae, "Shift #"));
    // 0.004 is not exactly zero but prints as 0.00, and the drawer counts as balanced.
    EXPECT_TRUE(has(ae, "BALANCED"));
    EXPECT_TRUE(has(ae, "TAX INVOICE SUMMARY"));
    EXPECT_FALSE(has(ae, "Bills / Voids"));
    EXPECT_FALSE(has(ae, "SHIFT BREAKUP"));  // one shift row on a shift report
    EXPECT_FALSE(has(ae, "** RESTATED **"));  // 12 + 2 bills = 12 invoices + 2 cancelled

    ZReportRequest restated = aeShift();
    // 11 invoices and 2 cancelled make 13 against 14 bills, so one bill is reported as changed.
    restated.data.invoiceCount = 11;
    EXPECT_TRUE(lines(restated).contains(
        "1 bill(s) changed after this was closed. The money above is as reconciled at close."));

    ZReportRequest day = aeShift();
    day.isDayReport = true;
    // A day report prints the breakup even for a single shift, unlike the shift report above.
    day.shiftCount = 1;
    const QStringList dayLines = lines(day);
    EXPECT_TRUE(has(dayLines, "END OF DAY REPORT"));
    EXPECT_TRUE(has(dayLines, "Shifts"));
    EXPECT_TRUE(has(dayLines, "SHIFT BREAKUP"));

    ZReportRequest x = inShift();
    // The session still holds a counted sum of 2230, but a mid-shift report must not print it.
    x.isXReport = true;
    const QStringList xLines = lines(x);
    EXPECT_TRUE(has(xLines, "X-REPORT (MID-SHIFT)"));
    EXPECT_TRUE(xLines.contains("(count the drawer to reconcile)"));
    EXPECT_FALSE(has(xLines, "COUNTED"));

    ZReportRequest vat = aeShift();
    vat.data.anyVatInclusive = true;
    EXPECT_TRUE(has(lines(vat), "of which VAT (5%)"));
    // Mixed modes win over the inclusive flag, which is still set, so the tax is no longer shown
    // as part of the net sales.
    vat.data.mixedVatModes = true;
    EXPECT_TRUE(has(lines(vat), "VAT (5%)"));
    EXPECT_FALSE(has(lines(vat), "of which"));

    ZReportRequest partners = aeShift();
    // A partner needs a count to be listed: the first has a total of 50 but no count and is left
    // out, the second has both.
    partners.data.partnerTotals = {{"talabat", 50.0}, {"careem", 20.0}};
    partners.data.partnerCounts = {{"careem", 1}};
    // Settlements of zero are left out too; the other gets its own line. Lower-case keys print
    // with a capital.
    partners.partnerSettlements = {{"noon", 0.0}, {"deliveroo", 30.0}};
    const QStringList p = lines(partners);
    EXPECT_FALSE(has(p, "Talabat ("));
    EXPECT_TRUE(has(p, "Careem (1)"));
    EXPECT_TRUE(has(p, "Deliveroo (settle)"));
    EXPECT_FALSE(has(p, "Noon (settle)"));
}

TEST(ZReport, UnprintableNamesPrintAsQuestionMarks) {
    LogCapture log;
    ZReportRequest r = inShift();
    r.isDayReport = true;
    r.session.cashierName = QString::fromUtf8("रवि Kumar");
    const QStringList lines = printedLines(runTask(EscPosGenerator::generateZReport(r)));
    // The first name is three code points, a vowel sign among them, so it becomes three question
    // marks.
    EXPECT_TRUE(lines.contains(z_report::two("Cashier", "??? Kumar", 48)));
    int logged = 0;
    for (const auto &l : log.lines()) logged += l.contains("unprintable characters printed as ?") ? 1 : 0;
    // One entry covers the whole ticket, not one for each replaced character.
    EXPECT_EQ(logged, 1);
}

// --- Report ticket and stock request ---

TEST(ReportTicket, TextRowsAndSeparators) {
    EXPECT_EQ(report_ticket::two("Vegetables", "12", 32), "Vegetables" + QString(20, ' ') + "12");
    // With 2 columns for the value, the label is cut to 30 and touches it: this helper keeps no
    // space, unlike the one for cash reports.
    EXPECT_EQ(report_ticket::two(QString(31, 'x'), "12", 32), QString(30, 'x') + "12");
    // A pair of empty strings is a separator and prints as a full-width rule.
    const report_ticket::Rows rows{{"Vegetables", "AED 12.00"}, {"", ""}, {"Total", "AED 12.00"}};
    const QByteArray bytes =
        runTask(EscPosGenerator::generateReportTicket(spiceRoute(58), "Today", rows, "Category report", printedAt()));
    EXPECT_TRUE(bytes.startsWith(hex("1b40 1b7400")));
    const QStringList lines = printedLines(bytes);
    EXPECT_EQ(lines.mid(0, 4), QStringList({"CATEGORY REPORT", "Spice Route", "Period: Today", "Printed 05-Mar 09:30 PM"}));
    // The rows start at index 5, after the heading lines.
    EXPECT_EQ(lines[5], report_ticket::two("Vegetables", "AED 12.00", 32));
    EXPECT_EQ(lines[6], QString(32, '-'));

    const report_ticket::Rows rupee{{"Vegetables", QString::fromUtf8("₹12")}};
    const QByteArray drawn =
        runTask(EscPosGenerator::generateReportTicket(spiceRoute(58), "Today", rupee, "Category report", printedAt()));
    // One rupee sign in a value turns the whole report into a picture.
    EXPECT_FALSE(drawn.contains(hex("1b7400")));
    ASSERT_EQ(readBandRuns(drawn).size(), 1);

    // A long drawn report goes as pictures of at most 80 rows, one after another.
    report_ticket::Rows many;
    // 390 rows split into four pictures of 80 and one of 70.
    for (int i = 0; i < 390; ++i) many.append({QStringLiteral("Bill %1").arg(i), QString::fromUtf8("₹%1").arg(i)});
    const QByteArray banded =
        runTask(EscPosGenerator::generateReportTicket(spiceRoute(80), "6 Months", many, "Bill History", printedAt()));
    const auto runs = readBandRuns(banded);
    ASSERT_EQ(runs.size(), 5);
    // The heading's picture holds 80 rows, the middle ones 80 rows only, the last 70 and the rule.
    EXPECT_EQ(runs[0].bands, (84 + 3 * 26 + 14 + 80 * 30) / 24 + 1);
    // A band is 24 dots high and one band is added at the end: 80 rows of 30 dots make 2400 / 24 +
    // 1 = 101. The last picture has 2134 dots, so 88 whole bands and 89 in all.
    EXPECT_EQ(runs[1].bands, 80 * 30 / 24 + 1);
    EXPECT_EQ(runs[4].bands, (70 * 30 + 34) / 24 + 1);
    // The undivided height equals the pieces together: 2576 + 3 x 2400 + 2134 = 11910.
    EXPECT_DOUBLE_EQ(report_ticket::reportRasterHeight(spiceRoute(80), "6 Months", many, "Bill History", 576),
                     84 + 3 * 26 + 14 + 390 * 30 + 34);
}

TEST(ReportTicket, DrawnHeightsFollowTheirRows) {
    RestaurantSettings settings = spiceRoute(80);
    const report_ticket::Rows three{{"Rice", "5 kg"}, {"Oil", "2 l"}, {"Salt", "1 kg"}};
    EXPECT_DOUBLE_EQ(report_ticket::stockRasterHeight(settings, three, 576), 338);
    // On narrow paper the text heights shrink to 0.7 while the gaps of 40, 14, 14 and 20 stay.
    // With a factor of 1 the same sum gives the 338 above.
    EXPECT_DOUBLE_EQ(report_ticket::stockRasterHeight(settings, three, 384),
                     44 * 0.7 + 40 + 2 * 26 * 0.7 + 14 + 32 * 0.7 + 3 * 32 * 0.7 + 14 + 26 * 0.7 + 20);
    const report_ticket::Rows withRule{{"Rice", "5"}, {"", ""}};
    // A normal row takes 30 dots and a separator 14, so this report is 254 high.
    EXPECT_DOUBLE_EQ(report_ticket::reportRasterHeight(settings, "Today", withRule, "Stock", 576),
                     84 + 3 * 26 + 14 + 30 + 14 + 34);
    const QImage picture = runTask(report_ticket::renderStockRequestRaster(three, settings, 576, printedAt()));
    // The drawn picture must be as high as the computed height, or rows would be cut off or blank
    // space left.
    EXPECT_EQ(picture.height(), 338);
    EXPECT_EQ(picture.width(), 576);
}

TEST(ReportTicket, StockRequestWholeBytes) {
    RestaurantSettings settings = spiceRoute(58);
    // Without a name, the rule follows the title directly and no empty line is printed.
    settings.restaurantName.clear();
    const QByteArray bytes =
        runTask(EscPosGenerator::generateStockRequest({{"Rice", "5 kg"}, {"Oil", "2 l"}}, settings, printedAt()));
    const QString dashes(32, '-');
    QByteArray e = hex("1b40 1b7400");
    e += line("1b6131 1b4501 1d2111", "STOCK REQUEST");
    e += line("1b6130 1b4500 1d2100", dashes);
    e += line("1b6131", "05-Mar-2026 09:30 PM");
    e += line("1b6130", dashes);
    e += line("1b4501", report_ticket::two("ITEM", "QTY", 32));
    e += line("1b4500", report_ticket::two("Rice", "5 kg", 32));
    e += line("", report_ticket::two("Oil", "2 l", 32));
    e += line("", dashes);
    // The total counts rows, not amounts: rice and oil make 2.
    e += line("1b6131", "2 item(s) to purchase");
    e += hex("1b6403") + QByteArray(5, '\n') + hex("1d5630");
    EXPECT_EQ(bytes.toHex(' '), e.toHex(' '));
}

// --- Stickers and test page ---

TEST(Sticker, TableStickerQrReadsBackAndTheDotIsOneByte) {
    // Table numbers below ten are padded to two digits.
    EXPECT_EQ(sticker_ticket::seatsLine(4, 7), QString::fromUtf8("4 seats  ·  Table #07"));
    EXPECT_EQ(sticker_ticket::seatsLine(4, 12), QString::fromUtf8("4 seats  ·  Table #12"));
    const QString link = "https://order.zerbano.com/o/r1/t/7";
    const QByteArray bytes =
        runTask(EscPosGenerator::generateQrSticker(link, "", 4, spiceRoute(80), "Patio 7", 7));
    // The dot goes out as the single byte b7. In UTF-8 it would be two bytes, and the printer
    // would show one character too many.
    EXPECT_TRUE(bytes.contains(QByteArray("4 seats  \xb7  Table #07")));
    const QStringList lines = printedLines(bytes);
    // The name was passed empty, so a general word takes its place.
    EXPECT_EQ(lines.first(), "Restaurant");
    EXPECT_TRUE(lines.contains("PATIO 7"));
    const auto runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 1);
    // The picture is decoded again, which shows that the code still scans after being cut into
    // bands and put back together.
    EXPECT_EQ(zbarDecode(runs[0].image).trimmed(), link);

    const QByteArray parcel = runTask(EscPosGenerator::generateParcelQrSticker(link, "Spice Route", spiceRoute(58)));
    EXPECT_TRUE(printedLines(parcel).contains("PARCEL TAKEAWAY"));
    EXPECT_EQ(zbarDecode(readBandRuns(parcel)[0].image).trimmed(), link);

    // The last argument replaces the default captions, so the parcel wording must be gone.
    const QByteArray delivery = runTask(EscPosGenerator::generateParcelQrSticker(
        link, "Spice Route", spiceRoute(58), {"SCAN FOR HOME DELIVERY", "HOME DELIVERY", "Order online · Pay on delivery"}));
    const QStringList deliveryLines = printedLines(delivery);
    EXPECT_TRUE(deliveryLines.contains("SCAN FOR HOME DELIVERY"));
    EXPECT_TRUE(deliveryLines.contains("HOME DELIVERY"));
    EXPECT_FALSE(deliveryLines.contains("PARCEL TAKEAWAY"));
}

TEST(TestPage, DrawnUnlessCompatibilityMode) {
    RestaurantSettings settings = spiceRoute(58);
    const QByteArray drawn = runTask(EscPosGenerator::generateTestPage(settings, printedAt()));
    const auto runs = readBandRuns(drawn);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].width, 384);
    // 240 dots make 10 bands, plus the closing one: 11.
    EXPECT_EQ(runs[0].bands, 240 / 24 + 1);  // the band packer always ends with one band more
    EXPECT_TRUE(drawn.endsWith(hex("1b6403") + QByteArray(5, '\n') + hex("1d5630")));

    // Compatibility mode sends text instead of a picture. With no restaurant name, an empty line
    // remains between the rule and the date.
    settings.compatPrintMode = true;
    settings.restaurantName.clear();
    const QStringList lines = printedLines(runTask(EscPosGenerator::generateTestPage(settings, printedAt())));
    EXPECT_EQ(lines, QStringList({"TEST PRINT", QString(32, '-'), "", "05-Mar-2026 09:30 PM", "Paper: 58mm",
                                  QString(32, '-'), "Printer is working!"}));
}

// Mid-shift report on narrow paper, with the parts the Indian form lacks: revenue by channel,
// tips, invoice numbers and audit.
TEST(ZReport, EmiratesXReportWholeBytes) {
    ZReportRequest r;
    r.isXReport = true;
    r.settings = spiceRoute(58);
    r.settings.country = "AE";
    r.settings.gstin = "100200300400003";
    CashSession &s = r.session;
    s.cashierName = "Ravi";
    s.shiftNumber = 3;
    s.counterId = "2";
    s.openedAt = DateTime::local(2026, 3, 5, 9, 30);
    s.cashSales = 100;
    s.cardSales = 50.5;
    s.totalSales = 150.5;
    s.vatCollected = 7.17;
    s.tips = 10;
    s.cardTips = 4;
    s.openingFloat = 200;
    s.tillExpenses = 20;
    // Till expenses and till spend both hold the same 20, which is taken off once: 200 + 100 - 20
    // = 280.
    s.tillSpend = 20;
    s.expectedCash = 280;
    ZReportData &d = r.data;
    // The sums cross-check: 160 - 9.5, 143.33 + 7.17, 100 + 50.5 and 120.5 + 30 are each 150.5,
    // and 150.5 / 4 rounds to 37.63.
    d.grossSales = 160;
    d.discounts = 9.5;
    d.netSales = 143.33;
    d.anyVatInclusive = true;
    d.invoiceCount = 4;
    d.firstBillNumber = "ZRB0001";
    d.lastBillNumber = "ZRB0004";
    d.averageBill = 37.63;
    d.dineInCount = 3;
    d.dineInTotal = 120.5;
    d.takeawayCount = 1;
    d.takeawayTotal = 30;
    d.discountedCount = 1;
    r.billCount = 4;

    const QByteArray bytes = runTask(EscPosGenerator::generateZReport(r));
    const QString dashes(32, QLatin1Char('-'));
    auto two = [](const QString &l, const QString &v) { return z_report::two(l, v, 32); };
    QByteArray e = hex("1b40 1b7400");
    e += line("1b6131 1b4501 1d2111", "X-REPORT (MID-SHIFT)");
    e += line("1d2100", "Spice Route");
    e += line("1b4500", "12 MG Road, Pune");
    e += line("", "TRN: 100200300400003");
    e += line("", "Tel: 9876543210");
    e += line("1b6130", dashes);
    e += line("", two("Shift #", "3"));
    e += line("", two("Counter #", "2"));
    e += line("", two("Cashier", "Ravi"));
    e += line("", two("Opened", "05-Mar 09:30 AM"));
    e += line("", dashes);
    e += line("1b4501", "SALES SUMMARY");
    e += line("1b4500", two("Gross Sales", "AED 160.00"));
    // The minus stands before the currency here, unlike a negative amount from z_report::money.
    e += line("", two("Less Discount", "-AED 9.50"));
    e += line("1b4501", two("Net Sales (excl VAT)", "AED 143.33"));
    e += line("1b4500", two("of which VAT (5%)", "AED 7.17"));
    e += line("1b4501", two("TOTAL COLLECTION", "AED 150.50"));
    e += line("1b4500", dashes);
    e += line("1b4501", "REVENUE CHANNEL");
    e += line("1b4500", two("Dine-In (3)", "AED 120.50"));
    e += line("", two("Takeaway (1)", "AED 30.00"));
    e += line("", dashes);
    e += line("1b4501", "PAYMENT METHODS");
    e += line("1b4500", two("Cash", "AED 100.00"));
    e += line("", two("Card", "AED 50.50"));
    e += line("1b4501", two("Payment Total", "AED 150.50"));
    // Payments of 150.50 against a collection of 150.50 leave no variance.
    e += line("1b4500", two("Variance vs Sales", "AED 0.00"));
    e += line("", dashes);
    e += line("1b4501", "CASH DRAWER");
    e += line("1b4500", two("Opening Float", "AED 200.00"));
    e += line("", two("+ Cash Sales", "AED 100.00"));
    e += line("", two("+ Cash In", "AED 0.00"));
    e += line("", two("- Cash Out", "AED 0.00"));
    e += line("", two("- Expenses (till)", "AED 20.00"));
    e += line("", dashes);
    e += line("1b4501 1d2111", two("EXPECTED", "AED 280.00"));
    // Size, bold and alignment all change on this line, because the line before it was large and
    // bold.
    e += line("1b6131 1b4500 1d2100", "(count the drawer to reconcile)");
    e += line("1b6130", dashes);
    e += line("1b4501", "TIPS (not revenue)");
    // Cash tips are not given in the session: 10 in all less 4 by card leaves 6.
    e += line("1b4500", two("Cash Tips", "AED 6.00"));
    e += line("", two("Card Tips", "AED 4.00"));
    e += line("1b4501", two("Total Tips Payable", "AED 10.00"));
    e += line("1b4500", dashes);
    e += line("1b4501", "TAX INVOICE SUMMARY");
    e += line("1b4500", two("From", "ZRB0001"));
    e += line("", two("To", "ZRB0004"));
    e += line("", two("Total Tax Invoices", "4"));
    e += line("", two("Average Bill Value", "AED 37.63"));
    e += line("", dashes);
    e += line("1b4501", "CONTROL AUDIT");
    e += line("1b4500", two("Discounts Given (1)", "AED 9.50"));
    e += line("", two("Cancelled Bills (0)", "AED 0.00"));
    e += line("", dashes);
    // A one-line feed without text, so it is added as raw bytes and not through line(); it leaves
    // room above the signatures.
    e += hex("1b6401");
    e += line("1b6131", "Cashier ______   Manager ______");
    e += line("", "Zerbano POS");
    e += hex("1b6403") + QByteArray(5, '\n') + hex("1d5630");
    EXPECT_EQ(bytes.toHex(' '), e.toHex(' '));
    EXPECT_FALSE(bytes.startsWith(EscPosGenerator::drawerPulse()));
}

// --- Drawn forms against their golden pictures ---

TEST(DrawnOtherTickets, GoldenPictures) {
    WaiterOrder brulee = tableOrder();
    // The accented dish makes the slip go out as one picture, which the comparison needs.
    brulee.items.push_back(dish(QString::fromUtf8("Crème brûlée"), 1));
    const auto cancelLines = notice_slip::lines(brulee, true, {}, {});
    // One dish added and two removed, so the drawn slip shows struck and plain lines together.
    QList<NoticeLine> changed = notice_slip::lines(tableOrder(), false, {dish("Naan", 2)},
                                                   {dish(QString::fromUtf8("Crème brûlée"), 1), dish("Dal", 1)});
    for (const auto &[name, paper, cancelled, lines] :
         {std::tuple{"notice_cancel_80mm", 80, true, cancelLines}, std::tuple{"notice_change_58mm", 58, false, changed}}) {
        const QByteArray bytes = runTask(EscPosGenerator::generateNoticeSlip(
            spiceRoute(paper), "TABLE 4  SEAT 2", lines, "Order#: A12", cancelled, notice_slip::title(cancelled),
            printedAt()));
        const auto runs = readBandRuns(bytes);
        // More than one run would mean that the slip went out as text with strips, and there would
        // be no whole picture to compare.
        ASSERT_EQ(runs.size(), 1) << name;
        expectGolden(runs[0].image, name);
    }
    RestaurantSettings settings = spiceRoute(80);
    // These forms are rendered directly, so the comparison covers the drawing alone and not the
    // packing into bands. The empty pair puts a rule above the total.
    expectGolden(runTask(report_ticket::renderReportRaster(settings, "Category report", "01-Mar to 05-Mar",
                                                           {{"Starters", QString::fromUtf8("₹1,250")},
                                                            {"", ""},
                                                            {"Total", QString::fromUtf8("₹1,250")}},
                                                           576, printedAt())),
                 "report_80mm");
    expectGolden(runTask(report_ticket::renderStockRequestRaster(
                     {{QString::fromUtf8("Jalapeño"), "5 kg"}, {"Oil", "2 l"}, {"Salt", "1 kg"}}, settings, 576,
                     printedAt())),
                 "stock_request_80mm");
    // 384 dots is the full width of 58 mm paper, as in the byte test of this page.
    expectGolden(runTask(sticker_ticket::renderTestImage(spiceRoute(58), 384, printedAt())), "test_page_58mm");
}
