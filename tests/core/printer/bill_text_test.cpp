/*
 * Checks the bytes that bill_ticket::generate produces for a bill, and the drawer pulse that
 * EscPosGenerator::billForPrint may put in front of them. Tests start from the tableBill and
 * spiceRoute fixtures, change a few fields, run the task to its result and look for whole lines,
 * raw style commands or band runs. Several tests change one bill and print it again, so later
 * expectations also depend on the earlier changes.
 */
#include "band_reader.h"
#include "core/printer/bill_ticket.h"
#include "core/printer/rtl_strip.h"
#include "support/test_support.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Runs the task to its end and returns plain bytes, so a test can compare or search them directly.
QByteArray generate(const Bill &bill, const RestaurantSettings &settings, BillPrintOptions options = {}) {
    return testing_support::runTask(bill_ticket::generate(bill, settings, options));
}

// Compares the whole stream, so one shifted space or one extra style command fails it. The first
// argument of line() holds the style commands expected before the text; it is empty where the
// style stays as it was, because only changes are sent.
TEST(BillText, WholeTicketOnNarrowPaper) {
    const QString dashes(32, QLatin1Char('-'));
    QByteArray expected = hex("1b40 1b7400");
    expected += line("1b6131 1b4501 1d2110", "Spice Route");
    expected += line("1b4500 1d2100", "12 MG Road, Pune");
    expected += line("", "Mobile: 9876543210");
    expected += line("", "GSTIN: 27ABCDE1234F1Z5");
    expected += line("1b6130", dashes);
    expected += line("", "Date:        05-03-2025 19:45:10");
    expected += line("", "Invoice:                 ZRB0042");
    expected += line("", "Staff:                      Ravi");
    expected += line("", "Order Type:                TABLE");
    expected += line("", "Table:               T-05 / S-02");
    expected += line("", dashes);
    // On 32 columns the quantity ends at column 16, the rate at 23 and the amount at 32; the item
    // rows below must end at the same places.
    expected += line("1b4501", "ITEM         QTY   RATE   AMOUNT");
    expected += line("1b4500", "Paneer Tikka   2 280.00   560.00");
    expected += line("", "  + Extra Cheese 30.00");
    expected += line("", "Masala Chai    1  40.00    40.00");
    expected += line("", "  - Large");
    expected += line("", dashes);
    // 560.00 + 40.00 = 600.00: the add-on's 30.00 is shown under its item but not added again.
    // With 15.00 of each tax the grand total is 630.00.
    expected += line("", "Item Total             Rs.600.00");
    expected += line("", "CGST (2.5%)             Rs.15.00");
    expected += line("", "SGST (2.5%)             Rs.15.00");
    expected += line("", dashes);
    // 1d2101 doubles the height only, so the row still has all 32 columns to fill. The restaurant
    // name uses 1d2110, double width, where each character takes two columns.
    expected += line("1b4501 1d2101", "GRAND TOTAL            Rs.630.00");
    expected += line("1b4500 1d2100", dashes);
    expected += line("", "Total (excl GST)       Rs.600.00");
    expected += line("1b6131 1b4501 1d4201", " PAID BY CASH ");
    expected += line("1b6130 1b4500 1d4200", "Cash                   Rs.630.00");
    expected += line("", dashes);
    expected += line("1b6131", "Thank you! Visit Again");
    expected += line("", "www.zerbano.com");
    expected += line("1b6130", dashes);
    expected += line("1b6131", "Powered by Zerbano POS");
    // Three lines of feed, then five newlines and the cut command.
    expected += hex("1b6403 0a0a0a0a0a 1d5630");
    EXPECT_EQ(generate(tableBill(), spiceRoute(58)), expected);
}

