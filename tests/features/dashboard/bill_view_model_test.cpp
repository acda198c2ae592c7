/*
 * Checks the texts and flags that a bill view is built from, without any widget. Each test takes
 * one complete dining bill, changes the fields it cares about, passes it through billViewOf with a
 * region and a money formatter, and compares the resulting strings. The region decides how tax is
 * shown, while the totals are taken as stored, so changing a discount or charge does not alter the
 * grand total in the expected rows.
 */
#include "features/dashboard/bill_view_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::dashboard;

namespace {

// Amounts as plain two-decimal texts, so the rows read easily.
QString money(double amount) {
    return fmt::fixed(amount, 2);
}

// The figures are consistent by themselves: 200 + 5 + 5 = 210. Tests that add charges do not
// adjust the total, and the rows still show 210.
Bill diningBill() {
    Bill b;
    b.id = "bill-1";
    b.billNumber = "W-0042";
    b.orderType = "Dining";
    b.tableNumber = 4;
    b.seatNumber = 2;
    // The spaces are deliberate: the order line must show the id trimmed.
    b.orderId = QStringLiteral("  WO-77 ");
    b.dateTime = DateTime::local(2026, 3, 14, 13, 5);
    b.subtotal = 200;
    b.cgst = 5;
    b.sgst = 5;
    b.total = 210;
    b.paymentMethod = "Cash";
    return b;
}

// Label and amount are joined into one text so that a failed comparison prints the differing row
// in full.
QStringList labelsOf(const std::vector<AmountRow> &rows) {
    QStringList labels;
    for (const AmountRow &r : rows) labels << r.label + "=" + r.amount;
    return labels;
}

}  // namespace

TEST(BillViewModel, HeaderChipSubHeaderAndAccent) {
    // The zone is fixed for the duration of the test because the date line depends on local time.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    const BillView v = billViewOf(diningBill(), RegionConfig::india(), money);
    EXPECT_EQ(v.accent, BillAccent::dining);
    EXPECT_EQ(v.chip, QStringLiteral("Dining · T4 · S2"));
    EXPECT_EQ(v.orderLine, QStringLiteral("Order: WO-77"));
    // The hour is shown in two digits on a twelve-hour clock, so 13:05 reads 01:05 PM.
    EXPECT_EQ(v.dateLine, QStringLiteral("14 Mar 2026 · 01:05 PM"));
    EXPECT_FALSE(v.voidedBanner);
    EXPECT_TRUE(v.canReprint);

    Bill parcel = diningBill();
    parcel.orderType = "Parcel";
    // Table 0 means no table, so with the seat unset too the chip shrinks to the order type. An
    // order id of spaces counts as none.
    parcel.tableNumber = 0;
    parcel.seatNumber.reset();
    parcel.orderId = QStringLiteral("   ");
    const BillView p = billViewOf(parcel, RegionConfig::india(), money);
    EXPECT_EQ(p.chip, QStringLiteral("Parcel"));
    EXPECT_EQ(p.accent, BillAccent::parcel);
    EXPECT_TRUE(p.orderLine.isEmpty());
    EXPECT_EQ(billAccentOf("Delivery"), BillAccent::delivery);
    // An unknown order type falls back to the parcel accent instead of failing.
    EXPECT_EQ(billAccentOf("Anything"), BillAccent::parcel);
}

TEST(BillViewModel, LineRowMultipliesParcelSetsAndAddOns) {
    Bill b = diningBill();
    BillItem item;
    item.name = "Biryani";
    item.variationName = QStringLiteral("Full");
    item.price = 10;
    // Quantity and parcel sets multiply to 2 × 3 = 6. The unit price includes the add-ons, 10 + 5
    // = 15, so the line comes to 6 × 15 = 90.
    item.quantity = 2;
    item.parcelQty = 3;
    // Onion has no price, so it is listed without a figure and adds nothing to the unit price.
    item.addOns = {AddOn{.name = "Raita", .price = 5}, AddOn{.name = "Onion"}};
    item.comboComponents = {"Coke", "Salad"};
    b.items = {item};
    const BillLineView line = billViewOf(b, RegionConfig::india(), money).lines.at(0);
    EXPECT_EQ(line.quantity, QStringLiteral("6×"));
    EXPECT_EQ(line.name, QStringLiteral("Biryani - Full"));
    EXPECT_EQ(line.addOns, QStringLiteral("+ Raita 5.00   + Onion"));
    EXPECT_EQ(line.combo, QStringLiteral("- Coke   - Salad"));
    EXPECT_EQ(line.unit, QStringLiteral("@ 15.00"));
    EXPECT_EQ(line.total, QStringLiteral("90.00"));
}

