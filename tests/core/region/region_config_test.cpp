/*
 * Pins down the money rules of two regions, India and the Emirates: how amounts are written and
 * how a bill's tax, rounding and total come about. The text tests go through the formatters in
 * turn, since they differ in grouping, decimals and the place of the minus. The bill tests check
 * computeBillTotals three ways: against a table of edge cases, for tax already in the price, and
 * against byTheRules, a second calculation run over 200,000 subtotals. The clock test needs the
 * process to run at +05:30.
 */
#include "core/region/region_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// The code must match exactly: lower case, a leading space or another country gets the Indian
// rules. The address comparison shows that fromCountry hands out the shared object, not a copy.
TEST(RegionConfigTest, CountryPicksTheRules) {
    EXPECT_EQ(RegionConfig::fromCountry(QStringLiteral("AE")).country, QStringLiteral("AE"));
    for (const char *other : {"ae", "", "US", "IN", " AE"})
        EXPECT_EQ(RegionConfig::fromCountry(QString::fromLatin1(other)).country, QStringLiteral("IN")) << other;
    EXPECT_EQ(&RegionConfig::fromCountry(QStringLiteral("AE")), &RegionConfig::uae());
}

TEST(RegionConfigTest, MoneyTextsAndWording) {
    const auto &in = RegionConfig::india();
    const auto &ae = RegionConfig::uae();
    // India groups the last three digits and then pairs, 1,23,456, and money() shows no paise, so
    // 1234.5 becomes 1,235. The Emirates group in threes and keep two decimals.
    EXPECT_EQ(in.money(123456), QStringLiteral("₹1,23,456"));
    EXPECT_EQ(in.money(1234.5), QStringLiteral("₹1,235"));
    EXPECT_EQ(in.money(99.4, false), QStringLiteral("99"));
    EXPECT_EQ(ae.money(1234.5), QStringLiteral("AED 1,234.50"));
    EXPECT_EQ(ae.money(0.125, false), QStringLiteral("0.13"));
    // On a bill on screen the paise show where the amount is not whole, so its lines add up.
    EXPECT_EQ(in.moneyWithPaise(13.75), QStringLiteral("₹13.75"));
    EXPECT_EQ(in.moneyWithPaise(0.5), QStringLiteral("₹0.50"));
    EXPECT_EQ(in.moneyWithPaise(-0.04), QStringLiteral("-₹0.04"));
    EXPECT_EQ(in.moneyWithPaise(123456), QStringLiteral("₹1,23,456"));
    // Wholeness is judged after rounding to hundredths: 577.999 becomes 578.00 and loses its
    // decimals. messageMoney below looks at the raw amount instead, so 99.999 comes out as 100.00.
    EXPECT_EQ(in.moneyWithPaise(577.999), QStringLiteral("₹578"));
    EXPECT_EQ(ae.moneyWithPaise(5), QStringLiteral("AED 5.00"));
    // Whole units, grouped like the amounts beside them.
    EXPECT_EQ(in.wholeMoney(1302.4), QStringLiteral("₹1,302"));
    EXPECT_EQ(in.wholeMoney(123456.5), QStringLiteral("₹1,23,457"));
    EXPECT_EQ(ae.wholeMoney(1234.5), QStringLiteral("AED 1,235"));
    // An amount that rounds to zero loses its minus as well.
    EXPECT_EQ(ae.wholeMoney(-0.4), QStringLiteral("AED 0"));
    EXPECT_EQ(ae.wholeMoney(12.75), QStringLiteral("AED 13"));  // the kitchen's menu price
    EXPECT_EQ(in.wholeMoney(-640), QStringLiteral("-₹640"));
    // Two decimals in both regions, grouped, the minus before the symbol.
    EXPECT_EQ(in.moneyWithDecimals(46.6667), QStringLiteral("₹46.67"));
    EXPECT_EQ(in.moneyWithDecimals(123456), QStringLiteral("₹1,23,456.00"));
    EXPECT_EQ(in.moneyWithDecimals(-0.4), QStringLiteral("-₹0.40"));
    EXPECT_EQ(ae.moneyWithDecimals(1234567.125), QStringLiteral("AED 1,234,567.13"));
    EXPECT_EQ(ae.moneyWithDecimals(-5), QStringLiteral("-AED 5.00"));
    EXPECT_EQ(in.compactMoney(2500), QStringLiteral("₹2,500"));
    EXPECT_EQ(in.compactMoney(0.5), QStringLiteral("₹0.50"));
    EXPECT_EQ(in.compactMoney(-123456.5), QStringLiteral("-₹1,23,456.50"));
    EXPECT_EQ(ae.compactMoney(1234567), QStringLiteral("AED 1,234,567"));
    EXPECT_EQ(ae.compactMoney(12.5), QStringLiteral("AED 12.50"));
    // Messages: ungrouped, whole amounts without decimals.
    EXPECT_EQ(in.messageMoney(150), QStringLiteral("₹150"));
    EXPECT_EQ(in.messageMoney(149.5), QStringLiteral("₹149.50"));
    EXPECT_EQ(in.messageMoney(123456), QStringLiteral("₹123456"));
    EXPECT_EQ(in.messageMoney(-640), QStringLiteral("-₹640"));
    EXPECT_EQ(ae.messageMoney(1234.5), QStringLiteral("AED 1234.50"));
    EXPECT_EQ(ae.messageMoney(99.999), QStringLiteral("AED 100.00"));  // not whole
    EXPECT_EQ(in.messageWholeMoney(3500.4), QStringLiteral("₹3500"));
    EXPECT_EQ(ae.messageWholeMoney(-4.5), QStringLiteral("-AED 5"));
    EXPECT_EQ(in.sessionNoun(), QStringLiteral("Day"));
    EXPECT_EQ(ae.sessionNoun(), QStringLiteral("Shift"));
    EXPECT_EQ(in.zReportTitle(), QStringLiteral("Z-REPORT / DAY CLOSE"));
    EXPECT_EQ(ae.zReportTitle(), QStringLiteral("SHIFT REPORT"));
}

