/*
 * Checks three report figures on small hand-made inputs: the profit and loss statement, sales per
 * category and the six-month comparison. The first two work on values handed in, the category
 * sales through the per-item figures of salesTallyOf. The comparison is given only the current
 * time, so its fixture first stores bills under a fixed zone and clock.
 */
#include "features/reports/category_pnl.h"

#include "core/database/repositories/bill_repository.h"
#include "core/utils/clock.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

// Each case starts from 1000 - 100 = 900 revenue and 900 - 200 = 700 gross profit. The mixed case
// then takes 300 as labour and 100 + 50 as other expenses, leaving 250.
TEST(PnlStatementTest, LabourIsTheSalaryAndTheRestIsOtherExpenses) {
    const struct {
        const char *name;
        std::vector<std::pair<QString, double>> expenses;
        double labour;
        double other;
        double net;
    } cases[] = {
        {"no expenses: net is gross", {}, 0, 0, 700},
        {"salary only", {{"Salary", 300}}, 300, 0, 400},
        {"mixed", {{"Rent", 100}, {"Salary", 300}, {"Gas", 50}}, 300, 150, 250},
    };
    for (const auto &c : cases) {
        const PnlStatement p = pnlStatementOf(1000, 100, 200, c.expenses);
        EXPECT_DOUBLE_EQ(p.revenue, 900) << c.name;
        EXPECT_DOUBLE_EQ(p.grossProfit, 700) << c.name;
        EXPECT_DOUBLE_EQ(p.labour, c.labour) << c.name;
        EXPECT_DOUBLE_EQ(p.otherExpenses, c.other) << c.name;
        EXPECT_DOUBLE_EQ(p.netProfit, c.net) << c.name;
    }
}

BillItem line(const QString &item, int64_t qty, double price, int64_t parcelQty = 1) {
    BillItem l;
    l.menuItemId = item;
    l.name = item;
    l.quantity = qty;
    l.price = price;
    l.parcelQty = parcelQty;
    return l;
}

// A line sells quantity times parcelQty, so tikka gives 2 + 3 × 2 = 8 at 100 each. The deleted
// item has no menu entry and the orphan's category is not in the list; both share one row of 40 +
// 30 = 70.
TEST(CategorySalesTest, LinesCountByCategoryNameWithDeletedItemsUnderOther) {
    std::vector<Category> categories(2);
    categories[0].id = "c1";
    categories[0].name = "Starters";
    categories[1].id = "c2";
    categories[1].name = "Drinks";
    std::vector<MenuItem> items(3);
    items[0].id = "tikka";
    items[0].categoryId = "c1";
    items[1].id = "lassi";
    items[1].categoryId = "c2";
    items[2].id = "orphan";
    items[2].categoryId = "gone";
    auto bill = std::make_shared<Bill>();
    bill->discountAmount = 500;  // discounts do not enter
    bill->items = {line("tikka", 2, 100), line("tikka", 3, 100, 2), line("lassi", 1, 60), line("deleted", 1, 40),
                   line("orphan", 1, 30)};
    const auto sales = salesTallyOf({bill}, DateRange{DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 1)}).byMenuItem;
    const auto rows = categorySalesOf(sales, categories, items);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (CategorySalesRow{"Starters", 8, 800}));
    EXPECT_EQ(rows[1], (CategorySalesRow{"Other", 2, 70}));
    EXPECT_EQ(rows[2], (CategorySalesRow{"Drinks", 1, 60}));
}

class MonthlyCompareTest : public ::testing::Test {
protected:
    // Declared before the clock because members are built in this order and the clock's start is
    // worked out in local time.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    ScopedManualClock clock{DateTime::local(2026, 1, 20, 12).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
    void store(const QString &id, const DateTime &at, double total, bool voided = false) {
        auto b = std::make_shared<Bill>();
        b->id = id;
        b->billNumber = id;
        b->dateTime = at;
        b->total = total;
        b->isCancelled = voided;
        runTask(BillRepository().save(b));
    }
};

// July's bill falls an hour before the window and August's on its first instant. Months without
// counted bills, such as December with its void, keep a row of zeros, so October is always row 2
// with 50 + 25 = 75.
TEST_F(MonthlyCompareTest, SixMonthsAcrossTheYearEndWithoutVoidsOrLaterMonths) {
    store("july", DateTime::local(2025, 7, 31, 23), 999);
    store("august", DateTime::local(2025, 8, 1), 100);
    store("october", DateTime::local(2025, 10, 15), 50);
    store("october2", DateTime::local(2025, 10, 16), 25);
    store("voided", DateTime::local(2025, 12, 5), 400, true);
    store("january", DateTime::local(2026, 1, 20, 11), 70);
    store("february", DateTime::local(2026, 2, 2), 300);
    const auto rows = monthlyCompareOf(DateTime::now());
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.front().month, DateTime::local(2025, 8, 1));
    EXPECT_EQ(rows.back().month, DateTime::local(2026, 1, 1));
    const std::vector<std::pair<int64_t, double>> expected{{1, 100}, {0, 0}, {2, 75}, {0, 0}, {0, 0}, {1, 70}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].orders, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(rows[i].sales, expected[i].second) << i;
    }
}

}  // namespace
