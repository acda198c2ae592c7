/*
 * Checks the functions that turn report figures into what the report screens draw: chart columns,
 * breakdown rows, counter texts, stock words, bill history rows and order audit lines. Inputs are
 * built by hand and no database or widget is involved, so each expected text or height follows
 * from the numbers beside it. The bill history model is the one stateful subject; its test feeds
 * it successive bill lists and watches the signals a view would receive. Tests that print or sort
 * local dates set a time zone first.
 */
#include "features/report_screens/bill_history_list_model.h"
#include "features/report_screens/order_audit_model.h"
#include "features/report_screens/report_cards_model.h"

#include "core/region/region_config.h"
#include "features/expenses/expense_category_icon.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::report_screens;
using features::reports::DaySales;

namespace {

// Bars scale against the largest amount, which gets 110: 800 draws 110, 400 draws 400 / 800 × 110
// = 55, and an hour without sales draws a stub of 2. The peak hour is passed in by the caller and
// is not derived from the amounts.
TEST(ReportChartsTest, HourlyColumnsDrawEveryHourWithStubsAndOnlyThePeakHourHighlighted) {
    EXPECT_TRUE(hourlyColumns({}, 0).empty());
    std::vector<std::pair<int, double>> zeros;
    for (int h = 0; h < 24; ++h) zeros.push_back({h, 0});
    EXPECT_TRUE(hourlyColumns(zeros, 5).empty()) << "all-zero hours show No sales data, not 24 stubs";

    // The peak is the hour with most bills (13), not the tallest bar (19).
    const auto columns = hourlyColumns({{13, 400}, {19, 800}}, 13);
    ASSERT_EQ(columns.size(), 24u);
    EXPECT_EQ(columns[19].barHeight, 110);
    EXPECT_EQ(columns[13].barHeight, 55);
    EXPECT_EQ(columns[0].barHeight, 2);
    EXPECT_EQ(columns[23].axisLabel, "23");
    // Adds up the flags, so a second highlighted column would show as 2.
    int peaks = 0;
    for (const auto &c : columns) peaks += c.peak;
    EXPECT_EQ(peaks, 1);
    EXPECT_TRUE(columns[13].peak);

    // Hour 3 is named as the peak but has no amount, so its stub must stay plain.
    const auto quiet = hourlyColumns({{9, 100}}, 3);
    for (const auto &c : quiet) EXPECT_FALSE(c.peak) << "a peak hour that sold nothing highlights no column";
    // 1 / 1000 × 110 is 0.11, which is raised to the minimum of 2.
    EXPECT_EQ(chartBarHeight(1, 1000), 2) << "never lower than 2";
}

// The days arrive as 3, 1, 2 and must come out by date. Both days at 500 tie for the maximum and
// both are peaks, unlike the hourly chart with its single one. A lone day with zero sales gives no
// columns.
TEST(ReportChartsTest, DailyColumnsOldestFirstEveryMaximumAPeak) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const auto columns = dailyColumns({{DateTime::local(2026, 3, 3), 500},
                                       {DateTime::local(2026, 3, 1), 500},
                                       {DateTime::local(2026, 3, 2), 0}});
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].axisLabel, "1");
    EXPECT_EQ(columns[2].axisLabel, "3");
    EXPECT_TRUE(columns[0].peak);
    EXPECT_FALSE(columns[1].peak);
    EXPECT_TRUE(columns[2].peak);
    EXPECT_EQ(columns[1].barHeight, 2);
    EXPECT_TRUE(dailyColumns({{DateTime::local(2026, 3, 1), 0}}).empty());
}

// Reduces rows to their keys, so one comparison covers which rows exist and their order.
QStringList keysOf(const std::vector<BreakdownRow> &rows) {
    QStringList keys;
    for (const auto &r : rows) keys << r.key;
    return keys;
}