// Here the minus follows the symbol, unlike in wholeMoney or messageMoney. India rounds halves
// away from zero, 2.5 to 3 and -2.5 to -3; the Emirates keep up to three decimals without trailing
// zeros, which turns 0.1 + 0.2 into 0.3 and 1.0006 into 1.001.
TEST(RegionConfigTest, ReportMoneyRoundsIndiaToWholeUnitsAndTrimsTheEmirates) {
    const auto &in = RegionConfig::india();
    const auto &ae = RegionConfig::uae();
    struct Case {
        const RegionConfig &region;
        double amount;
        const char *text;
    } cases[] = {
        {in, 123456.5, "₹ 1,23,457"},
        {in, 2.5, "₹ 3"},
        {in, -2.5, "₹ -3"},
        {in, 0.4, "₹ 0"},
        {ae, 1234.5, "AED 1,234.5"},
        {ae, 12.5, "AED 12.5"},
        {ae, 7, "AED 7"},
        {ae, 0.1 + 0.2, "AED 0.3"},
        {ae, 1.0006, "AED 1.001"},
        {ae, 1234567.125, "AED 1,234,567.125"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.region.reportMoney(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

// Offsets are in minutes, 330 = 5 x 60 + 30. At -45 the whole hours are 0 and can't carry a sign,
// so the minus has to be worked out separately.
TEST(RegionConfigTest, FormatsOffsets) {
    EXPECT_EQ(RegionConfig::formatOffset(330), QStringLiteral("+05:30"));
    EXPECT_EQ(RegionConfig::formatOffset(-210), QStringLiteral("-03:30"));
    EXPECT_EQ(RegionConfig::formatOffset(0), QStringLiteral("+00:00"));
    EXPECT_EQ(RegionConfig::formatOffset(-45), QStringLiteral("-00:45"));
}

TEST(RegionConfigTest, DeviceClockWarningComparesWithTheShopOffset) {
    // Tests run at +05:30.
    EXPECT_FALSE(RegionConfig::india().deviceClockMismatched());
    EXPECT_TRUE(RegionConfig::india().deviceClockWarningText().isEmpty());
    EXPECT_TRUE(RegionConfig::uae().deviceClockMismatched());
    EXPECT_EQ(RegionConfig::uae().deviceClockWarningText(),
              QStringLiteral("This device's clock is set to +05:30, but the shop is on +04:00. Sales rung late in the "
                             "evening can land on the wrong day. Fix the date & time settings on this device."));
}

// Tax applies to subtotal - discount + zone: 1000 - 100 + 50 = 950 at 5 % gives 47.5, split in
// India into two halves of 23.75. The sum, 997.5, is raised to the whole rupee 998, and roundOff
// holds the 0.5. India adds delivery untaxed; the Emirates tax it too when it is positive, stop at
// hundredths and leave roundOff at 0.
TEST(ComputeBillTotalsTest, TableOfCases) {
    const auto &IN = RegionConfig::india();
    const auto &AE = RegionConfig::uae();
    // The row with a negative total ends at -10 because -11.025 becomes -1103 hundredths, and
    // (-1103 + 99) / 100 cuts off towards zero to -10, leaving a roundOff of 1.03.
    struct Case {
        const char *name;
        const RegionConfig &region;
        bool inclusive;
        double subtotal, tax, discount, zone, delivery;
        BillTotals expected;
    } cases[] = {
        {"IN discount and zone", IN, false, 1000, 5, 100, 50, 0, {23.75, 23.75, 0.5, 998.0, false}},
        {"IN delivery untaxed, inclusive ignored", IN, true, 1000, 5, 100, 50, 40, {23.75, 23.75, 0.5, 1038.0, false}},
        {"AE exclusive with delivery", AE, false, 100, 5, 0, 0, 10, {5.5, 0, 0, 115.5, false}},
        {"AE exclusive tax unrounded", AE, false, 99.99, 5, 0, 0, 0, {4.9995, 0, 0, 104.99, false}},
        {"IN exact rupee stays", IN, false, 998, 0, 0, 0, 0, {0, 0, 0, 998.0, false}},
        {"IN rounds up from hundredths", IN, false, 997.01, 0, 0, 0, 0, {0, 0, 0.99, 998.0, false}},
        {"IN half hundredth rounds away from zero first", IN, false, 100.005, 0, 0, 0, 0, {0, 0, 0.99, 101.0, false}},
        {"AE negative delivery untaxed but added", AE, false, 100, 5, 0, 0, -10, {5.0, 0, 0, 95.0, false}},
        {"AE zero everything", AE, true, 0, 5, 0, 0, 0, {0, 0, 0, 0, true}},
        {"AE negative discount is added", AE, false, 100, 10, -10, 0, 0, {11.0, 0, 0, 121.0, false}},
        {"IN zero tax", IN, false, 250.5, 0, 0, 0, 0, {0, 0, 0.5, 251.0, false}},
        {"AE half hundredth", AE, false, 10.605, 0, 0, 0, 0, {0, 0, 0, 10.61, false}},
        // Sums a hair off a half hundredth: the double product × 100 decides.
        {"AE 1.99499.. × 100 is exactly 199.5", AE, false, 1.90, 5, 0, 0, 0, {0.095, 0, 0, 2.00, false}},
        {"AE 4.515 × 100 lies below 451.5", AE, false, 4.30, 5, 0, 0, 0, {0.215, 0, 0, 4.51, false}},
        {"AE 5.3549.. × 100 is exactly 535.5", AE, false, 5.10, 5, 0, 0, 0, {0.255, 0, 0, 5.36, false}},
        {"IN 451.4999.. hundredths, then up", IN, false, 4.30, 5, 0, 0, 0, {0.1075, 0.1075, 0.49, 5.00, false}},
        {"IN 1321.00499.. rounds to 132101 hundredths, a rupee more",
         IN,
         false,
         1258.10,
         5,
         0,
         0,
         0,
         {31.4525, 31.4525, 0.99, 1322.00, false}},
        {"IN negative zone charge is taxed", IN, false, 100, 5, 0, -10, 0, {2.25, 2.25, 0.5, 95.0, false}},
        {"IN negative total truncates toward zero",
         IN,
         false,
         0,
         5,
         10.5,
         0,
         0,
         {-0.2625, -0.2625, 1.03, -10.0, false}},
        {"AE tiny negative delivery", AE, false, 2.1, 5, 0, 0, -0.005, {0.105, 0, 0, 2.2, false}},
    };
    for (const auto &c : cases) {
        const BillTotals t =
            computeBillTotals(c.region, c.inclusive, c.subtotal, c.tax, c.discount, c.zone, c.delivery);
        // Taxes are left unrounded, so they get a tolerance; total and roundOff are hundredths and
        // must agree to the last few bits.
        EXPECT_NEAR(t.cgst, c.expected.cgst, 1e-9) << c.name;
        EXPECT_NEAR(t.sgst, c.expected.sgst, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(t.roundOff, c.expected.roundOff) << c.name;
        EXPECT_DOUBLE_EQ(t.total, c.expected.total) << c.name;
        EXPECT_EQ(t.vatInclusive, c.expected.vatInclusive) << c.name;
    }
}

TEST(ComputeBillTotalsTest, InclusiveVatIsOnlyReported) {
    const BillTotals t = computeBillTotals(RegionConfig::uae(), true, 105, 5, 0, 0, 10);
    // Tax inside the price is the share 5/105 of it and isn't added again, so the total stays 105
    // + 10 = 115.
    EXPECT_NEAR(t.cgst, 115.0 * 5 / 105, 1e-12);  // 5.476190...
    EXPECT_EQ(t.sgst, 0);
    EXPECT_DOUBLE_EQ(t.total, 115.0);
    EXPECT_TRUE(t.vatInclusive);
    // The total is subtotal - discount + zone + delivery to the hundredth.
    const BillTotals u = computeBillTotals(RegionConfig::uae(), true, 87.333, 5, 2.111, 3.5, 4.25);
    EXPECT_DOUBLE_EQ(u.total, 92.97);
}

// The Part's arithmetic, written out step by step, for one subtotal at 5 %.
BillTotals byTheRules(bool splitTax, bool inclusiveAsked, double subtotal) {
    const double taxPercent = 5;
    // Split tax wins over the inclusive setting, as in the table's row where India ignores it.
    const bool inclusive = inclusiveAsked && !splitTax;
    const double base = (subtotal - 0.0 + 0.0) + 0.0;
    double cgst = 0, sgst = 0;
    if (splitTax) {
        cgst = base * (taxPercent / 2) / 100;
        sgst = cgst;
    } else if (inclusive) {
        cgst = base * taxPercent / (taxPercent + 100);
    } else {
        cgst = base * taxPercent / 100;
    }
    const double taxAdded = inclusive ? 0 : cgst + sgst;
    const double raw = ((((subtotal - 0.0) + taxAdded) + 0.0) + 0.0) * 100;
    // Rounds halves away from zero. Adding 0.5 and taking the floor would turn -2.5 into -2, so a
    // negative value is rounded as its positive mirror, to -3.
    const auto h = static_cast<long long>(raw < 0 ? -std::floor(-raw + 0.5) : std::floor(raw + 0.5));
    // For a positive h, adding 99 before the whole division lifts a part rupee to the next one:
    // 99750 gives 998 x 100 = 99800, while 99800 stays as it is.
    const long long t = splitTax ? ((h + 99) / 100) * 100 : h;
    return {cgst, sgst, double(t - h) / 100, double(t) / 100, inclusive};
}

TEST(ComputeBillTotalsTest, AgreesWithTheWrittenArithmeticForEverySubtotalUpToTwoThousand) {
    int mismatches = 0;
    for (int paise = 1; paise <= 200000; ++paise) {
        // Each subtotal is divided afresh instead of adding 0.01 step by step, which would let
        // rounding errors pile up.
        const double subtotal = paise / 100.0;
        for (const RegionConfig *region : {&RegionConfig::india(), &RegionConfig::uae()}) {
            for (const bool inclusive : {false, true}) {
                const BillTotals got = computeBillTotals(*region, inclusive, subtotal, 5);
                const BillTotals want = byTheRules(region->splitTax, inclusive, subtotal);
                // Compared with ==, without tolerance, so a change in the order of the double
                // operations in computeBillTotals can show up here even if the sums are the same
                // on paper.
                if (got.total == want.total && got.roundOff == want.roundOff && got.cgst == want.cgst &&
                    got.sgst == want.sgst && got.vatInclusive == want.vatInclusive)
                    continue;
                // The first five mismatches are printed and the rest just counted, which keeps a
                // systematic error from flooding the output.
                if (++mismatches <= 5)
                    ADD_FAILURE() << region->country.toStdString() << " subtotal " << subtotal << " inclusive "
                                  << inclusive << ": total " << got.total << " want " << want.total;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
