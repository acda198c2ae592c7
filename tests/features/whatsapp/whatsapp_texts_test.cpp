/*
 * Pins the plain-text bill and the shift or day report that are sent as messages. Small builders
 * supply a typical bill, shift and settings; a test changes a few fields and compares either the
 * whole text or the lines that should appear or be missing. Whole-text checks fix the order of the
 * lines, while the partial ones cover the branches. Amounts are printed from the stored fields, so
 * the sample figures need not add up to the stated total.
 */
#include "features/whatsapp/whatsapp_texts.h"

#include "models/bill.h"
#include "models/cash_session.h"
#include "models/day_close.h"
#include "models/restaurant_settings.h"

#include <gtest/gtest.h>

namespace {

using features::whatsapp::buildBillText;
using features::whatsapp::buildZReportText;
using features::whatsapp::ZReportExtras;

RestaurantSettings spice(const QString &country = QStringLiteral("IN")) {
    RestaurantSettings s;
    s.restaurantName = QStringLiteral("Spice Hut");
    s.country = country;
    s.gstPercentage = 5;
    // Padded with blanks to show that the footer is trimmed before it is printed.
    s.billFooter = QStringLiteral("  Thank you! Visit Again ");
    return s;
}

Bill dinner() {
    Bill b;
    b.billNumber = QStringLiteral("W-0042");
    b.dateTime = DateTime::local(2024, 3, 5, 19, 45);
    b.orderType = QStringLiteral("Dining");
    b.tableNumber = 4;
    b.seatNumber = 2;
    BillItem paneer;
    paneer.name = QStringLiteral("Paneer Tikka");
    paneer.price = 120;
    paneer.quantity = 2;
    // Add-ons are charged per piece: (120 + 15) * 2 gives the 270 on the item's line.
    paneer.addOns = {AddOn{.name = QStringLiteral("Cheese"), .price = 15}};
    BillItem lassi;
    lassi.name = QStringLiteral("Lassi");
    lassi.variationName = QStringLiteral("Large");
    lassi.price = 30.25;
    lassi.quantity = 1;
    // The line shows x2 and 60.50, which is 30.25 * 2. With a quantity of 1 and a parcel quantity
    // of 2 the count is thus neither 1 nor the sum 3.
    lassi.parcelQty = 2;
    b.items = {paneer, lassi};
    b.subtotal = 330.5;
    // The two tax halves are printed as one line, 8.26 + 8.26 = 16.52.
    b.cgst = 8.26;
    b.sgst = 8.26;
    b.roundOff = 0.4;
    b.total = 347;
    b.paymentMethod = QStringLiteral("Cash");
    return b;
}

TEST(WhatsAppTextsTest, BillTextLineByLine) {
    // Whole amounts lose their decimals (₹270) and others show two (₹60.50), while the tax rate
    // shows one (5.0%).
    EXPECT_EQ(buildBillText(dinner(), spice()), QStringLiteral("🧾 Spice Hut\n"
                                                               "Bill: W-0042 · 5 Mar, 7:45 PM\n"
                                                               "Table 4 · Seat 2\n"
                                                               "----------------\n"
                                                               "Paneer Tikka x2 — ₹270\n"
                                                               "Lassi - Large x2 — ₹60.50\n"
                                                               "----------------\n"
                                                               "Subtotal: ₹330.50\n"
                                                               "GST (5.0%): ₹16.52\n"
                                                               "Round Off: ₹0.40\n"
                                                               "TOTAL: ₹347\n"
                                                               "Paid: Cash ✅\n"
                                                               "\n"
                                                               "Thank you! Visit Again 🙏\n"
                                                               "- Spice Hut · Zerbano POS"));

    // The Emirates, a registered buyer, a percent discount, charges and a tip.
    Bill b = dinner();
    // A parcel bill prints its own heading in place of the table and seat, although both are still
    // set.
    b.orderType = QStringLiteral("Parcel");
    b.buyerName = QStringLiteral("Gulf Foods");
    b.buyerTrn = QStringLiteral("100200300400500");
    b.buyerAddress = QStringLiteral("Deira, Dubai");
    b.discountType = QStringLiteral("percent");
    // The discount rate is printed with two decimals, 12.50%, whereas the equal tax rate set below
    // reads 12.5%.
    b.discountValue = 12.5;
    b.discountAmount = 41.31;
    // Changes the tax line's wording to "Includes VAT"; the amount is still the sum of the two
    // halves.
    b.vatInclusive = true;
    b.zoneCharge = 10;
    b.zoneName = QStringLiteral("Terrace");
    b.deliveryCharge = 5;
    // Less than half a cent, so the round-off line is left out rather than shown as zero.
    b.roundOff = 0.004;
    // The tip stays out of TOTAL and gets a second sum of its own: 1234.50 + 20 = 1254.50.
    b.tipAmount = 20;
    b.total = 1234.5;
    RestaurantSettings uae = spice(QStringLiteral("AE"));
    uae.gstin = QStringLiteral(" 1002003004 ");
    uae.gstPercentage = 12.5;
    // Blank after trimming, so no footer line is printed; the empty line and the signature remain.
    uae.billFooter = QStringLiteral("   ");
    EXPECT_EQ(buildBillText(b, uae), QStringLiteral("🧾 Spice Hut\n"
                                                    "TAX INVOICE\n"
                                                    "TRN: 1002003004\n"
                                                    "Bill To: Gulf Foods\n"
                                                    "Buyer TRN: 100200300400500\n"
                                                    "Deira, Dubai\n"
                                                    "Bill: W-0042 · 5 Mar, 7:45 PM\n"
                                                    "Parcel / Takeaway\n"
                                                    "----------------\n"
                                                    "Paneer Tikka x2 — AED 270\n"
                                                    "Lassi - Large x2 — AED 60.50\n"
                                                    "----------------\n"
                                                    "Subtotal: AED 330.50\n"
                                                    "Discount (12.50%): -AED 41.31\n"
                                                    "Includes VAT (12.5%): AED 16.52\n"
                                                    "Terrace Charge: AED 10\n"
                                                    "Delivery Charge: AED 5\n"
                                                    "TOTAL: AED 1234.50\n"
                                                    "Tip: AED 20\n"
                                                    "TOTAL + TIP: AED 1254.50\n"
                                                    "Paid: Cash ✅\n"
                                                    "\n"
                                                    "- Spice Hut · Zerbano POS"));
}

// The lines that change with the order type, the discount kind and the payment.
TEST(WhatsAppTextsTest, BillLinesThatDependOnTheBill) {
    struct Case {
        const char *what;
        // Applied to a fresh dinner() for each row, so one row's change does not leak into the
        // next.
        std::function<void(Bill &)> change;
        // Often spans a line break, which also fixes what comes next. In the tiny round-off row,
        // for example, the GST line has to be followed directly by TOTAL.
        QString present;
        // Text that a neighbouring branch would print. A bill that is unpaid or partly on credit
        // must not say "Paid:", and a credit bill must ignore a leftover cash part.
        QString absent;
    } cases[] = {
        {"split", [](Bill &b) { b.paymentMethod = "Split", b.splitCash = 100, b.splitCard = 50; },
         "Paid: Split ✅\n  Cash ₹100 · Card ₹50\n\n", "BALANCE"},
        {"split without cash", [](Bill &b) { b.paymentMethod = "Split", b.splitCard = 50; },
         "Paid: Split ✅\nCard ₹50\n\n", "Cash ₹"},
        {"split on credit", [](Bill &b) { b.paymentMethod = "Split", b.splitCash = 10, b.splitCredit = 40; },
         "PART PAID — BALANCE ON CREDIT\n  Cash ₹10 · BALANCE ON CREDIT ₹40\n", "Paid:"},
        {"credit", [](Bill &b) { b.paymentMethod = "Credit", b.splitCash = 10; }, "ON CREDIT — UNPAID\n\n", "Cash ₹"},
        {"pending", [](Bill &b) { b.paymentMethod = "Pending"; }, "PAY AT COUNTER — UNPAID\n", "Paid:"},
        {"split of nothing", [](Bill &b) { b.paymentMethod = "Split"; }, "Paid: Split ✅\n\n\n", "Cash ₹"},
        {"dining without table", [](Bill &b) { b.tableNumber.reset(); }, "\n----------------\nPaneer", "Table"},
        {"delivery", [](Bill &b) { b.orderType = "Delivery"; }, "PM\n----------------", "Parcel"},
        {"seat 0", [](Bill &b) { b.seatNumber = 0; }, "Table 4\n", "Seat"},
        {"loyalty", [](Bill &b) { b.discountType = "loyalty", b.discountAmount = 25; }, "Reward: -₹25\n", "Discount"},
        {"flat", [](Bill &b) { b.discountType = "flat", b.discountAmount = 25; }, "Discount: -₹25\n", "Discount ("},
        {"tiny round-off", [](Bill &b) { b.roundOff = 0.004; }, "GST (5.0%): ₹16.52\nTOTAL", "Round Off"},
        {"no tax", [](Bill &b) { b.cgst = 0, b.sgst = 0; }, "Subtotal: ₹330.50\nRound", "GST"},
        {"zone without name", [](Bill &b) { b.zoneCharge = 7.5; }, "Zone Charge: ₹7.50\n", "Delivery Charge"},
        // Messages keep their numbers ungrouped, the minus before the symbol.
        {"large total", [](Bill &b) { b.total = 186071; }, "₹186071", "₹1,86,071"},
        {"negative subtotal", [](Bill &b) { b.subtotal = -640; }, "Subtotal: -₹640\n", "₹-640"},
    };
    // The split rows show that empty parts are skipped: cash 100 and card 50 share an indented
    // line, card alone starts at the margin, and a split without parts leaves an empty line.
    for (const auto &c : cases) {
        Bill bill = dinner();
        c.change(bill);
        const QString text = buildBillText(bill, spice());
        EXPECT_TRUE(text.contains(c.present)) << c.what << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(c.absent)) << c.what << "\n" << text.toStdString();
        // The signature must be the last thing in the message, with no line break after it.
        EXPECT_FALSE(text.endsWith(QLatin1Char('\n'))) << c.what;
    }
}