// Cash and Card have rows whatever their amounts, and the flag adds UPI to them for India. Other
// methods need an amount: Zomato at 0 is dropped, and so is UPI outside India.
TEST(ReportCardsTest, PaymentRowsByRegion) {
    const KeyedAmounts<double> breakdown{{"Cash", 300}, {"UPI", 0}, {"Card", 100}, {"Pending", 50},
                                         {"Munch:On", 25}, {"Zomato", 0}, {"Foodpanda Settlement", 25}};
    const auto india = paymentRows(breakdown, 500, true);
    EXPECT_EQ(keysOf(india), QStringList({"Cash", "UPI", "Card", "Pending", "Munch:On", "Foodpanda Settlement"}));
    EXPECT_EQ(keysOf(paymentRows(breakdown, 500, false)),
              QStringList({"Cash", "Card", "Pending", "Munch:On", "Foodpanda Settlement"}));
    // Cash and Card are missing from this map and still get rows, while UPI earns its own with 10.
    EXPECT_EQ(keysOf(paymentRows({{"UPI", 10}}, 10, false)), QStringList({"Cash", "UPI", "Card"}));
    EXPECT_EQ(india[4].color, QColor(0x14B8A6)) << "a partner's settlements are teal";
    EXPECT_EQ(india[5].color, QColor(0x8B5CF6)) << "an unknown channel's settlement is a custom method";
    // Cash's share of the whole, 300 / 500.
    EXPECT_DOUBLE_EQ(india[0].fill, 0.6);
    // The whole is the divisor, so zero has to be caught and not passed on to the bar as infinity.
    EXPECT_DOUBLE_EQ(paymentRows(breakdown, 0, true)[0].fill, 0) << "an empty bar without a whole";
}

// Rent leads with 300. Gas and Water tie at 100 and keep their input order, so the sort has to be
// stable. The icon lookup is an optional argument; without it the rows carry no glyph.
TEST(ReportCardsTest, CategoryRowsLargestFirstWithTheirCategoriesIcons) {
    const std::vector<std::pair<QString, double>> breakdown = {{"Gas", 100}, {"Rent", 300}, {"Water", 100}};
    const auto rows = categoryRows(breakdown, 500, &features::expenses::expenseCategoryIcon);
    EXPECT_EQ(keysOf(rows), QStringList({"Rent", "Gas", "Water"})) << "ties keep their order";
    EXPECT_EQ(rows[0].glyph, std::optional<Icon::Name>(Icon::home));
    EXPECT_EQ(rows[1].glyph, std::optional<Icon::Name>(Icon::localFireDepartment));
    EXPECT_EQ(rows[2].glyph, std::optional<Icon::Name>(Icon::category));
    EXPECT_DOUBLE_EQ(rows[0].fill, 0.6);
    EXPECT_FALSE(categoryRows(breakdown, 500)[0].glyph.has_value()) << "no icons asked, the dot stays";
}

// The first number of each pair decides: 1 against 3 gives 25% and 75%. Sharing by the second, 900
// against 100, would give 90%. An untouched split has nothing to divide by and gives 0 for both,
// so the two shares need not add up to 100.
TEST(ReportCardsTest, VegSharesByQuantity) {
    features::reports::VegNonVeg split;
    EXPECT_EQ(vegShare(split).vegPercent, 0);
    EXPECT_EQ(vegShare(split).nonVegPercent, 0);
    split.veg = {1, 900};
    split.nonVeg = {3, 100};
    EXPECT_EQ(vegShare(split).vegPercent, 25);
    EXPECT_EQ(vegShare(split).nonVegPercent, 75);
}

// The average is sales over bills, 250 / 1, and the share is sales over the total passed in, 250 /
// 1000 = 25%. The UAE text leaves UPI out when it has no amount; India's lists it regardless.
TEST(ReportCardsTest, BillingCounterTexts) {
    features::reports::BillingCounterRow row;
    row.label = "Counter 1";
    row.bills = 1;
    row.sales = 250;
    row.cash = 200;
    row.card = 50;
    row.discounts = 20;
    const auto &uae = RegionConfig::uae();
    auto texts = billingCounterRowTexts(row, 1000, uae);
    EXPECT_EQ(texts.summary, QStringLiteral("1 bill  ·  avg AED 250.00  ·  25% of sales"));
    EXPECT_EQ(texts.payments, QStringLiteral("Cash AED 200.00   Card AED 50.00"));
    EXPECT_EQ(texts.exceptions, QStringLiteral("discounts AED 20.00"));
    const auto india = billingCounterRowTexts(row, 1000, RegionConfig::india());
    EXPECT_TRUE(india.payments.contains(QStringLiteral("UPI"))) << "India always lists UPI";

    // No bills and a zero total exercise both divisions: average, share and fill must come out as
    // 0. Pay-later and voided amounts appear among the exceptions and do not enter the sales.
    features::reports::BillingCounterRow empty;
    empty.label = "Counter 2";
    empty.pendingCount = 2;
    empty.pendingTotal = 80;
    empty.voidCount = 1;
    empty.voidTotal = 30;
    empty.includesWindowsTill = true;
    texts = billingCounterRowTexts(empty, 0, uae);
    EXPECT_EQ(texts.summary, QStringLiteral("0 bills  ·  avg AED 0.00  ·  0% of sales  ·  incl. Windows till"));
    EXPECT_EQ(texts.exceptions, QStringLiteral("pay later 2 (AED 80.00)   ·   voided 1 (AED 30.00)"));
    EXPECT_EQ(texts.fill, 0);

    features::reports::BillingCounterReport report;
    report.rows = {row};
    report.totalBills = 1;
    report.totalSales = 250;
    // A pending count without a pending amount is not enough for a footnote; the amount set
    // further down brings it out.
    report.pendingCount = 1;
    auto header = billingCounterTexts(report, uae);
    EXPECT_EQ(header.header, QStringLiteral("1 bill  ·  1 counter"));
    EXPECT_TRUE(header.footnote.isEmpty()) << "no footnote without unsettled money";
    report.pendingTotal = 40;
    header = billingCounterTexts(report, uae);
    // The footnote reconciles the two totals: 250 + 40 = 290. It is matched by its start, so
    // wording after the sum can change without failing here.
    EXPECT_TRUE(header.footnote.startsWith(QStringLiteral(
        "Counter takings AED 250.00  +  pay later not yet settled AED 40.00 (1 bill)  =  Total Sales AED 290.00. ")));
}