// Covers both ways out when a row is too wide. On narrow paper the name gets a line of its own and
// the figures follow beneath, 2 x 1250.00 = 2500.00. On wide paper the figures fit, so the name is
// shortened instead.
TEST(BillText, ItemRowsThatDoNotFitTheColumns) {
    Bill bill = tableBill();
    bill.items.resize(1);
    bill.items[0].name = "Biryani";
    bill.items[0].addOns.clear();
    bill.items[0].price = 1250;
    bill.items[0].quantity = 2;
    const QByteArray narrow = generate(bill, spiceRoute(58));
    EXPECT_TRUE(hasLine(narrow, "Biryani"));
    EXPECT_TRUE(hasLine(narrow, "  2 x 1250.00            2500.00"));

    bill.items[0].name = "Hyderabadi Dum Biryani Special";  // 30 characters
    bill.items[0].price = 250;
    const QByteArray wide = generate(bill, spiceRoute(80));
    // The name column is 22 wide: 20 characters of the name plus two dots. Quantity, rate and
    // amount fill the other 26 of the 48 columns.
    EXPECT_TRUE(hasLine(wide, "Hyderabadi Dum Birya..   2    250.00      500.00"));
}

TEST(BillText, LabelsCutToTheRoomLeftByTheirValue) {
    Bill bill = tableBill();
    bill.zoneName = "Rooftop Garden Terrace Lounge";
    bill.zoneCharge = 50;
    bill.discountAmount = 60;
    bill.discountType = "percent";
    bill.discountValue = 10;
    const QByteArray bytes = generate(bill, spiceRoute(58));
    // Rs.50.00 takes 8 columns and the gap 1, which leaves 23 of 32 for the label: 21 characters
    // and two dots.
    EXPECT_TRUE(hasLine(bytes, "Rooftop Garden Terrac.. Rs.50.00"));
    EXPECT_TRUE(hasLine(bytes, "Discount (10%)         -Rs.60.00"));
    // A loyalty discount is labelled Reward and shows no percentage, although discountValue is
    // still 10.
    bill.discountType = "loyalty";
    EXPECT_TRUE(hasLine(generate(bill, spiceRoute(58)), "Reward                 -Rs.60.00"));
}

// With country AE the amounts are in AED, the gstin field prints as TRN and the tax is called VAT.
// The rate is worked out from the figures: 30 of tax on 600 is 5.0%. An inclusive bill states the
// tax as a note, an exclusive one as a row of its own.
TEST(BillText, VatInclusiveEmiratesBill) {
    RestaurantSettings settings = spiceRoute(80);
    settings.country = "AE";
    settings.gstin = "100200300400500";
    Bill bill = tableBill();
    bill.vatInclusive = true;
    bill.cgst = 30;
    bill.sgst = 0;
    bill.paymentMethod = "Card";
    bill.cardBrand = "VISA";
    const QByteArray bytes = generate(bill, settings);
    EXPECT_TRUE(hasLine(bytes, "TAX INVOICE"));
    EXPECT_TRUE(hasLine(bytes, "TRN: 100200300400500"));
    // The 1c2e prefix pins the match to the start of a line's text. Without it the search would
    // also hit the "Includes VAT (5.0%)" line, which must be there.
    EXPECT_FALSE(bytes.contains("\x1c\x2eVAT (5.0%)"));
    EXPECT_TRUE(hasLine(bytes, "Includes VAT (5.0%)                    AED 30.00"));
    EXPECT_TRUE(hasLine(bytes, "Total (excl VAT)                      AED 600.00"));
    EXPECT_TRUE(hasLine(bytes, " PAID BY CARD (VISA) "));
    EXPECT_TRUE(hasLine(bytes, "Card (VISA)                           AED 630.00"));
    // the Arabic title strip follows the English one, centred
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 1);
    // A style change ends with 1c2e, so finding it right before the opener shows that nothing was
    // printed between the style and the strip.
    EXPECT_EQ(bytes.mid(runs[0].start - 2, 2), hex("1c2e"));
    EXPECT_LT(bytes.indexOf("TAX INVOICE"), runs[0].start);

    bill.vatInclusive = false;
    EXPECT_TRUE(hasLine(generate(bill, settings), "VAT (5.0%)                             AED 30.00"));
}

