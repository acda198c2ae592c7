/*
 * Exercises the logic behind the purchase entry form, from typed text to the bill draft and back.
 * Rows hold quantities and costs as text; invalid rows are left out, and the rest are discounted,
 * taxed and added up into totals and a draft. Refusal functions return a message when the figures
 * or the payment do not allow a save. A stored bill can be turned back into a form for editing,
 * and a picked inventory item fills in its row. Tax rate, region and open shift are passed in as
 * arguments, so the tests need no fixture.
 */
#include "features/purchases/purchase_entry_model.h"

#include "core/region/region_config.h"
#include "core/utils/money.h"

#include <gtest/gtest.h>

using namespace features::purchases;

namespace {

EntryRow typed(const QString &name, const QString &qty, const QString &cost, bool noTax = false,
               const QString &discount = {}) {
    EntryRow row;
    row.name = name;
    row.qty = qty;
    row.unitCost = cost;
    row.noTax = noTax;
    row.discount = discount;
    return row;
}

Party supplier() {
    Party p;
    p.id = QStringLiteral("sup-1");
    p.name = QStringLiteral("Fresh Farms");
    return p;
}

TEST(PurchaseEntryForm, OnlyValidRowsCountAndTheMixedRateSplitShows) {
    EntryForm form;
    form.pricesIncludeTax = true;
    form.billDiscount = QStringLiteral("10");
    // Only the first two rows are valid. Paneer at 105 with 5% tax included is 100 before tax, and
    // two Bread at 25 without tax are 50, so the subtotal is 150, or 140 after the discount.
    form.rows = {typed("Paneer", "1", "105"), typed("Bread", "2", "25", true), typed("Onion", "", "30"),
                 typed("  ", "1", "9"), typed("Salt", "abc", "5")};
    EXPECT_FALSE(isValidRow(form.rows[2])) << "no quantity";
    EXPECT_FALSE(isValidRow(form.rows[3])) << "no name";
    EXPECT_FALSE(isValidRow(form.rows[4])) << "a quantity that is not a number counts as 0";
    // A linked inventory item stands in for the name, which this row lacks.
    EntryRow linked;
    linked.linked = InventoryItem{};
    linked.qty = QStringLiteral("1");
    linked.unitCost = QStringLiteral("1");
    EXPECT_TRUE(isValidRow(linked));

    // The percentage becomes the fraction that the form's arithmetic takes, here 0.05.
    const double rate = settingsRate(5);
    const PurchaseTotals totals = formTotals(form, rate);
    EXPECT_DOUBLE_EQ(totals.subtotal, 150);
    EXPECT_DOUBLE_EQ(totals.afterDisc, 140);
    EXPECT_TRUE(hasMixedRates(form));
    // The split shows amounts before the bill discount, so its parts add up to 150 and not 140.
    EXPECT_EQ(taxSplitText(form, rate, RegionConfig::india()), QStringLiteral("Taxable ₹100  ·  Zero-rated ₹50"));

    // The stored lines: the discount lowers only the tax; totals keep every decimal.
    const PurchaseDraft draft = draftOf(form, rate, std::nullopt);
    ASSERT_EQ(draft.items.size(), 2u);
    // The discount is shared out by amount: Paneer carries 10 × 100 / 150, about 6.67, so the 5%
    // is taken of about 93.33 and comes to about 4.67.
    EXPECT_DOUBLE_EQ(draft.items[0].vatAmount, (100 - 10 * 100.0 / 150) * 0.05);
    // The line keeps its full 100, because the discount comes off once, in the grand total. Taking
    // it off here as well would count it twice.
    EXPECT_DOUBLE_EQ(draft.items[0].total, 100 + draft.items[0].vatAmount);
    EXPECT_EQ(draft.items[0].taxRate, 0.05);
    EXPECT_EQ(draft.items[1].taxRate, 0.0);
    EXPECT_DOUBLE_EQ(draft.items[1].vatAmount, 0);
    EXPECT_DOUBLE_EQ(draft.items[1].total, 50);
    EXPECT_DOUBLE_EQ(draft.billDiscount, 10);
    EXPECT_DOUBLE_EQ(draft.grandTotal, 140 + draft.items[0].vatAmount);
    EXPECT_EQ(draft.items[1].category, QStringLiteral("Other"));

    form.rows[1].noTax = false;
    EXPECT_FALSE(hasMixedRates(form));
    // With Bread taxed too, its 50 also contains tax and the subtotal drops to about 147.62; a
    // discount of 900 is cut down to that.
    form.billDiscount = QStringLiteral("900");
    EXPECT_DOUBLE_EQ(draftOf(form, rate, std::nullopt).billDiscount, formTotals(form, rate).subtotal)
        << "the discount as clamped";
}

TEST(PurchaseEntryForm, TheTaxSplitIsTheRegionsGroupedMoney) {
    struct Case {
        const RegionConfig &region;
        const char *taxedCost;
        const char *untaxedCost;
        const char *taxable;
        const char *zeroRated;
    } cases[] = {
        {RegionConfig::india(), "123456", "12.5", "₹1,23,456", "₹12.50"},
        {RegionConfig::uae(), "123456", "12.5", "AED 123,456", "AED 12.50"},
        {RegionConfig::india(), "1234567.25", "1000", "₹12,34,567.25", "₹1,000"},
        {RegionConfig::uae(), "1234567.25", "1000", "AED 1,234,567.25", "AED 1,000"},
    };
    for (const Case &c : cases) {
        // A new form treats costs as before tax, so the typed cost reaches the split unchanged.
        // Whole amounts show no decimals and others show two, so 12.5 reads 12.50.
        EntryForm form;
        form.rows = {typed("Paneer", "1", c.taxedCost), typed("Bread", "1", c.untaxedCost, true)};
        const QString expected = QStringLiteral("Taxable %1  ·  Zero-rated %2")
                                     .arg(QString::fromUtf8(c.taxable), QString::fromUtf8(c.zeroRated));
        EXPECT_EQ(taxSplitText(form, settingsRate(5), c.region), expected) << c.region.currencySymbol.toStdString();
    }
}

TEST(PurchaseEntryForm, ALineDiscountAboveItsAmountLeavesAValidRowWorthNothing) {
    EntryForm form;
    form.paymentType = QStringLiteral("Cash");
    // Two at 10 make 20, and less 50 that would be −30; the gross stops at 0, so the line neither
    // lowers the bill nor carries negative tax.
    form.rows = {typed("Onion", "2", "10", false, "50")};
    EXPECT_TRUE(isValidRow(form.rows[0]));
    EXPECT_DOUBLE_EQ(rowGross(form.rows[0]), 0);
    const PurchaseDraft draft = draftOf(form, 0.05, std::nullopt);
    EXPECT_DOUBLE_EQ(draft.items[0].total, 0);
    EXPECT_DOUBLE_EQ(draft.items[0].vatAmount, 0);
}

TEST(PurchaseEntryForm, SaveRefusalsAndTheDrawerLock) {
    // Shift-1 paid 105 from its drawer for this bill. While that shift is still the open one the
    // bill may change; once another shift or none is open, amount and payment type have to stay as
    // they were.
    PurchaseBill paidFromDrawer;
    paidFromDrawer.paymentType = QStringLiteral("Cash");
    paidFromDrawer.grandTotal = 105;
    paidFromDrawer.tillSessionId = QStringLiteral("shift-1");
    const QString locked = QStringLiteral(
        "This bill was paid from a drawer that is already counted/closed — its amount and payment type are locked. "
        "Record the difference as a new entry instead.");
    auto form = [](const QString &payment, const QString &cost, bool withSupplier) {
        EntryForm f;
        f.paymentType = payment;
        if (withSupplier) f.supplier = supplier();
        f.rows = {typed("Onion", "1", cost)};
        return f;
    };
    // The open shift at the time of saving is tillNow, and no refusal means that the save may go
    // on. A cost of 100.004 plus 5% is 105.0042, close enough to 105 to pass as the same amount,
    // while 101 makes 106.05 and does not.
    struct Case {
        const char *name;
        EntryForm form;
        std::optional<PurchaseBill> existing;
        std::optional<QString> tillNow;
        std::optional<QString> refusal;
    } cases[] = {
        {"empty form", EntryForm{}, std::nullopt, std::nullopt, QStringLiteral("Add at least one item (name, qty, cost)")},
        {"credit without supplier", form("Credit", "100", false), std::nullopt, std::nullopt,
         QStringLiteral("Credit purchase needs a supplier")},
        {"cash without supplier", form("Cash", "100", false), std::nullopt, std::nullopt, std::nullopt},
        {"same amount after the count", form("Cash", "100.004", true), paidFromDrawer, std::nullopt, std::nullopt},
        {"new amount after the count", form("Cash", "101", true), paidFromDrawer, std::nullopt, locked},
        {"to credit after the count", form("Credit", "100", true), paidFromDrawer, QStringLiteral("shift-2"), locked},
        {"new amount on the open drawer", form("Cash", "101", true), paidFromDrawer, QStringLiteral("shift-1"), std::nullopt},
    };
    for (Case &c : cases) {
        // Costs are before tax here, so that a cost of 100 comes to the stored 105.
        c.form.pricesIncludeTax = false;
        EXPECT_EQ(saveRefusal(c.form, 0.05, c.existing, c.tillNow), c.refusal) << c.name;
    }
}

TEST(PurchaseEntryForm, FiguresAboveTheirBoundsAreRefusedInTheRegionsDigits) {
    // The first case sits exactly on the bounds and passes: 100,000 for a quantity and 10,000,000
    // for an amount. The amount bound holds for the unit cost, the line discount and the bill
    // discount alike, and the message groups its digits as the region does.
    struct Case {
        const RegionConfig &region;
        const char *qty;
        const char *cost;
        const char *discount;
        const char *billDiscount;
        std::optional<QString> refusal;
    } cases[] = {
        {RegionConfig::india(), "100000", "10000000", "10000000", "10000000", std::nullopt},
        {RegionConfig::india(), "99999999999999", "80", "", "", QStringLiteral("Quantity can be at most 1,00,000")},
        {RegionConfig::uae(), "100000.5", "80", "", "", QStringLiteral("Quantity can be at most 100,000")},
        {RegionConfig::india(), "1", "10000000.01", "", "", QStringLiteral("Amount can be at most ₹1,00,00,000")},
        {RegionConfig::uae(), "1", "5", "10000001", "", QStringLiteral("Amount can be at most AED 10,000,000")},
        {RegionConfig::uae(), "1", "5", "", "20000000", QStringLiteral("Amount can be at most AED 10,000,000")},
    };
    for (const Case &c : cases) {
        EntryForm form;
        form.rows = {typed("Onion", c.qty, c.cost, false, c.discount)};
        form.billDiscount = c.billDiscount;
        EXPECT_EQ(figuresRefusal(form, c.region), c.refusal) << c.qty << " x " << c.cost;
    }
}

// At every size a person may type, the bill's hundredths are exact: the largest line, a line of
// paise, and a tax that divides out of an inclusive price.
TEST(PurchaseEntryForm, TotalsKeepTheirPaiseAtTheBounds) {
    // The largest line, 100,000 × 10,000,000, is 10^12 rupees or 10^14 paise. With 5% included,
    // its tax is 5/105 of that, 4,761,904,761,904.76 paise, which rounds up to end in 905. At the
    // other end, 5% of a single paisa is 0.05 and rounds to no tax.
    struct Case {
        const char *qty;
        const char *cost;
        bool inclusive;
        double gst;
        int64_t grandPaise;
        int64_t taxPaise;
    } cases[] = {
        {"100000", "10000000", false, 0, 100'000'000'000'000, 0},
        {"100000", "10000000", false, 5, 105'000'000'000'000, 5'000'000'000'000},
        {"100000", "9999999.99", false, 18, 117'999'999'882'000, 17'999'999'982'000},
        {"99999.999", "9999999.99", false, 0, 99'999'998'900'000, 0},
        {"100000", "10000000", true, 5, 100'000'000'000'000, 4'761'904'761'905},
        {"1", "0.01", false, 5, 1, 0},
    };
    for (const Case &c : cases) {
        EntryForm form;
        form.paymentType = QStringLiteral("Cash");
        form.pricesIncludeTax = c.inclusive;
        form.rows = {typed("Rice", c.qty, c.cost)};
        // The totals matter only for figures the form accepts, so a case stops here if it no
        // longer fits the bounds.
        ASSERT_EQ(figuresRefusal(form, RegionConfig::india()), std::nullopt) << c.qty;
        const PurchaseDraft draft = draftOf(form, settingsRate(c.gst), std::nullopt);
        // Near 10^12 neighbouring doubles lie about 0.0001 apart, so the sums are compared as
        // whole hundredths.
        EXPECT_EQ(money::hundredthsOf(draft.grandTotal), c.grandPaise) << c.qty << " x " << c.cost;
        EXPECT_EQ(money::hundredthsOf(draft.vatTotal), c.taxPaise) << c.qty << " x " << c.cost;
        EXPECT_EQ(money::hundredthsOf(draft.items[0].total), c.grandPaise) << c.qty << " x " << c.cost;
    }
}

TEST(PurchaseEntryForm, TheTillRowAndItsStamp) {
    EntryForm form;
    form.rows = {typed("Onion", "1", "100")};
    // The till row needs a cash payment, a new bill and an open shift together; the refused checks
    // below each lack one of the three.
    const std::optional<QString> open = QStringLiteral("shift-9");
    EXPECT_FALSE(showsTillRow(form, false, open)) << "credit";
    form.paymentType = QStringLiteral("Cash");
    EXPECT_TRUE(showsTillRow(form, false, open));
    EXPECT_FALSE(showsTillRow(form, true, open)) << "editing";
    EXPECT_FALSE(showsTillRow(form, false, std::nullopt)) << "no open, uncounted shift";
    form.paidFromTill = true;
    // Paying from the till stamps the open shift on the draft, the same field the drawer lock
    // compares later. Without that choice the stamp stays empty, even with a shift open.
    EXPECT_EQ(draftOf(form, 0, open).tillSessionId, QStringLiteral("shift-9"));
    EXPECT_EQ(draftOf(form, 0, open).creditDays, 0);
    form.paidFromTill = false;
    EXPECT_TRUE(draftOf(form, 0, open).tillSessionId.isEmpty());
}

TEST(PurchaseEntryForm, AnEditedBillReadsBackIntoTheForm) {
    PurchaseBill bill;
    bill.number = QStringLiteral("PI-0042");
    bill.paymentType = QStringLiteral("Cash");
    bill.creditDays = 0;
    bill.billDiscount = 2.5;
    bill.supplierPartyId = QStringLiteral("sup-1");
    // This line has an outdated name, a unit that is not among those shown and no tax rate, while
    // the next has no inventory item and a rate of 0. A missing rate and a rate of 0 mean
    // different things: the first reads back as taxed, the second as untaxed.
    PurchaseItem taxed;
    taxed.inventoryItemId = QStringLiteral("onion-1");
    taxed.name = QStringLiteral("Onion (old name)");
    taxed.qty = 1.5;
    taxed.unitCost = 2.05;
    taxed.unit = QStringLiteral("sack");
    PurchaseItem untaxed;
    untaxed.name = QStringLiteral("Bread");
    untaxed.qty = 3;
    untaxed.unitCost = 12;
    untaxed.discount = 1;
    untaxed.taxRate = 0;
    bill.items = {taxed, untaxed};
    InventoryItem onion;
    onion.id = QStringLiteral("onion-1");
    onion.name = QStringLiteral("Onion");
    onion.category = QStringLiteral("Vegetables");
    // The lookup finds nothing for other ids, so Bread has no item to take a category from and
    // gets Other, while Onion takes its present name and category from the item.
    const EntryForm form = formOf(bill, {std::make_shared<Party>(supplier())}, [&](const QString &id) {
        return id == onion.id ? std::optional<InventoryItem>(onion) : std::nullopt;
    });
    EXPECT_EQ(form.supplier->id, QStringLiteral("sup-1"));
    EXPECT_EQ(form.creditDays, 15) << "a cash bill's 0 days keep 15 for a switch to credit";
    EXPECT_EQ(form.billDiscount, QStringLiteral("2.5"));
    ASSERT_EQ(form.rows.size(), 2u);
    EXPECT_EQ(form.rows[0].linked->name, QStringLiteral("Onion"));
    EXPECT_EQ(form.rows[0].qty, QStringLiteral("1.5"));
    EXPECT_EQ(form.rows[0].unitCost, QStringLiteral("2.05"));
    EXPECT_EQ(form.rows[0].category, QStringLiteral("Vegetables"));
    EXPECT_FALSE(form.rows[0].noTax) << "no rate stored counts as taxed";
    EXPECT_EQ(shownUnit(form.rows[0].unit), QStringLiteral("pcs"));
    EXPECT_EQ(form.rows[0].unit, QStringLiteral("sack")) << "kept until another is chosen";
    EXPECT_TRUE(form.rows[1].noTax);
    EXPECT_EQ(form.rows[1].discount, QStringLiteral("1"));
    EXPECT_EQ(form.rows[1].category, QStringLiteral("Other"));

    bill.items.clear();
    bill.supplierPartyId = QStringLiteral("gone");
    // A bill without lines still opens with one row to type into, and a supplier id absent from
    // the list leaves the supplier unset.
    const EntryForm empty = formOf(bill, {std::make_shared<Party>(supplier())}, [](const QString &) { return std::nullopt; });
    EXPECT_EQ(empty.rows.size(), 1u);
    EXPECT_FALSE(empty.supplier);
}

TEST(PurchaseEntryForm, APickedItemSuggestsItsLastCost) {
    InventoryItem onion;
    onion.id = QStringLiteral("onion-1");
    onion.name = QStringLiteral("Onion");
    onion.unit = QStringLiteral("kg");
    onion.category = QStringLiteral("Vegetables");
    onion.costRate = 33.333;
    PurchaseItemRates rates;
    rates.insert(onion.id, PurchaseRate{DateTime::now(), 40, QStringLiteral("kg")});
    // The last rate of 40 is before tax, so a form whose prices include tax suggests 40 × 1.05 =
    // 42, unless the row is untaxed. Without a rate the item's own cost serves, 33.333 rounded to
    // 33.33. A cost already typed, such as 55, is not overwritten.
    struct Case {
        bool inclusive;
        bool noTax;
        const char *typedCost;
        bool withRate;
        const char *expected;
    } cases[] = {
        {false, false, "", true, "40"},  {true, false, "", true, "42"},   {true, true, "", true, "40"},
        {false, false, "", false, "33.33"}, {false, false, "55", true, "55"},
    };
    for (const Case &c : cases) {
        EntryRow row;
        row.noTax = c.noTax;
        row.unitCost = QString::fromUtf8(c.typedCost);
        applyPickedItem(row, onion, c.withRate ? rates : PurchaseItemRates(), c.inclusive, 0.05);
        EXPECT_EQ(row.unitCost, QString::fromUtf8(c.expected)) << c.inclusive << c.noTax << c.typedCost;
        EXPECT_EQ(row.unit, QStringLiteral("kg"));
        EXPECT_EQ(row.category, QStringLiteral("Vegetables"));
    }
    // With neither a cost nor a last rate, the field stays blank instead of suggesting 0.
    onion.costRate = 0;
    EntryRow never;
    applyPickedItem(never, onion, {}, false, 0.05);
    EXPECT_TRUE(never.unitCost.isEmpty());

    // The new-item entry unlinks; a name replaces the row's and clears the linked cost.
    EntryRow linked;
    applyPickedItem(linked, onion, rates, false, 0.05);
    // An empty name only drops the link; the row keeps the item's name and the cost of 40.
    applyNewItemName(linked, QString());
    EXPECT_FALSE(linked.linked);
    EXPECT_EQ(linked.name, QStringLiteral("Onion"));
    EXPECT_EQ(linked.unitCost, QStringLiteral("40"));
    applyPickedItem(linked, onion, rates, false, 0.05);
    // A new name means another item, so the unit goes back to pcs and the old item's cost is not
    // carried over.
    applyNewItemName(linked, QStringLiteral("Red onion"));
    EXPECT_EQ(linked.name, QStringLiteral("Red onion"));
    EXPECT_EQ(linked.unit, QStringLiteral("pcs"));
    EXPECT_TRUE(linked.unitCost.isEmpty());
}

TEST(PurchaseEntryForm, Texts) {
    EXPECT_EQ(rateText(5), QStringLiteral("5%"));
    EXPECT_EQ(rateText(7.5), QStringLiteral("7.5%"));
    EntryRow row;
    EXPECT_EQ(taxChipText(row, 7.5), QStringLiteral("VAT 7.5%"));
    row.noTax = true;
    EXPECT_EQ(taxChipText(row, 7.5), QStringLiteral("No VAT"));
    EXPECT_EQ(storedAmountText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(storedAmountText(2.05), QStringLiteral("2.05"));
    EXPECT_EQ(storedAmountText(12), QStringLiteral("12"));
    // The built-in categories come first, then added ones not yet listed, then the current one.
    // Dairy is not repeated, but the comparison minds case, so seafood stands beside Seafood.
    EXPECT_EQ(categoryChoices({"Seafood", "Dairy"}, "seafood"),
              QStringList({"Vegetables", "Grocery", "Meat", "Dairy", "Spices", "Beverages", "Other", "Seafood", "seafood"}));
    PurchaseBill bill;
    bill.number = QStringLiteral("PI-0042");
    bill.grandTotal = 1250;
    bill.paymentType = QStringLiteral("Credit");
    EXPECT_EQ(savedMessage(bill, false, RegionConfig::uae()), QStringLiteral("PI-0042 saved · AED 1,250.00 on credit"));
    bill.paymentType = QStringLiteral("Cash");
    // 10.125 is exact in binary, so this is a true half, and it rounds up to 10.13. A cash bill
    // gets no suffix, unlike the credit bill above.
    bill.grandTotal = 10.125;
    EXPECT_EQ(savedMessage(bill, true, RegionConfig::india()), QStringLiteral("PI-0042 updated · ₹10.13"));
    bill.grandTotal = 186071.5;
    EXPECT_EQ(savedMessage(bill, false, RegionConfig::india()), QStringLiteral("PI-0042 saved · ₹1,86,071.50"));
    bill.grandTotal = -640;
    EXPECT_EQ(savedMessage(bill, false, RegionConfig::uae()), QStringLiteral("PI-0042 saved · -AED 640.00"));
    const DateTime now = DateTime::local(2026, 3, 14, 10);
    // The picker reaches back 365 days, or to the bill's own date when that is older, so an old
    // bill's date stays within the choices.
    EXPECT_EQ(pickerFirstDay(now, now), now.addDays(-365));
    EXPECT_EQ(pickerFirstDay(now, DateTime::local(2024, 1, 2)), DateTime::local(2024, 1, 2));
}

}  // namespace