// The figures fit together: 3000 + 2000.5 + 400 gives the sales of 5400.5, and counted minus
// expected cash, 3487.5 - 3500, gives the variance of -12.5.
CashSession closedShift() {
    CashSession s;
    s.cashierName = QStringLiteral("Asha");
    s.shiftNumber = 2;
    s.counterId = QStringLiteral("3");
    s.openedAt = DateTime::local(2024, 3, 5, 9, 0);
    s.closedAt = DateTime::local(2024, 3, 5, 17, 30);
    s.totalSales = 5400.5;
    s.cashSales = 3000;
    s.cardSales = 2000.5;
    s.upiSales = 400;
    // The second amount rounds to zero, so the report prints a line for the first one only.
    s.customSales = {{QStringLiteral("Sodexo"), 120}, {QStringLiteral("Zeta"), 0.004}};
    s.tips = 50;
    s.vatCollected = 257.17;
    s.openingFloat = 500;
    s.expectedCash = 3500;
    s.countedCash = 3487.5;
    s.variance = -12.5;
    // Stays in the drawer, so the cash to bank is 3487.50 - 500 = 2987.50.
    s.closingFloat = 500;
    return s;
}

TEST(WhatsAppTextsTest, ShiftReportLineByLine) {
    ZReportData report;
    // Matched to the channel with the same key, where it becomes the "(3)" behind that channel's
    // amount.
    report.partnerCounts = {{QStringLiteral("talabat"), 3}};
    report.cancelledTotal = 240;
    report.expenseCount = 2;
    report.expenseTotal = 300;
    report.expenseCash = 100;
    report.purchaseCount = 1;
    report.purchaseTotal = 800;
    report.topItems = {{QStringLiteral("Biryani"), 12, 2400}, {QStringLiteral("Tea"), 30, 300}};
    // The keys are turned into display names, and the channel with 0 gets no line.
    const KeyedAmounts<double> channels{
        {QStringLiteral("dineIn"), 3000}, {QStringLiteral("talabat"), 1500}, {QStringLiteral("munchon"), 0}};
    // The number of voids comes from here but their value from the report's `cancelledTotal`;
    // together they form "Voids: 2 · AED 240". Credit sales of 0 print nothing.
    const ZReportExtras extras{.voidCount = 2, .ownDeliveryCod = 250, .creditSales = 0, .discounts = 75};
    // The 41 is the bill count shown after the sales. Spending has a section of its own and does
    // not change the drawer figures, which come from the session.
    EXPECT_EQ(buildZReportText(channels, 41, report, closedShift(), spice(QStringLiteral("AE")), extras),
              QStringLiteral("📊 Spice Hut\n"
                             "SHIFT CLOSE\n"
                             "Shift #2 · Asha\n"
                             "Counter #3\n"
                             "5 Mar, 9:00 AM → 5 Mar, 5:30 PM\n"
                             "----------------\n"
                             "SALES: AED 5400.50 (41 bills)\n"
                             "Cash: AED 3000\n"
                             "Card: AED 2000.50\n"
                             "UPI: AED 400\n"
                             "Own delivery COD: AED 250\n"
                             "Dine-In: AED 3000\n"
                             "Talabat: AED 1500 (3)\n"
                             "Sodexo: AED 120\n"
                             "Discounts: -AED 75\n"
                             "Tips: AED 50\n"
                             "VAT: AED 257.17\n"
                             "Voids: 2 · AED 240\n"
                             "----------------\n"
                             "DRAWER\n"
                             "Opening float: AED 500\n"
                             "Expected cash: AED 3500\n"
                             "Counted: AED 3487.50\n"
                             "SHORT by AED 12.50 ⚠️\n"
                             "Cash to bank: AED 2987.50 (float kept: AED 500)\n"
                             "----------------\n"
                             "SPENDING (info)\n"
                             "Expenses: 2 · AED 300 (cash AED 100)\n"
                             "Purchases: 1 · AED 800\n"
                             "----------------\n"
                             "TOP ITEMS\n"
                             "Biryani x12 — AED 2400\n"
                             "Tea x30 — AED 300\n"
                             "\n"
                             "- Spice Hut · Zerbano POS"));
}