// The cases sit on the edges: 0 and below is Out, 1 to 5 is Low, 6 is OK. The item list has its
// edge at 15: fifteen items need no button, the sixteenth brings one, and expanding turns it into
// the way back.
TEST(ReportCardsTest, StockStatusAndItemListButton) {
    const struct {
        int64_t left;
        const char *word;
    } cases[] = {{-2, "Out"}, {0, "Out"}, {1, "Low"}, {5, "Low"}, {6, "OK"}};
    for (const auto &c : cases) EXPECT_EQ(stockStatus(c.left).word, c.word) << c.left;
    EXPECT_EQ(itemListView(15, false).shown, 15);
    EXPECT_EQ(itemListView(15, false).button, "");
    EXPECT_EQ(itemListView(16, false).shown, 15);
    EXPECT_EQ(itemListView(16, false).button, "SHOW ALL 16 ITEMS");
    EXPECT_EQ(itemListView(16, true).shown, 16);
    EXPECT_EQ(itemListView(16, true).button, "SHOW TOP 15");
}

// The shown limit may exceed the count, as with 21 bills and a limit of 70. Lists that fit within
// the first 20 get neither text, so "All … shown" appears only after something was loaded. With 70
// bills and 20 shown, 70 − 20 = 50 remain.
TEST(BillHistoryModelTest, FooterByCountAndShown) {
    const struct {
        int64_t bills;
        int64_t shown;
        BillHistoryFooter footer;
    } cases[] = {
        {20, 20, {}},
        {21, 20, {"Load more  (1 more)", ""}},
        {21, 70, {"", "All 21 bills shown"}},
        {70, 20, {"Load more  (50 more)", ""}},
        {70, 70, {"", "All 70 bills shown"}},
        {0, 20, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(billHistoryFooter(c.bills, c.shown), c.footer) << c.bills << "/" << c.shown;
}

TEST(BillHistoryModelTest, RowsAndLoadMoreAppendInPlace) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    std::vector<std::shared_ptr<Bill>> bills;
    // Bill numbers run down from B-25 to B-1. Index 1 has no payment method and index 2 is voided,
    // for the row checks below.
    for (int i = 0; i < 25; ++i) {
        auto b = std::make_shared<Bill>();
        b->billNumber = QStringLiteral("B-%1").arg(25 - i);
        b->dateTime = DateTime::local(2026, 3, 5, 19, 42);
        b->orderType = "Dining";
        b->paymentMethod = i == 1 ? QString() : QStringLiteral("Cash");
        b->total = 100;
        b->isCancelled = i == 2;
        bills.push_back(b);
    }
    const auto row = billHistoryRow(*bills[0], RegionConfig::india());
    EXPECT_EQ(row.detail, QStringLiteral("5 Mar · 7:42 PM · Dining · Cash"));
    // An empty payment method takes its separator with it.
    EXPECT_EQ(billHistoryRow(*bills[1], RegionConfig::india()).detail, QStringLiteral("5 Mar · 7:42 PM · Dining"));
    EXPECT_TRUE(billHistoryRow(*bills[2], RegionConfig::india()).voided);

    BillHistoryListModel model;
    model.setBills(bills, 20, RegionConfig::india());
    EXPECT_EQ(model.rowCount(), 20);
    // Connected after the first fill, so that fill is not counted.
    int resets = 0, inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
        inserted += last - first + 1;
    });
    // The same bills under a higher limit: rows 20 to 24 are inserted, five in all. A reset here
    // would make an attached view drop its selection and current item.
    model.setBills(bills, 70, RegionConfig::india());
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_EQ(inserted, 5) << "load more appends the new rows";
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.footer().allShown, "All 25 bills shown");
    EXPECT_EQ(model.billAt(24), bills[24]);
    // Another period's bills replace the rows.
    bills.erase(bills.begin());
    // With the first bill gone, 24 remain and each row holds a different bill, so a reset is
    // right. The limit is back at 20, leaving 4 to load.
    model.setBills(bills, 20, RegionConfig::india());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 20);
    EXPECT_EQ(model.footer().loadMore, "Load more  (4 more)");
    // A shown bill voided in place, and the other region, write their rows again.
    bills[0]->isCancelled = true;
    // The list holds the same pointers as before, so comparing pointers alone would miss the
    // change.
    model.setBills(bills, 20, RegionConfig::india());
    EXPECT_TRUE(model.data(model.index(0), BillHistoryListModel::voidedRole).toBool());
    model.setBills(bills, 20, RegionConfig::uae());
    EXPECT_EQ(model.data(model.index(1), BillHistoryListModel::totalRole).toString(), RegionConfig::uae().money(100));
}