// The three parts add up to the bill: 300 + 130 + 200 = 630. Any credit part turns the banner from
// paid to part paid, and the customer's phone is printed as the account to charge.
TEST(BillText, SplitWithCreditPart) {
    Bill bill = tableBill();
    bill.paymentMethod = "Split";
    bill.splitCash = 300;
    bill.splitCard = 130;
    bill.splitCredit = 200;
    bill.customerPhone = "9000011111";
    const QByteArray bytes = generate(bill, spiceRoute(58));
    EXPECT_TRUE(hasLine(bytes, " PART PAID - ON CREDIT "));
    EXPECT_TRUE(hasLine(bytes, "Cash                   Rs.300.00"));
    EXPECT_TRUE(hasLine(bytes, "Card                   Rs.130.00"));
    // Matches from the bold command to the newline, so the style of the balance line is checked
    // along with its text.
    EXPECT_TRUE(bytes.contains(hex("1b4501 1c2e") + "BALANCE ON CREDIT      Rs.200.00\n"));
    EXPECT_TRUE(hasLine(bytes, "Account: 9000011111"));
}

TEST(BillText, PendingAndCreditBanners) {
    Bill bill = tableBill();
    bill.paymentMethod = "Pending";
    QByteArray bytes = generate(bill, spiceRoute(58));
    EXPECT_TRUE(hasLine(bytes, " PAY AT COUNTER - UNPAID "));
    // A payment row pads its label with spaces up to the amount, so the trailing space makes this
    // catch such a row for the unpaid method.
    EXPECT_FALSE(bytes.contains("Pending "));
    bill.paymentMethod = "Credit";
    bill.customerPhone = "9000011111";
    bytes = generate(bill, spiceRoute(58));
    EXPECT_TRUE(hasLine(bytes, " ON CREDIT - UNPAID "));
    EXPECT_TRUE(hasLine(bytes, "Account: 9000011111"));
}

// isPickup overrides the Delivery order type in both the order line and the customer heading. The
// address is filled in on purpose, so that its absence can only come from the pickup flag.
TEST(BillText, PickupDeliveryHasNoAddress) {
    Bill bill = tableBill();
    bill.orderType = "Delivery";
    bill.tableNumber.reset();
    bill.isPickup = true;
    bill.customerName = "Asha";
    bill.customerPhone = "9000011111";
    bill.deliveryAddress = "Flat 4, Lake View";
    const QByteArray bytes = generate(bill, spiceRoute(58));
    EXPECT_TRUE(hasLine(bytes, "Order Type:               PICKUP"));
    EXPECT_FALSE(bytes.contains("Table:"));
    EXPECT_TRUE(hasLine(bytes, "PICKUP CUSTOMER"));
    EXPECT_TRUE(hasLine(bytes, "Name    : Asha"));
    EXPECT_TRUE(hasLine(bytes, "Mobile  : 9000011111"));
    EXPECT_FALSE(bytes.contains("Address"));
    bill.isPickup = false;
    bill.deliveryAddress = "Flat 4, Lake View Apartments, Koregaon Park Lane 7";
    const QByteArray delivered = generate(bill, spiceRoute(58));
    EXPECT_TRUE(hasLine(delivered, "DELIVER TO"));
    // The label takes 10 columns and leaves 22 for the address. "Flat 4, Lake View" is 17, and
    // "Apartments," would make it 29, so it moves to the next line, indented by 10 to stay under
    // the first.
    EXPECT_TRUE(hasLine(delivered, "Address : Flat 4, Lake View"));
    EXPECT_TRUE(hasLine(delivered, "          Apartments, Koregaon"));
}

// Settings with a UPI id and a stamp scheme, the basis for the payment and loyalty blocks; the
// tests using it differ in the options and bill fields that let those blocks through.
RestaurantSettings withUpiAndLoyalty() {
    RestaurantSettings s = spiceRoute(80);
    s.upiId = "spice@upi";
    s.loyaltyScheme = "stamps";
    s.loyaltyStampsNeeded = 5;
    s.loyaltyEarnItemIds = {"m1"};
    s.loyaltyRewardValue = 100;
    return s;
}

// A country of AE brings a TAX INVOICE title to an ordinary bill, so this shows that preBill
// removes it. No band run may remain either, which rules out QR codes as well as the Arabic title
// strip.
TEST(BillText, PreBillHasNoNumberTitleOrQr) {
    RestaurantSettings settings = withUpiAndLoyalty();
    settings.country = "AE";
    Bill bill = tableBill();
    bill.billNumber = "  ";
    BillPrintOptions options;
    options.preBill = true;
    options.loyaltyJoinLink = "https://order.example/o/r/j/bill-1";
    const QByteArray bytes = generate(bill, settings, options);
    // A bill number of spaces only counts as missing, and PRE-BILL stands in for it: 9 + 31 + 8 =
    // 48 columns.
    EXPECT_TRUE(hasLine(bytes, "Pre-Bill:" + QString(31, QLatin1Char(' ')) + "PRE-BILL"));
    EXPECT_TRUE(bytes.contains(hex("1b6131 1b4501 1d2111 1c2e") + "PRE BILL\n"));
    EXPECT_TRUE(hasLine(bytes, "(Not a tax invoice)"));
    EXPECT_FALSE(bytes.contains("TAX INVOICE"));
    EXPECT_TRUE(readBandRuns(bytes).isEmpty());
}

