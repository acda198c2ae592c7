/*
 * Checks tickets sent as one picture instead of printer text. The fixtures contain a character the
 * text form can't carry, such as é, ₹ or ë; the bytes are read back with readBandRuns and the
 * first run is compared with a golden picture. A payment QR follows as a run of its own, so the
 * number of runs tells whether it was printed.
 */
#include "band_reader.h"
#include "golden_picture.h"
#include "core/printer/esc_pos_generator.h"
#include "support/test_support.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

namespace {

const QString kArabicChai = QString::fromUtf8("\u0634\u0627\u064a \u0628\u0627\u0644\u0647\u064a\u0644");

// The é in the name is what forces the drawn form; the UPI id gives a paid bill its payment QR.
RestaurantSettings arabicRestaurant(int paper) {
    RestaurantSettings s = spiceRoute(paper);
    s.restaurantName = QString::fromUtf8("Caf\u00e9 Al Noor");
    s.restaurantNameAr = QString::fromUtf8("\u0645\u0642\u0647\u0649 \u0627\u0644\u0646\u0648\u0631");
    s.upiId = "noor@upi";
    return s;
}

Bill arabicBill() {
    Bill b = tableBill();
    b.items[1].nameAr = kArabicChai;
    b.items[0].name = QString::fromUtf8("Paneer Tikka \u20b9 Special");
    return b;
}

TEST(DrawnBill, PictureBandsThenPaymentQr) {
    const QByteArray bytes = testing_support::runTask(bill_ticket::generate(arabicBill(), arabicRestaurant(80), {}));
    EXPECT_TRUE(bytes.startsWith(hex("1b40 1b6131 1c2e 1b3310")));  // no code table in the drawn form
    EXPECT_TRUE(bytes.endsWith(hex("1b6403 0a0a0a0a0a 1d5630")));
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].width, 576);
    // A band of 576 columns is 5 header bytes, 1728 data bytes and a newline, 1734 in all. The
    // other 5 bytes are the 3-byte opener and the 2-byte ESC 2, so nothing may sit between bands.
    EXPECT_EQ(runs[0].end - runs[0].start, 5 + qsizetype(runs[0].bands) * 1734);
    EXPECT_GT(runs[0].bands, 20);
    // é is encoded as its two UTF-8 bytes, C3 A9.
    EXPECT_EQ(zbarDecode(runs[1].image), "upi://pay?pa=noor@upi&pn=Caf%C3%A9%20Al%20Noor&am=630.00&cu=INR&tn=ZRB0042");
    expectGolden(runs[0].image, "bill_80mm");
}

TEST(DrawnBill, NarrowPaperAndPreBill) {
    BillPrintOptions options;
    options.preBill = true;
    const QByteArray bytes =
        testing_support::runTask(bill_ticket::generate(arabicBill(), arabicRestaurant(58), options));
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 1);  // no QR on a pre-bill
    EXPECT_EQ(runs[0].width, 384);
    expectGolden(runs[0].image, "prebill_58mm");
}

TEST(DrawnBill, ParcelSetsAreGroupedWithABrace) {
    Bill bill = arabicBill();
    bill.items[0].parcelQty = 3;
    BillItem lassi;
    lassi.name = "Lassi";
    lassi.price = 60;
    lassi.quantity = 1;
    bill.items.push_back(lassi);
    bill.paymentMethod = "Split";
    bill.splitCash = 100;
    bill.splitCard = 50;
    const QByteArray bytes = testing_support::runTask(bill_ticket::generate(bill, arabicRestaurant(80), {}));
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_GE(runs.size(), 1);
    expectGolden(runs[0].image, "bill_parcel_sets_80mm");
}

// An order with an accented waiter name, to force the drawn form, and a fixed creation time, so
// the input is the same on each run.
WaiterOrder drawnOrder() {
    WaiterOrder o = orderA12();
    o.waiterName = QString::fromUtf8("Zo\u00eb");
    o.waiterId = "w1";
    o.createdAt = DateTime::local(2026, 3, 5, 19, 5);
    WaiterOrderItem chai;
    chai.name = "Masala Chai";
    chai.quantity = 2;
    chai.variationName = "Large";
    chai.nameAr = kArabicChai;
    AddOn ginger;
    ginger.name = "Ginger";
    chai.addOns = {ginger};
    chai.comboComponents = {"Biscuit"};
    chai.note = "less sugar";
    WaiterOrderItem wrap;
    // 76 characters, well beyond the 48 text columns of wide paper, to exercise wrapping.
    wrap.name = "Chicken Shawarma Wrap With Extra Garlic Sauce And Pickles On The Side Please";
    wrap.quantity = 1;
    o.items = {chai, wrap};
    return o;
}

TEST(DrawnKitchenTicket, WholeOrderAsOnePicture) {
    for (int paper : {80, 58}) {
        const QByteArray bytes =
            testing_support::runTask(EscPosGenerator::generateKot(drawnOrder(), spiceRoute(paper), QString("Terrace")));
        EXPECT_TRUE(bytes.startsWith(hex("1b40 1b6131 1c2e 1b3310")));
        const QList<BandRun> runs = readBandRuns(bytes);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].width, paper == 58 ? 384 : 576);
        // Accounts for each byte: 7 for initialise, centring and 1c2e, 3 for the opener, the
        // bands, 2 for ESC 2, 3 for the feed, and 8 for five newlines and the cut.
        EXPECT_EQ(bytes.size(), 7 + 3 + qsizetype(runs[0].bands) * (6 + 3 * runs[0].width) + 2 + 3 + 8);
        expectGolden(runs[0].image, QStringLiteral("kot_%1mm").arg(paper));
    }
}

TEST(DrawnKitchenTicket, StationSlipPartOfTwo) {
    WaiterOrder order = drawnOrder();
    // Giving one of the two items a station splits the order into two slips; the first is compared
    // with its picture.
    order.items[0].station = "bar";
    order.orderType = "Parcel";
    order.tableNumber = 0;
    const QList<StationSlip> slips =
        testing_support::runTask(EscPosGenerator::generateStationKots(order, spiceRoute(80), std::nullopt));
    ASSERT_EQ(slips.size(), 2);
    const QList<BandRun> runs = readBandRuns(slips[0].bytes);
    ASSERT_EQ(runs.size(), 1);
    expectGolden(runs[0].image, "kot_station_slip_80mm");
}

}  // namespace
