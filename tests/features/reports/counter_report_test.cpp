/*
 * Checks two different meanings of a counter: the billing counter a bill was made at, and the
 * kitchen station its items belong to. For the first, a key is derived from the bill's counter id
 * or number, and the bills are then summed into a row per key, with pay-later bills and voids kept
 * apart from sales. For the second, the bills go through salesTallyOf, and the resulting figures
 * per menu item feed both the station report and the stock report.
 */
#include "features/reports/counter_report.h"

#include "models/restaurant_settings.h"

#include <gtest/gtest.h>

using namespace features::reports;

namespace {

// The number doubles as the id, so numbers within a list must differ. Passing no counter id makes
// the report fall back on the number's series.
std::shared_ptr<Bill> bill(const QString &number, std::optional<QString> counterId, const QString &method,
                           double total) {
    auto b = std::make_shared<Bill>();
    b->id = number;
    b->billNumber = number;
    b->counterId = std::move(counterId);
    b->paymentMethod = method;
    b->total = total;
    return b;
}

// The prefix must match the start of the bill numbers in these tests; a number without it ends up
// under the unknown counter.
RestaurantSettings counters(int64_t n) {
    RestaurantSettings s;
    s.billPrefix = QStringLiteral("ZRB");
    s.billingCounters = n;
    return s;
}

// The add-on price is per unit, so it is multiplied together with the item's price.
BillItem line(const QString &itemId, double price, int64_t quantity, int64_t parcelQty = 1, double addOn = 0) {
    BillItem i;
    i.menuItemId = itemId;
    i.price = price;
    i.quantity = quantity;
    i.parcelQty = parcelQty;
    if (addOn > 0) i.addOns = {AddOn{.name = QStringLiteral("Extra"), .price = addOn}};
    return i;
}

}  // namespace

// The counter id is trimmed and, unless blank, settles the key: a single digit is taken as it is,
// anything else becomes counter 1. Otherwise the number decides by what follows the prefix: C and
// a digit name that counter, W gives the till's key, plain digits mean counter 1, and a number
// without the prefix gives "?".
TEST(CounterReport, CounterKeyOfABill) {
    struct Case {
        std::optional<QString> counterId;
        const char *number;
        const char *key;
    } cases[] = {
        {QStringLiteral("3"), "ZRBW0001", "3"},  // the counter id wins over the number
        {QStringLiteral(" 7 "), "", "7"},
        {QStringLiteral("12"), "ZRB0001", "1"},  // not one digit: counter 1
        {QStringLiteral("x"), "ZRB0001", "1"},
        {std::nullopt, "ZRBC40012", "4"},
        {QStringLiteral("  "), "ZRB0012", "1"},  // plain digits after the prefix
        {std::nullopt, "ZRBW0012", "W"},
        {std::nullopt, "ABC0012", "?"},  // another prefix
        {std::nullopt, "", "?"},
    };
    for (const Case &c : cases) {
        Bill b;
        b.counterId = c.counterId;
        b.billNumber = QString::fromUtf8(c.number);
        EXPECT_EQ(billingCounterKeyOf(b, QStringLiteral("ZRB")), QString::fromUtf8(c.key)) << c.number;
    }
    EXPECT_EQ(billingCounterLabelOf("W"), QStringLiteral("Windows Till"));
    EXPECT_EQ(billingCounterLabelOf("?"), QStringLiteral("Unknown"));
    EXPECT_EQ(billingCounterLabelOf("4"), QStringLiteral("Counter 4"));
    // Digits sort by their own value, so the till at 10 and the unknown key at 11 come after
    // counter 9.
    EXPECT_EQ(billingCounterOrder("9"), 9);
    EXPECT_EQ(billingCounterOrder("W"), 10);
    EXPECT_EQ(billingCounterOrder("?"), 11);
}

// Counter 1 sells 100 + 40 + 25 + 60 + 12 + 9 = 246 over six bills. The split bill of counter 2
// spreads its 150 over cash, card and credit but counts as one bill, giving 396 over seven. The
// pending 70 stays out of both figures and enters only the header total, 396 + 70 = 466.
TEST(CounterReport, ColumnsPendingAndVoidsPerCounter) {
    auto split = bill("ZRBC20001", std::nullopt, "Split", 150);
    split->splitCash = 100;
    split->splitCard = 30;
    split->splitCredit = 20;
    split->discountAmount = 5;
    const ReportBillList live = {
        bill("ZRB0001", QStringLiteral("1"), "Cash", 100),
        bill("ZRB0002", QStringLiteral("1"), "UPI", 40),
        bill("ZRB0003", QStringLiteral("1"), "COD", 25),
        bill("ZRB0004", QStringLiteral("1"), "TalabatSettlement", 60),
        bill("ZRB0005", QStringLiteral("1"), "Voucher", 12),
        bill("ZRB0006", QStringLiteral("1"), "Credit", 9),
        split,
        bill("ZRBC30001", std::nullopt, "Pending", 70),  // counter 3 has only a pay-later bill
    };
    // Counter 5 gets a row although the settings name three counters: a bill or a void is enough.
    const ReportBillList voided = {bill("ZRBC50001", std::nullopt, "Cash", 33)};  // counter 5: only a void
    const BillingCounterReport r = billingCounterReportOf(live, voided, counters(3));
    ASSERT_EQ(r.rows.size(), 4u);
    const BillingCounterRow &one = r.rows[0];
    EXPECT_EQ(one.label, QStringLiteral("Counter 1"));
    EXPECT_EQ(one.bills, 6);
    EXPECT_EQ(one.sales, 246);
    EXPECT_EQ(one.cash, 100);
    EXPECT_EQ(one.upi, 40);
    EXPECT_EQ(one.cod, 25);
    EXPECT_EQ(one.online, 60);
    EXPECT_EQ(one.other, 12);
    EXPECT_EQ(one.credit, 9);
    EXPECT_FALSE(one.includesWindowsTill);
    const BillingCounterRow &two = r.rows[1];
    EXPECT_EQ(two.key, QStringLiteral("2"));
    EXPECT_EQ(two.cash, 100);
    EXPECT_EQ(two.card, 30);
    EXPECT_EQ(two.credit, 20);
    EXPECT_EQ(two.upi, 0);
    EXPECT_EQ(two.discounts, 5);
    const BillingCounterRow &three = r.rows[2];
    EXPECT_EQ(three.bills, 0);
    EXPECT_EQ(three.sales, 0);
    EXPECT_EQ(three.pendingCount, 1);
    EXPECT_EQ(three.pendingTotal, 70);
    const BillingCounterRow &five = r.rows[3];
    EXPECT_EQ(five.voidCount, 1);
    EXPECT_EQ(five.voidTotal, 33);
    EXPECT_EQ(r.totalSales, 396);
    EXPECT_EQ(r.totalBills, 7);
    EXPECT_EQ(r.pendingTotal, 70);
    EXPECT_EQ(r.headerTotalSales(), 466);
}

