/*
 * Checks the report on partner channels: which bills belong to a partner, and how sales,
 * commission, further charges, top items and days are worked out for it. The report is a function
 * of three inputs, the live bills, the cancelled bills and the restaurant settings, so nothing is
 * stored here. The helpers build bills at chosen times and settings whose rates and charges are
 * strings, as the report reads them. Times are local, so each test sets its zone before it makes a
 * date.
 */
#include "features/reports/channel_report.h"

#include "models/channel_charge.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::reports;

namespace {

// The id comes from the time alone, so two bills at the same instant would share one; the tests
// space the bills of a list by at least a minute. Without a rate of its own a bill falls back on
// the settings' commission.
std::shared_ptr<Bill> partnerBill(double total, const QString &method, const DateTime &when, std::optional<double> rate = {}) {
    auto b = std::make_shared<Bill>();
    b->id = QStringLiteral("b%1").arg(when.millisecondsSinceEpoch());
    b->total = total;
    b->subtotal = total;
    b->paymentMethod = method;
    b->dateTime = when;
    b->commissionRate = rate;
    return b;
}

QString charge(const QString &channel, ChargeBasis basis, double value) {
    return ChannelCharge{channel, QStringLiteral("fee"), basis, value}.encode();
}

// Each commission entry is a channel and its percentage joined by a colon, such as "talabat:15";
// the charges are the encoded strings that charge() returns.
RestaurantSettings withCommission(const QStringList &commission, const QStringList &charges = {}) {
    RestaurantSettings s;
    s.channelCommission = commission;
    s.channelCharges = charges;
    return s;
}

// The payment method alone decides. Outer blanks and letter case do not matter, but a blank inside
// the name does, and the ending alone is not enough: "Settlement" without a partner, or with a
// name not taken as one here, gives no row.
TEST(ChannelReportTest, WhichBillsCountForAPartner) {
    testing_support::ZoneScope zone("Asia/Dubai");
    const DateTime day = DateTime::local(2026, 3, 10, 12);
    const struct {
        const char *method;
        const char *channel;  // "" for none
    } cases[] = {
        {"TalabatSettlement", "talabat"}, {" talabatSETTLEMENT ", "talabat"}, {"Talabat Settlement", ""},
        {"Settlement", ""},              {"Cash", ""},                      {"MunchonSettlement", "munchon"},
        {"SwiggySettlement", ""},
    };
    for (const auto &c : cases) {
        auto bill = partnerBill(10, QString::fromLatin1(c.method), day);
        bill->channel = QStringLiteral("talabat");  // the bill's channel plays no part
        const auto rows = channelReportOf({bill}, {}, {});
        // A bill of no partner must leave the report empty, not add a row of zeros.
        if (QString::fromLatin1(c.channel).isEmpty()) {
            EXPECT_TRUE(rows.empty()) << c.method;
        } else {
            ASSERT_EQ(rows.size(), 1u) << c.method;
            EXPECT_EQ(rows[0].channel, QString::fromLatin1(c.channel)) << c.method;
        }
    }
}

// Rounding comes before adding: 10.004 becomes 10.00 twice, giving 20.00, where the plain sum of
// 20.008 would round to 20.01. In the half-hundredth case 10 % of 0.05 is 0.005, which goes up to
// 0.01. A bill's own rate wins unless it is 0, so 18 beats the settings' 20, while 0 takes their
// 15.
TEST(ChannelReportTest, SalesAndCommissionAreRoundedPerBill) {
    testing_support::ZoneScope zone("Asia/Dubai");
    const DateTime day = DateTime::local(2026, 3, 10, 12);
    const RestaurantSettings settings = withCommission({"talabat:15", "deliveroo:20", "careem:x"});
    const struct {
        const char *name;
        std::vector<std::pair<double, std::optional<double>>> bills;
        const char *method;
        double sales;
        double commission;
    } cases[] = {
        {"two bills of 10.004", {{10.004, {}}, {10.004, {}}}, "TalabatSettlement", 20.00, 3.00},
        {"rate 0 takes the settings'", {{100, 0.0}}, "TalabatSettlement", 100, 15},
        {"own rate beats the settings'", {{100, 18.0}}, "DeliverooSettlement", 100, 18},
        {"a half hundredth away from zero", {{0.05, 10.0}}, "TalabatSettlement", 0.05, 0.01},
        {"unreadable rate is 0", {{100, {}}}, "CareemSettlement", 100, 0},
    };
    for (const auto &c : cases) {
        BillRepository::Bills live;
        int minute = 0;
        for (const auto &[total, rate] : c.bills)
            live.push_back(partnerBill(total, QString::fromLatin1(c.method), day.addSeconds(60 * ++minute), rate));
        const auto rows = channelReportOf(live, {}, settings);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(rows[0].sales, c.sales) << c.name;
        EXPECT_DOUBLE_EQ(rows[0].commission, c.commission) << c.name;
    }
}

// ISO weeks start on Monday, so Sunday the 15th and Monday the 16th are charged twice, 2 × 50 =
// 100, though only a day apart. At the year end 31 December and 3 January share week 53 and 4
// January opens the next, which makes 2 × 10 = 20.
TEST(ChannelReportTest, FurtherChargesAndTheFlatWeeklyChargePerIsoWeek) {
    testing_support::ZoneScope zone("Asia/Dubai");
    const DateTime sunday = DateTime::local(2026, 3, 15, 20);
    const DateTime monday = DateTime::local(2026, 3, 16, 11);
    const QString method = QStringLiteral("TalabatSettlement");
    const struct {
        const char *name;
        std::vector<DateTime> days;
        QStringList charges;
        double other;
    } cases[] = {
        {"Sunday and Monday: two weeks", {sunday, monday}, {charge("talabat", ChargeBasis::flatPerWeek, 50)}, 100},
        {"three days of one week", {monday, monday.addDays(1), monday.addDays(3)}, {charge("talabat", ChargeBasis::flatPerWeek, 50)}, 50},
        {"over the year end: 2026-W53 and 2027-W01",
         {DateTime::local(2026, 12, 31, 12), DateTime::local(2027, 1, 3, 12), DateTime::local(2027, 1, 4, 12)},
         {charge("talabat", ChargeBasis::flatPerWeek, 10)}, 20},
        {"another partner's charge", {monday}, {charge("deliveroo", ChargeBasis::flatPerWeek, 50)}, 0},
    };
    for (const auto &c : cases) {
        BillRepository::Bills live;
        for (const DateTime &d : c.days) live.push_back(partnerBill(10, method, d));
        const auto rows = channelReportOf(live, {}, withCommission({}, c.charges));
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(rows[0].otherCharges, c.other) << c.name;
    }

    // 7 orders at 1.50 each; 5 % of a commission of 123.45 is 6.17.
    BillRepository::Bills seven;
    // Only the first bill carries money, so the whole commission is 15 % of 823, or 123.45; the
    // six bills of zero still count as orders for the charge per order.
    for (int i = 0; i < 7; ++i) seven.push_back(partnerBill(i == 0 ? 823.0 : 0.0, method, monday.addSeconds(i * 60)));
    const auto perOrder = channelReportOf(seven, {}, withCommission({"talabat:15"}, {charge("talabat", ChargeBasis::perOrder, 1.5),
                                                                                    charge("talabat", ChargeBasis::percentOfCommission, 5)}));
    ASSERT_EQ(perOrder.size(), 1u);
    EXPECT_DOUBLE_EQ(perOrder[0].commission, 123.45);
    EXPECT_DOUBLE_EQ(perOrder[0].otherCharges, 16.67);  // 10.50 + 6.17
}

TEST(ChannelReportTest, CancelledOnlyPartnerTaxModesItemsAndDays) {
    testing_support::ZoneScope zone("Asia/Dubai");
    const DateTime first = DateTime::local(2026, 1, 1, 12);
    // The bill is not flagged as cancelled; being passed in the second list is what makes it count
    // as such.
    auto cancelled = partnerBill(40, "CareemSettlement", first);
    std::vector<std::shared_ptr<Bill>> live;
    for (int d = 0; d < 40; ++d) {
        auto b = partnerBill(100, "TalabatSettlement", first.addDays(d));
        // One bill out of forty with tax on top is enough to make the row mixed and no longer all
        // inclusive.
        b->vatInclusive = d != 5;
        b->cgst = 4.76;
        b->discountAmount = 1;
        // Eleven different dishes, one more than the top list holds. Dish 0 has a quantity of only
        // 1 but sells 1 × 20 = 20, so it leads Dish 10 with 11.
        if (d < 11) {
            BillItem line;
            line.name = QStringLiteral("Dish %1").arg(d);
            line.price = 10;
            line.quantity = d + 1;
            line.parcelQty = d == 0 ? 20 : 1;  // 20 parcel sets of one
            if (d == 10) line.variationName = QStringLiteral("Large");
            b->items.push_back(line);
        }
        live.push_back(b);
    }
    const auto rows = channelReportOf(live, {cancelled}, {});
    ASSERT_EQ(rows.size(), 2u);
    const ChannelReportRow &t = rows[0];
    EXPECT_EQ(t.channel, "talabat");
    EXPECT_TRUE(t.mixedTaxInclusive);
    EXPECT_FALSE(t.allTaxInclusive);
    EXPECT_DOUBLE_EQ(t.discounts, 40);
    ASSERT_EQ(t.topItems.size(), 10u);
    EXPECT_EQ(t.topItems[0], (ChannelItemRow{"Dish 0", 20, 200}));
    EXPECT_EQ(t.topItems[1], (ChannelItemRow{"Dish 10 - Large", 11, 110}));
    EXPECT_EQ(t.topItems[9].name, "Dish 2");  // the eleventh, "Dish 1" with 2 sold, is cut
    ASSERT_EQ(t.days.size(), 40u);
    // Days run newest first; the fortieth day from 1 January is 9 February.
    EXPECT_EQ(t.days.front().day, DateTime::local(2026, 2, 9));
    EXPECT_EQ(t.days.back().day, DateTime::local(2026, 1, 1));
    EXPECT_EQ(t.days.front().orders, 1);

    // A partner with nothing but cancelled bills still gets a row. With no orders and no sales to
    // divide by, the average and the percentage are 0, and neither tax flag is set.
    const ChannelReportRow &c = rows[1];
    EXPECT_EQ(c.channel, "careem");
    EXPECT_EQ(c.orders, 0);
    EXPECT_DOUBLE_EQ(c.sales, 0);
    EXPECT_DOUBLE_EQ(c.avgOrder(), 0);
    EXPECT_DOUBLE_EQ(c.deductionPercent(), 0);
    EXPECT_EQ(c.cancelledCount, 1);
    EXPECT_DOUBLE_EQ(c.cancelledAmount, 40);
    EXPECT_FALSE(c.allTaxInclusive);
    EXPECT_FALSE(c.mixedTaxInclusive);
}

}  // namespace
