/*
 * Checks the arithmetic of a purchase bill: line amounts, net bases, the discount's effect on tax,
 * and the totals. Each line is brought to its net base first, the bill discount is then spread
 * over the bases in proportion, and tax is taken on what remains. Nothing is rounded on the way,
 * so the figures are compared with their decimals.
 */
#include "features/purchases/purchase_math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace features::purchases;

namespace {

TEST(PurchaseTotals, FollowTheBillDiscountAndTheTaxMode) {
    // In the mixed case 105 including 5 % is 100 net, and with the untaxed 50 the subtotal is 150.
    // The taxed line bears 10 × 100 / 150 = 6.67 of the discount, so the tax is 93.33 × 0.05 =
    // 4.67 and the grand total 144.67.
    struct Case {
        const char *name;
        std::vector<PurchaseLineInput> lines;
        bool inclusive;
        double discount;
        PurchaseTotals expected;
    } cases[] = {
        {"no lines", {}, false, 10, {0, 0, 0, 0}},
        {"exclusive 5 %", {{100, 0.05}}, false, 0, {100, 100, 5, 105}},
        {"inclusive keeps every decimal", {{100, 0.05}}, true, 0, {100 / 1.05, 100 / 1.05, 100 / 1.05 * 0.05, 100.0}},
        {"negative discount counts as none", {{100, 0.05}}, false, -20, {100, 100, 5, 105}},
        {"discount above the subtotal takes all", {{100, 0.05}, {40, 0}}, false, 500, {140, 0, 0, 0}},
        {"no taxed line", {{60, 0}, {40, 0}}, false, 10, {100, 90, 0, 90}},
        {"a line worth nothing carries no tax", {{0, 0.05}, {100, 0}}, false, 0, {100, 100, 0, 100}},
        // The discount is shared by base: the taxed line carries 100/150 of it.
        {"mixed, inclusive, discounted", {{105, 0.05}, {50, 0}}, true, 10,
         {150, 140, (100 - 10 * 100.0 / 150) * 0.05, 140 + (100 - 10 * 100.0 / 150) * 0.05}},
    };
    for (const Case &c : cases) {
        const PurchaseTotals t = purchaseTotals(c.lines, c.inclusive, c.discount);
        EXPECT_DOUBLE_EQ(t.subtotal, c.expected.subtotal) << c.name;
        EXPECT_DOUBLE_EQ(t.afterDisc, c.expected.afterDisc) << c.name;
        EXPECT_DOUBLE_EQ(t.tax, c.expected.tax) << c.name;
        EXPECT_DOUBLE_EQ(t.grand, c.expected.grand) << c.name;
    }
}

TEST(PurchaseTotals, TheLinesTaxesAddUpToTheBillsTaxAndNothingIsRounded) {
    const std::vector<PurchaseLineInput> lines = {{105, 0.05}, {50, 0}, {33.33, 0.05}};
    const double discount = 7.77;
    const PurchaseTotals totals = purchaseTotals(lines, true, discount);
    double sum = 0;
    // lineTax expects the net base, so an inclusive gross must pass through netBase first.
    for (const auto &line : lines) sum += lineTax(netBase(line.gross, line.taxRate, true), line.taxRate, totals.subtotal, discount);
    EXPECT_NEAR(sum, totals.tax, 1e-12);
    EXPECT_NE(totals.tax * 100, std::round(totals.tax * 100)) << "the tax keeps its decimals";
    EXPECT_DOUBLE_EQ(lineTax(50, 0, totals.subtotal, discount), 0);

    // The split takes no discount: 33.33 / 1.05 is 31.74, which makes 131.74 taxable.
    const TaxSplit split = taxSplit(lines, true);
    EXPECT_DOUBLE_EQ(split.taxable, 100 + 33.33 / 1.05);
    EXPECT_DOUBLE_EQ(split.zeroRated, 50);
}

// The third argument is a discount in money: 2 × 30 - 5 = 55, while 60 - 80 is held at 0.
TEST(PurchaseTotals, LineAmountNeverFallsBelowZero) {
    EXPECT_DOUBLE_EQ(lineAmount(2, 30, 5), 55);
    EXPECT_DOUBLE_EQ(lineAmount(2, 30, 80), 0);
    EXPECT_DOUBLE_EQ(lineAmount(0, 30, 0), 0);
}

}  // namespace
