#pragma once

// The arithmetic of a supplier's bill: line amounts, net bases, the bill discount's share of
// each line and the tax on what is left. Nothing here rounds; screens round when they show.

#include <vector>

namespace features::purchases {

struct PurchaseLineInput {
    double gross = 0;    // quantity x unit cost - line discount, never below 0
    double taxRate = 0;  // a fraction: 0.05 for 5 %
};

struct PurchaseTotals {
    double subtotal = 0;   // the lines' net bases, before the bill discount
    double afterDisc = 0;  // subtotal - the discount as clamped
    double tax = 0;        // the tax on the discounted bases
    double grand = 0;      // afterDisc + tax
};

PurchaseTotals purchaseTotals(const std::vector<PurchaseLineInput> &lines, bool pricesIncludeTax, double billDiscount);

// Quantity x unit cost - discount, 0 when that is not above 0.
double lineAmount(double qty, double unitCost, double discount);
// The line amount without its tax when prices include it.
double netBase(double gross, double taxRate, bool pricesIncludeTax);
// The bill discount held between 0 and the subtotal.
double clampedDiscount(double billDiscount, double subtotal);
// A line's share of the bill's tax: its base less its share of the discount, times its rate.
double lineTax(double base, double taxRate, double subtotal, double billDiscount);

// Net bases of the taxed and of the untaxed lines, before the bill discount.
struct TaxSplit {
    double taxable = 0;
    double zeroRated = 0;
};
TaxSplit taxSplit(const std::vector<PurchaseLineInput> &lines, bool pricesIncludeTax);

}  // namespace features::purchases