// Every edit shares order o1, number 17 and one time; cases vary the action, quantity, price and
// bill number. A cancellation's item name already lists the whole order with its quantities, which
// the row texts depend on.
features::cashier::OrderEdit edit(const QString &action, int64_t qty, double price, const QString &bill = {}) {
    features::cashier::OrderEdit e;
    e.action = action;
    e.quantity = qty;
    e.price = price;
    e.itemName = action == "cancelled" ? QStringLiteral("2x Tea, 1x Samosa") : QStringLiteral("Paneer Tikka");
    e.orderId = "o1";
    e.orderNumber = "17";
    e.billNumber = bill;
    e.at = DateTime::local(2026, 3, 5, 19, 42);
    return e;
}

// The value is the sum of quantity × price, with signs kept. The second case is 100 + 50 + 20 =
// 170, and the third is −40 + 60 = 20, where a revised bill lowers the value yet counts as a line.
// A kind with no edits is left out of the counts.
TEST(OrderAuditModelTest, HeaderCountsAndValue) {
    const struct {
        const char *name;
        std::vector<features::cashier::OrderEdit> edits;
        QString counts;
        double value;
    } cases[] = {
        {"one cancellation", {edit("cancelled", 3, 20)}, "1 order cancelled", 60},
        {"one removed, two cancelled",
         {edit("removed", 1, 100), edit("cancelled", 1, 50), edit("cancelled", 2, 10)},
         QStringLiteral("1 line removed  ·  2 orders cancelled"),
         170},
        {"a lowered bill counts as a removed line", {edit("bill_revised", 1, -40), edit("removed", 2, 30)},
         "2 lines removed", 20},
    };
    for (const auto &c : cases) {
        const AuditHeader header = auditHeader(c.edits);
        EXPECT_EQ(header.counts, c.counts) << c.name;
        EXPECT_DOUBLE_EQ(header.value, c.value) << c.name;
    }
}

// The bill number is looked for on the edit first, then by order id in the map, and is otherwise
// empty, which makes the row name the order as not billed.
TEST(OrderAuditModelTest, RowsNameTheBillOrTheUnbilledOrder) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const QHash<QString, QString> numbers{{"o1", "INV-9"}};
    auto own = edit("removed", 2, 30, "INV-3");
    EXPECT_EQ(auditBillNumber(own, numbers), "INV-3") << "an edit's own number wins";
    auto later = edit("removed", 2, 30);
    EXPECT_EQ(auditBillNumber(later, numbers), "INV-9");
    // Order o2 is not in the map, so neither source has a number.
    later.orderId = "o2";
    EXPECT_EQ(auditBillNumber(later, numbers), "");
    // The padding must be trimmed before the name joins the detail line.
    later.by = "  Anita ";
    auto row = auditRowTexts(later, "");
    EXPECT_EQ(row.text, "2x Paneer Tikka");
    EXPECT_EQ(row.detail, QStringLiteral("Order #17 (not billed)  ·  05 Mar  7:42 PM  ·  Anita"));
    EXPECT_EQ(row.reason, "Reason: ");
    // A cancellation prints its item list as it is; a "3x" in front would be wrong. With no name
    // on the edit the detail ends at the time. The amount is 3 × 20.
    row = auditRowTexts(edit("cancelled", 3, 20), "INV-3");
    EXPECT_TRUE(row.cancelled);
    EXPECT_EQ(row.text, "2x Tea, 1x Samosa");
    EXPECT_EQ(row.detail, QStringLiteral("Bill INV-3  ·  05 Mar  7:42 PM"));
    EXPECT_DOUBLE_EQ(row.amount, 60);
}

}  // namespace