TEST(BillText, ReprintKeepsThePaymentQrOnly) {
    Bill bill = tableBill();
    BillPrintOptions options;
    options.reprint = true;
    const QByteArray bytes = generate(bill, withUpiAndLoyalty(), options);
    // Double width only, against 1d2111, double width and height, for the PRE BILL heading.
    EXPECT_TRUE(bytes.contains(hex("1b6131 1b4501 1d2110 1c2e") + "*** REPRINT ***\n"));
    EXPECT_TRUE(hasLine(bytes, "(Duplicate of an issued bill)"));
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 1);
    // The name is percent-encoded, the amount keeps two decimals and the bill number travels as
    // the note; decoding the printed dots proves the code can be scanned.
    EXPECT_EQ(zbarDecode(runs[0].image), "upi://pay?pa=spice@upi&pn=Spice%20Route&am=630.00&cu=INR&tn=ZRB0042");
    // The payment block is the last thing on the ticket: its caption runs straight into the feed
    // and cut.
    EXPECT_TRUE(bytes.endsWith(line("", "Pay via any UPI app") + hex("1b6403 0a0a0a0a0a 1d5630")));
}

// The payment code comes first and the join code second, both below the "Powered by" line. The
// tests read them by position, so swapping the blocks breaks this.
TEST(BillText, PaidBillEndsWithBothQrBlocks) {
    BillPrintOptions options;
    options.loyaltyJoinLink = "https://order.example/o/r/j/bill-1";
    options.loyaltyLines = {"STAMPS 3/5", "2 more visits for a free Lassi"};
    const QByteArray bytes = generate(tableBill(), withUpiAndLoyalty(), options);
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(zbarDecode(runs[0].image).startsWith("upi://pay?pa=spice@upi"));
    EXPECT_EQ(zbarDecode(runs[1].image), "https://order.example/o/r/j/bill-1");
    EXPECT_TRUE(bytes.contains(hex("1b6131 1b4501 1c2e") + "STAMPS 3/5\n"));
    EXPECT_LT(bytes.indexOf("Powered by Zerbano POS"), runs[0].start);

    // A bill that already has a loyalty phone prints one run instead of two, although the options
    // still carry the join link.
    Bill member = tableBill();
    member.loyaltyPhone = "9000011111";
    EXPECT_EQ(readBandRuns(generate(member, withUpiAndLoyalty(), options)).size(), 1);
}

// A character such as é, ₹ or ë in the restaurant name, an add-on name or the third argument rules
// out the text form. An Arabic item name does not: the bill stays text and the name goes in as a
// small picture strip.
TEST(BillText, FormChoiceLooksAtTheRawTexts) {
    const RestaurantSettings settings = spiceRoute(80);
    EXPECT_TRUE(bill_ticket::printsNative(tableBill(), settings, std::nullopt, std::nullopt));
    RestaurantSettings accented = settings;
    accented.restaurantName = QString::fromUtf8("Caf\u00e9 Spice");
    EXPECT_FALSE(bill_ticket::printsNative(tableBill(), accented, std::nullopt, std::nullopt));
    Bill rupee = tableBill();
    rupee.items[0].addOns[0].name = QString::fromUtf8("\u20b9 Special");
    EXPECT_FALSE(bill_ticket::printsNative(rupee, settings, std::nullopt, std::nullopt));
    EXPECT_FALSE(bill_ticket::printsNative(tableBill(), settings, QString::fromUtf8("Zo\u00eb"), QString("7")));

    Bill arabic = tableBill();
    arabic.items[1].nameAr = QString::fromUtf8(" \u0634\u0627\u064a ");
    EXPECT_TRUE(bill_ticket::printsNative(arabic, settings, std::nullopt, std::nullopt));
    const QByteArray bytes = generate(arabic, settings);
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 1);  // the Arabic name strip, right-aligned under its row
    // 1b6132 is right alignment; 1c2e closes the style change before the strip opens.
    EXPECT_EQ(bytes.mid(runs[0].start - 5, 5), hex("1b6132 1c2e"));
    EXPECT_LT(bytes.indexOf("Masala Chai"), runs[0].start);
    // The strip sits between the item's row and its variation line, so it reads as part of that
    // item.
    EXPECT_GT(bytes.indexOf("  - Large"), runs[0].start);
    EXPECT_LE(runs[0].width, 576 - 8);
}