TEST(WhatsAppTextsTest, ReportHeadingsBreakupAndLimits) {
    const KeyedAmounts<double> none;
    CashSession bare = closedShift();
    // Without a shift number the heading changes from SHIFT CLOSE to DAY CLOSE.
    bare.shiftNumber = 0;
    bare.cashierName.clear();
    // Counter "1" prints no counter line, unlike the "3" in closedShift(): the opening time
    // follows the heading directly.
    bare.counterId = QStringLiteral("1");
    // A session that is still open shows "now" as its end.
    bare.closedAt.reset();
    // Too small to show as money, so it counts as balanced rather than short.
    bare.variance = -0.004;
    const QString bareText = buildZReportText(none, 0, ZReportData{}, bare, spice(), ZReportExtras{});
    EXPECT_TRUE(bareText.startsWith(QStringLiteral("📊 Spice Hut\nDAY CLOSE\n5 Mar, 9:00 AM → now\n")))
        << bareText.toStdString();
    EXPECT_TRUE(bareText.contains(QStringLiteral("\nBalanced ✅\n")));
    // With a bill count of 0 the sales line ends after the amount, without a count in brackets.
    EXPECT_TRUE(bareText.contains(QStringLiteral("SALES: ₹5400.50\n")));
    // With no shift number to share a line with, the cashier gets a line of their own.
    bare.cashierName = QStringLiteral("Ravi");
    EXPECT_TRUE(
        buildZReportText(none, 0, {}, bare, spice(), {}).contains(QStringLiteral("DAY CLOSE\nCashier: Ravi\n")));

    // The two rows differ in variance and counter tag: +20 reads "over AED 20", -0.004 reads
    // "balanced", and the tag "2" puts "C2·" before the shift number.
    ZReportData day;
    day.shiftRows = {
        ZShiftRow{.shiftNumber = 1, .cashierName = QStringLiteral("Asha"), .totalSales = 3000, .variance = 20},
        ZShiftRow{.shiftNumber = 2,
                  .cashierName = QStringLiteral("Ravi"),
                  .totalSales = 2400.5,
                  .variance = -0.004,
                  .counterTag = QStringLiteral("2")}};
    // Seven items against a limit of five: Item 0 to Item 4 are listed and the rest are dropped.
    for (int i = 0; i < 7; ++i) day.topItems.push_back({QStringLiteral("Item %1").arg(i), 1, 10});
    // The last argument feeds the heading and is independent of the rows: 3 is printed although
    // there are only two. The calls below show "2 days" for 2 under the Indian settings and no
    // count at all for 1.
    const QString dayText = buildZReportText(none, 0, day, closedShift(), spice(QStringLiteral("AE")), {}, true, 3);
    EXPECT_TRUE(dayText.startsWith(QStringLiteral("📊 Spice Hut\nEND OF DAY · 3 shifts\nCounter #3\n")));
    EXPECT_TRUE(dayText.contains(QStringLiteral(
        "----------------\nSHIFT BREAKUP\n#1 Asha: AED 3000 · over AED 20\nC2·#2 Ravi: AED 2400.50 · balanced\n")));
    EXPECT_TRUE(dayText.contains(QStringLiteral("Item 4 x1")));
    EXPECT_FALSE(dayText.contains(QStringLiteral("Item 5")));
    EXPECT_TRUE(buildZReportText(none, 0, day, closedShift(), spice(), {}, true, 2)
                    .startsWith(QStringLiteral("📊 Spice Hut\nEND OF DAY · 2 days\n")));
    EXPECT_TRUE(buildZReportText(none, 0, day, closedShift(), spice(), {}, true, 1)
                    .startsWith(QStringLiteral("📊 Spice Hut\nEND OF DAY\n")));
    // A single row gives no breakup, even in an end-of-day report.
    day.shiftRows.pop_back();
    EXPECT_FALSE(
        buildZReportText(none, 0, day, closedShift(), spice(), {}, true, 1).contains(QStringLiteral("BREAKUP")));
    // Back to two rows, but now without the end-of-day flag. The breakup needs both the flag and
    // more than one row.
    day.shiftRows.push_back(day.shiftRows.front());
    EXPECT_FALSE(buildZReportText(none, 0, day, closedShift(), spice(), {}).contains(QStringLiteral("BREAKUP")));

    CashSession over = closedShift();
    over.variance = 12.5;
    // With no float kept back, the line for the cash to bank is left out.
    over.closingFloat = 0;
    const QString overText = buildZReportText(none, 0, {}, over, spice(), {});
    EXPECT_TRUE(overText.contains(QStringLiteral("\nOVER by ₹12.50 ⚠️\n")));
    EXPECT_FALSE(overText.contains(QStringLiteral("Cash to bank")));
}

}  // namespace