TEST(BillViewModel, AmountRowsByRegionAndThresholds) {
    struct Case {
        const char *name;
        std::function<void(Bill &)> change;
        // The loop dereferences this pointer unchecked, so each case must name a region.
        const RegionConfig *region;
        QStringList rows;
    } cases[] = {
        {"India splits the tax",
         [](Bill &) {},
         &RegionConfig::india(),
         {"Subtotal=200.00", "CGST=5.00", "SGST=5.00", "GRAND TOTAL=210.00"}},
        {"the UAE shows one VAT row",
         [](Bill &) {},
         &RegionConfig::uae(),
         {"Subtotal=200.00", "VAT=10.00", "GRAND TOTAL=210.00"}},
        {"percent discount",
         [](Bill &b) {
             // The row shows the stored amount of 20 with a minus sign; the value of 10 appears
             // only in the label.
             b.discountAmount = 20;
             b.discountType = QStringLiteral("percent");
             b.discountValue = 10;
         },
         &RegionConfig::uae(),
         {"Subtotal=200.00", "Discount (10%)=-20.00", "VAT=10.00", "GRAND TOTAL=210.00"}},
        {"loyalty reward and charges, round-off of 0.005",
         [](Bill &b) {
             b.discountAmount = 15;
             // The loyalty type changes the label from Discount to Reward and shows no percentage.
             b.discountType = QStringLiteral("loyalty");
             b.zoneCharge = 12;
             b.zoneName = QStringLiteral("Terrace");
             b.deliveryCharge = 30;
             // The smallest round-off that gets a row: it prints as 0.01 with two decimals,
             // whereas the 0.004 of the next case would print as 0.00 and is dropped.
             b.roundOff = 0.005;
         },
         &RegionConfig::uae(),
         {"Subtotal=200.00", "Reward=-15.00", "VAT=10.00", "Terrace Charge=12.00", "Delivery Charge=30.00",
          "Round Off=0.01", "GRAND TOTAL=210.00"}},
        {"no discount of 0, zone without a name, round-off of 0.004",
         [](Bill &b) {
             // A discount type without an amount gives no row.
             b.discountType = QStringLiteral("percent");
             b.zoneCharge = 8;
             b.roundOff = 0.004;
         },
         &RegionConfig::uae(),
         {"Subtotal=200.00", "VAT=10.00", "Zone Charge=8.00", "GRAND TOTAL=210.00"}},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh bill, so changes do not leak into the next one.
        Bill b = diningBill();
        c.change(b);
        const BillView v = billViewOf(b, *c.region, money);
        EXPECT_EQ(labelsOf(v.amounts), c.rows) << c.name;
        // The grand total closes the list in each case, and the last row is the one set in large
        // type.
        EXPECT_TRUE(v.amounts.back().big) << c.name;
    }
}

TEST(BillViewModel, PaymentRowsAndBadge) {
    struct Case {
        const char *name;
        std::function<void(Bill &)> change;
        QStringList rows;
        QString badge;
        BadgeTone tone;
    } cases[] = {
        {"cash", [](Bill &) {}, {}, "PAID BY CASH", BadgeTone::paid},
        {"split with credit",
         [](Bill &b) {
             // Any credit part turns the badge to credit, even though 100 was paid in cash. The
             // parts add up to 150 and not 210, and each is shown as stored.
             b.paymentMethod = "Split";
             b.splitCash = 100;
             b.splitCredit = 50;
         },
         {"Paid — cash=100.00", "On credit (unpaid)=50.00"},
         "PART PAID · BALANCE ON CREDIT",
         BadgeTone::credit},
        {"split without credit",
         [](Bill &b) {
             // Parts left at zero get no row, and without a credit part the split counts as paid:
             // 100 + 110 = 210.
             b.paymentMethod = "Split";
             b.splitCash = 100;
             b.splitCard = 110;
         },
         {"Paid — cash=100.00", "Paid — card=110.00"},
         "PAID BY SPLIT",
         BadgeTone::paid},
        {"credit",
         [](Bill &b) { b.paymentMethod = "Credit"; },
         {"On credit (unpaid)=210.00"},
         "ON CREDIT · UNPAID",
         BadgeTone::credit},
        {"pending", [](Bill &b) { b.paymentMethod = "Pending"; }, {}, "PAY AT COUNTER · UNPAID", BadgeTone::unpaid},
        {"card with a brand reads the stored method",
         [](Bill &b) {
             // The brand does not appear in the badge, which uses the payment method in capitals.
             b.paymentMethod = "Card";
             b.cardBrand = QStringLiteral("Visa");
         },
         {},
         "PAID BY CARD",
         BadgeTone::paid},
        {"partner settlement",
         [](Bill &b) { b.paymentMethod = "TalabatSettlement"; },
         {},
         "PAID BY TALABATSETTLEMENT",
         BadgeTone::paid},
    };
    // The fully paid and the pending cases expect no payment rows; only split and credit bills
    // list how the amount is divided.
    for (const Case &c : cases) {
        Bill b = diningBill();
        c.change(b);
        const BillView v = billViewOf(b, RegionConfig::india(), money);
        EXPECT_EQ(labelsOf(v.paymentRows), c.rows) << c.name;
        EXPECT_EQ(v.badge, c.badge) << c.name;
        EXPECT_EQ(v.badgeTone, c.tone) << c.name;
    }
}

TEST(BillViewModel, DeliveryDataBuyerAndVoided) {
    Bill b = diningBill();
    b.orderType = "Delivery";
    b.deliveryOtp = QStringLiteral("4821");
    b.deliveryAddress = QStringLiteral("12 MG Road");
    // A phone of spaces is treated as missing, so its line stays empty.
    b.customerPhone = QStringLiteral("   ");
    // The buyer has a tax number but no name, which leaves the name's place empty: two spaces
    // stand before the dot.
    b.buyerTrn = QStringLiteral("100123456700003");
    b.isCancelled = true;
    b.cancelReason = QStringLiteral("Customer left");
    const BillView v = billViewOf(b, RegionConfig::uae(), money);
    EXPECT_EQ(v.otp, QStringLiteral("OTP 4821"));
    EXPECT_EQ(v.deliverTo, QStringLiteral("Deliver to: 12 MG Road"));
    EXPECT_TRUE(v.phone.isEmpty());
    EXPECT_EQ(v.billTo, QStringLiteral("Bill To:  · TRN 100123456700003"));
    EXPECT_EQ(v.voidedBanner, QStringLiteral("VOIDED · Customer left"));
    // Voiding alone takes the reprint away, whatever the payment method.
    EXPECT_FALSE(v.canReprint);
    // Without a reason the banner drops the separator along with the text.
    b.cancelReason.reset();
    EXPECT_EQ(billViewOf(b, RegionConfig::uae(), money).voidedBanner, QStringLiteral("VOIDED"));
}