// Spaces around the customer's name must be trimmed before it is right-aligned, or the row would
// not end at column 32. The token gains a leading #.
TEST(BillText, ParcelTokenAndCustomer) {
    BillPrintOptions options;
    options.parcelToken = "17";
    options.parcelCustomerName = "  Meera  ";
    Bill bill = tableBill();
    bill.orderType = "Parcel";
    bill.tableNumber.reset();
    const QByteArray bytes = generate(bill, spiceRoute(58), options);
    EXPECT_TRUE(bytes.contains(hex("1b4501 1c2e") + "Customer:                  Meera\n"));
    EXPECT_TRUE(hasLine(bytes, "Token:                       #17"));
    EXPECT_TRUE(hasLine(bytes, "Order Type:               PARCEL"));
}

// The 100 W's and 500 v's have no space to break at, so wrapping has to split inside a word as
// well as between words.
TEST(BillText, AbsurdlyLongTextsWrapWithinTheLine) {
    RestaurantSettings settings = spiceRoute(58);
    settings.billFooter = QString("Thanks ").repeated(200) + QString(100, QLatin1Char('W'));
    Bill bill = tableBill();
    bill.items[1].variationName = QString(500, QLatin1Char('v'));
    bill.staffName = QString("Ravi Kumar ").repeated(20);
    const QByteArray bytes = generate(bill, settings);
    for (const QByteArray &l : bytes.split('\n')) {
        // Text starts after the last 1c2e on the line. Lines with ESC * are left out because their
        // column bytes are dots, not characters.
        const qsizetype text = l.lastIndexOf("\x1c\x2e");
        if (text >= 0 && !l.contains("\x1b\x2a")) {
            EXPECT_LE(l.size() - text - 2, 32) << l.toStdString();
        }
    }
    // The staff name is too long to share a line with its label, so the label stands alone.
    EXPECT_TRUE(hasLine(bytes, "Staff:"));
}

}  // namespace

#include "core/printer/esc_pos_generator.h"

namespace {

// The pulse goes ahead of even the initialise command. It is sent when cash is taken on a first
// print: not for a reprint, a pre-bill, a card bill or a split whose cash part is unset. A split
// of 100 cash and 530 card does open the drawer.
TEST(BillForPrint, DrawerOpensFirstOnlyForCashTaken) {
    auto print = [](const Bill &bill, bool preBill, bool reprint) {
        BillPrintOptions options;
        options.preBill = preBill;
        options.reprint = reprint;
        return testing_support::runTask(EscPosGenerator::billForPrint(bill, spiceRoute(58), options));
    };
    const QByteArray pulse = hex("1b700019fa");
    EXPECT_TRUE(print(tableBill(), false, false).startsWith(pulse + hex("1b40 1b7400")));
    // Starting with 1b40 is enough to rule out a pulse, since the pulse would come before it.
    EXPECT_TRUE(print(tableBill(), false, true).startsWith(hex("1b40")));
    EXPECT_TRUE(print(tableBill(), true, false).startsWith(hex("1b40")));
    Bill split = tableBill();
    split.paymentMethod = "Split";
    split.splitCard = 630;
    EXPECT_FALSE(print(split, false, false).startsWith(pulse));
    split.splitCash = 100;
    split.splitCard = 530;
    EXPECT_TRUE(print(split, false, false).startsWith(pulse));
    Bill card = tableBill();
    card.paymentMethod = "Card";
    EXPECT_FALSE(print(card, false, false).startsWith(pulse));
}

}  // namespace