// With one counter set, the W series keeps its own row, and counter 1 has none because no bill
// names it. With two, its 10 moves to counter 1, creating that row and marking it. Bills with a
// foreign prefix stay unknown either way.
TEST(CounterReport, WindowsTillFoldsIntoCounterOneWithSeveralCounters) {
    const ReportBillList live = {bill("ZRBW0001", std::nullopt, "Cash", 10),
                                 bill("ZRB0002", QStringLiteral("2"), "Cash", 20),
                                 bill("XYZ0001", std::nullopt, "Cash", 5)};
    const BillingCounterReport single = billingCounterReportOf(live, {}, counters(1));
    QStringList labels;
    for (const auto &row : single.rows) labels << row.label;
    EXPECT_EQ(labels, QStringList({"Counter 2", "Windows Till", "Unknown"}));
    EXPECT_FALSE(single.rows[0].includesWindowsTill);

    const BillingCounterReport several = billingCounterReportOf(live, {}, counters(2));
    labels.clear();
    for (const auto &row : several.rows) labels << row.label;
    EXPECT_EQ(labels, QStringList({"Counter 1", "Counter 2", "Unknown"}));
    EXPECT_TRUE(several.rows[0].includesWindowsTill);
    EXPECT_EQ(several.rows[0].sales, 10);
    // A voided bill of the single-till series folds too.
    const BillingCounterReport voidOnly =
        billingCounterReportOf({}, {bill("ZRBW0009", std::nullopt, "Cash", 4)}, counters(2));
    ASSERT_EQ(voidOnly.rows.size(), 1u);
    EXPECT_TRUE(voidOnly.rows[0].includesWindowsTill);
    EXPECT_EQ(voidOnly.rows[0].voidCount, 1);
}

// The station comes from the item's category, trimmed and in capitals; without a category or a
// station it is KITCHEN. Mojito sells 2 × 3 = 6 at 10 + 5, or 90. The kitchen takes 100 + 50 + 4 ×
// 5 = 170.
TEST(CounterReport, KitchenStationsAndStock) {
    Category bar;
    bar.id = "c-bar";
    bar.counter = QStringLiteral("  bar ");
    Category mains;
    mains.id = "c-mains";
    MenuItem mojito;
    mojito.id = "mojito";
    mojito.name = "Mojito";
    mojito.categoryId = "c-bar";
    mojito.counter = QStringLiteral("GRILL");  // the item's own station is not consulted
    mojito.stock = 5;
    MenuItem curry;
    curry.id = "curry";
    curry.name = "Curry";
    curry.categoryId = "c-mains";
    curry.stock = 0;
    MenuItem bread;
    bread.id = "bread";
    bread.name = "Bread";
    bread.categoryId = "c-gone";
    const std::vector<Category> categories = {bar, mains};
    const std::vector<MenuItem> items = {mojito, curry, bread};

    auto b1 = bill("B1", std::nullopt, "Cash", 0);
    b1->items = {line("mojito", 10, 2, 3, 5), line("deleted-item", 100, 1)};
    auto b2 = bill("B2", std::nullopt, "Cash", 0);
    b2->items = {line("curry", 50, 1), line("bread", 5, 4)};
    auto voided = bill("B3", std::nullopt, "Cash", 0);
    // This bill sits in the live list on purpose: the tally itself must skip it, or the bar would
    // gain 1000.
    voided->isCancelled = true;
    voided->items = {line("mojito", 1000, 1)};
    const ReportBillList live = {b1, b2, voided};

    const auto sales = salesTallyOf(live, DateRange{DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 1)}).byMenuItem;
    const CounterReport report = counterReportOf(sales, categories, items);
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_EQ(report.rows[0], (CounterSales{"KITCHEN", 170, 6}));  // deleted item, mains, unknown category
    EXPECT_EQ(report.rows[1], (CounterSales{"BAR", 90, 6}));
    EXPECT_EQ(report.totalRevenue, 260);

    // Only items with a stock figure are listed. Curry's 0 is a figure and stays, bread has none
    // and drops out. Mojito shows 6 sold against a stock of 5, with no adjustment.
    const std::vector<StockRow> stock = stockReportOf(sales, categories, items);
    ASSERT_EQ(stock.size(), 2u);
    EXPECT_EQ(stock[0], (StockRow{"Curry", "KITCHEN", 0, 1}));
    EXPECT_EQ(stock[1], (StockRow{"Mojito", "BAR", 5, 6}));
}
