/*
 * Works out a supplier bill's subtotal, discount, tax and grand total from its lines. Tax included
 * in the prices is first taken out of each line, the resulting bases are summed, and the clamped
 * bill discount is spread over the lines in proportion to their bases before tax is charged. No
 * function keeps state, so the calls depend only on their arguments.
 */
#include "features/purchases/purchase_math.h"

namespace features::purchases {

double lineAmount(double qty, double unitCost, double discount) {
    const double amount = qty * unitCost - discount;
    return amount > 0 ? amount : 0;
}

double netBase(double gross, double taxRate, bool pricesIncludeTax) {
    // With tax included at a rate of 0.05, a gross of 105 gives a base of 100.
    return pricesIncludeTax ? gross / (taxRate + 1) : gross;
}

double clampedDiscount(double billDiscount, double subtotal) {
    if (billDiscount < 0) return 0;
    if (billDiscount > subtotal) return subtotal;
    return billDiscount;
}

double lineTax(double base, double taxRate, double subtotal, double billDiscount) {
    // Written as !(x > 0) so that NaN gives 0 as well.
    if (!(base > 0) || !(taxRate > 0) || !(subtotal > 0)) return 0;
    const double share = base / subtotal;
    return (base - share * clampedDiscount(billDiscount, subtotal)) * taxRate;
}

PurchaseTotals purchaseTotals(const std::vector<PurchaseLineInput> &lines, bool pricesIncludeTax, double billDiscount) {
    std::vector<double> bases;
    bases.reserve(lines.size());
    double subtotal = 0;
    for (const PurchaseLineInput &line : lines) {
        bases.push_back(netBase(line.gross, line.taxRate, pricesIncludeTax));
        subtotal += bases.back();
    }
    const double discount = clampedDiscount(billDiscount, subtotal);
    double tax = 0;
    // A second pass, because each share needs the finished subtotal. Bases 100 and 300 with a
    // discount of 40 lose 10 and 30; at 0.05 the tax is 4.5 + 13.5 = 18.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double share = subtotal > 0 ? bases[i] / subtotal : 0;
        tax += (bases[i] - share * discount) * lines[i].taxRate;
    }
    PurchaseTotals totals;
    totals.subtotal = subtotal;
    totals.afterDisc = subtotal - discount;
    totals.tax = tax;
    totals.grand = totals.afterDisc + tax;
    return totals;
}

TaxSplit taxSplit(const std::vector<PurchaseLineInput> &lines, bool pricesIncludeTax) {
    TaxSplit split;
    for (const PurchaseLineInput &line : lines) {
        const double base = netBase(line.gross, line.taxRate, pricesIncludeTax);
        (line.taxRate > 0 ? split.taxable : split.zeroRated) += base;
    }
    return split;
}

}  // namespace features::purchases
