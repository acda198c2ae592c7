/*
 * Checks the pure functions that turn bills, parties and stock items into what the purchase tabs
 * show. Bills go through billsView, which derives the category chips and applies the search and
 * the chosen chip together; parties become a list of dues; rates are joined to the stock list. The
 * inputs are built in memory by small helpers, so no cloud, box or widget takes part, and the
 * order of the tests does not matter. Month stepping and the swipe between tabs are checked at
 * their limits.
 */
#include "features/purchases/purchase_list_model.h"
#include "features/purchases/purchase_period.h"
#include "features/purchases/purchase_tabs_model.h"

#include <gtest/gtest.h>

using namespace features::purchases;

namespace {

// An absent category and an empty one are different inputs here, and the tests use both. The
// quantity is fixed at 2.5 kg so that the texts show a decimal.
PurchaseItem line(const QString &name, std::optional<QString> category, std::optional<QString> stockId = std::nullopt) {
    PurchaseItem item;
    item.name = name;
    item.category = std::move(category);
    item.inventoryItemId = std::move(stockId);
    item.qty = 2.5;
    item.unit = QStringLiteral("kg");
    return item;
}

// The supplier's invoice number is derived from the bill number, so "pi-000" finds it through
// either field, while "inv-pi-0002" can match just the invoice number.
PurchaseBill bill(const QString &number, const QString &supplier, std::vector<PurchaseItem> items) {
    PurchaseBill b;
    b.number = number;
    b.supplierName = supplier;
    b.supplierInvoiceNo = QStringLiteral("INV-") + number;
    b.date = DateTime::local(2025, 3, 6);
    b.items = std::move(items);
    return b;
}

TEST(PurchaseBillsView, ChipsFollowTheCategoriesOfTheLines) {
    // Maps a stock item's id to its category; a line without a category of its own is looked up
    // here through its link.
    const StockCategories stock = {{QStringLiteral("s-fish"), QStringLiteral("Meat")}};
    // One category only: no chips.
    EXPECT_TRUE(billsView({bill("PI-0001", "A", {line("Onion", "Vegetables")})}, stock, {}, kAllCategories).chips.isEmpty());

    const std::vector<PurchaseBill> bills = {
        bill("PI-0003", "Fresh Farms", {line("Onion", "Vegetables"), line("seabass", std::nullopt, "s-fish")}),
        bill("PI-0002", "", {line("Napkins", std::nullopt), line("Cheese", "Dairy")}),
        bill("PI-0001", "Metro", {line("Sourdough", "bakery"), line("Basmati", "Bulk"), line("", QString())}),
    };
    const BillsView all = billsView(bills, stock, {}, kAllCategories);
    // "bakery" comes after "Bulk" because the comparison is case-sensitive: a capital B has a
    // lower code than a small b. "Other" stands before both since it counts as a built-in.
    EXPECT_EQ(all.chips, QStringList({"All", "Vegetables", "Meat", "Dairy", "Other", "Bulk", "bakery"}))
        << "built-ins in their order, then the rest by character codes";
    // The view returns positions in the list it was given, not copies of the bills, so they are
    // valid only for that same list.
    EXPECT_EQ(all.shown, std::vector<int>({0, 1, 2}));

    // The search and the chip must both match. "onion" is in the first bill and "Dairy" in the
    // second, so together they leave nothing, and the message then names the search, exactly as
    // typed with its blanks.
    struct Case {
        QString search;
        QString chosen;
        std::vector<int> shown;
        QString chosenAfter;
        QString message;
    } cases[] = {
        {"pi-000", "All", {0, 1, 2}, "All", ""},
        {"  SEAbass ", "All", {0}, "All", ""},          // a line's name, ignoring case and blanks
        {"inv-pi-0002", "All", {1}, "All", ""},         // the supplier's invoice number
        {"metro", "All", {2}, "All", ""},
        {"", "Meat", {0}, "Meat", ""},                  // through the stock item's category
        {"", "Other", {1, 2}, "Other", ""},             // no category, no stock item; an empty one too
        {"", "Seafood", {0, 1, 2}, "All", ""},          // a chip that is gone falls back to All
        {"", "Dairy", {1}, "Dairy", ""},
        {"onion", "Dairy", {}, "Dairy", "No purchases match \"onion\""},
        {"Zzz ", "All", {}, "All", "No purchases match \"Zzz \""},
    };
    for (const Case &c : cases) {
        const BillsView view = billsView(bills, stock, c.search, c.chosen);
        EXPECT_EQ(view.shown, c.shown) << c.search.toStdString() << " / " << c.chosen.toStdString();
        EXPECT_EQ(view.chosen, c.chosenAfter) << c.search.toStdString();
        EXPECT_EQ(view.message, c.message) << c.search.toStdString();
    }
    // Only the category narrows: the category message.
    const std::vector<PurchaseBill> two = {bill("PI-0009", "A", {line("Onion", "Vegetables")}),
                                           bill("PI-0008", "B", {line("Milk", "Dairy")})};
    // A search of blanks counts as no search, so the chip alone decides and leaves the Milk bill
    // at position 1.
    EXPECT_EQ(billsView(two, {}, QStringLiteral("   "), QStringLiteral("Dairy")).shown, std::vector<int>({1}));
    EXPECT_TRUE(billsView({}, {}, {}, kAllCategories).noBills);
}

TEST(PurchaseBillsView, CardAndDetailTexts) {
    PurchaseBill noSupplier = bill("PI-0004", "", {});
    EXPECT_EQ(cardSubtitle(noSupplier), QStringLiteral("No supplier · 06/03/2025 · 0 item(s)"));
    EXPECT_EQ(detailLineText(line("Onion", std::nullopt)), QStringLiteral("Onion  ×2.5 kg"));
    PurchaseItem whole = line("Rice", std::nullopt);
    // A whole quantity is shown without decimals, 12 and not 12.0, whereas the rate rows further
    // down print the stock as 12.0.
    whole.qty = 12;
    EXPECT_EQ(detailLineText(whole), QStringLiteral("Rice  ×12 kg"));
    // No "Other" in the detail badge.
    EXPECT_FALSE(badgeCategoryOf(line("Napkins", std::nullopt), {}));
    // The line's own category is an empty string, which counts as missing, so the linked stock
    // item's category is used.
    EXPECT_EQ(badgeCategoryOf(line("seabass", QString(), "s1"), {{"s1", "Meat"}}), QStringLiteral("Meat"));
    // The same line gives no badge above but "Other" here: the filter needs a group for it, the
    // badge does not.
    EXPECT_EQ(categoryOf(line("Napkins", std::nullopt), {}), QStringLiteral("Other"));
}

// The comparison takes month and year together. January 2025 may still move forward although its
// month number equals today's, and stepping back from January 2026 has to change the year as well.
TEST(PurchaseSummaryTabs, MonthSwitcherStopsAtThisMonth) {
    const DateTime today = DateTime::local(2026, 1, 20, 15);
    EXPECT_EQ(monthTitle(DateTime::local(2026, 1, 1)), QStringLiteral("Jan 2026"));
    EXPECT_FALSE(canShowNextMonth(DateTime::local(2026, 1, 1), today));
    EXPECT_TRUE(canShowNextMonth(DateTime::local(2025, 12, 1), today));
    EXPECT_TRUE(canShowNextMonth(DateTime::local(2025, 1, 1), today)) << "same month, another year";
    EXPECT_EQ(monthTitle(shiftMonth(DateTime::local(2026, 1, 1), -1)), QStringLiteral("Dec 2025"));
}

// "got" lowers a balance and "gave" raises it. 50 - 300 = -250 makes 250 owed, "Settled" comes to
// 0 and "Owes us" to +80, so neither is listed. The total is 1200 + 250 + 0.01 = 1450.01, which
// shows that even one hundredth counts as a due.
TEST(PurchaseSummaryTabs, SupplierDuesListEveryPartyBelowZeroLargestFirst) {
    auto party = [](const char *name, std::vector<std::pair<const char *, double>> entries) {
        auto p = std::make_shared<Party>();
        p->name = QString::fromUtf8(name);
        p->phone = QStringLiteral("050");
        for (const auto &[type, amount] : entries)
            p->entries.push_back(PartyEntry{QStringLiteral("e"), amount, QString::fromUtf8(type), DateTime::now(), {}});
        return p;
    };
    const SupplierDues dues = supplierDues({
        party("Settled", {{"got", 100}, {"gave", 100}}),
        party("Small", {{"got", 0.01}}),
        party("Customer owed", {{"got", 300}, {"gave", 50}}),
        party("Big", {{"got", 1200}}),
        party("Owes us", {{"gave", 80}}),
    });
    ASSERT_EQ(dues.rows.size(), 3u);
    EXPECT_EQ(dues.rows[0].name, QStringLiteral("Big"));
    EXPECT_EQ(dues.rows[1].name, QStringLiteral("Customer owed"));
    EXPECT_DOUBLE_EQ(dues.rows[1].owed, 250);
    EXPECT_EQ(dues.rows[2].name, QStringLiteral("Small"));
    EXPECT_DOUBLE_EQ(dues.totalToPay, 1450.01);
}

// A row needs both a stock item and a rate. Onion has no rate and "gone" has no item, so two rows
// remain, in the order of the stock list rather than of the rates.
TEST(PurchaseSummaryTabs, RateRowsFollowTheStockListAndShowBothUnits) {
    auto item = [](const char *id, const char *name, double qty, const char *unit) {
        auto i = std::make_shared<InventoryItem>();
        i->id = QString::fromUtf8(id);
        i->name = QString::fromUtf8(name);
        i->quantity = qty;
        i->unit = QString::fromUtf8(unit);
        return i;
    };
    PurchaseItemRates rates;
    rates.insert("rice", PurchaseRate{DateTime::local(2026, 3, 4), 40, QStringLiteral("bag")});
    rates.insert("oil", PurchaseRate{DateTime::local(2026, 3, 1), 9.5, QStringLiteral("L")});
    rates.insert("gone", PurchaseRate{DateTime::local(2026, 3, 1), 1, QStringLiteral("kg")});
    const auto rows = itemRateRows({item("oil", "Oil", 2.5, "tin"), item("onion", "Onion", 3, "kg"), item("rice", "Rice", 12, "kg")}, rates);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Oil"));
    EXPECT_EQ(rows[0].detail, QStringLiteral("Last: 01/03/2026 · stock 2.5 tin"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("Last: 04/03/2026 · stock 12.0 kg"));
    // The price keeps the unit it was bought in, a bag, while the stock text keeps the item's own
    // kg; nothing is converted between them.
    EXPECT_EQ(rows[1].perUnit, QStringLiteral("per bag"));
    EXPECT_TRUE(itemRateRows({item("x", "X", 1, "kg")}, rates).empty()) << "rates of gone items show nothing";
}

}  // namespace

// A distance of exactly 80 is enough and 79 is not. 120 across with 70 down is refused although
// the sideways part is larger, so sideways has to win clearly. With four tabs the result stays
// within 0 to 3.
TEST(PurchaseTabsTest, ASwipeGoesOneTabOverAndOnlyWhenMostlySideways) {
    struct Case {
        const char *what;
        int current;
        double dx, dy;
        int tab;
    };
    const Case cases[] = {
        {"leftwards: next", 0, -120, 10, 1},
        {"rightwards: previous", 2, 120, -10, 1},
        {"too short", 0, -79, 0, 0},
        {"just far enough", 0, -80, 0, 1},
        {"more down than sideways", 0, -120, 70, 0},
        {"past the last tab", 3, -200, 0, 3},
        {"before the first tab", 0, 200, 0, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(tabAfterSwipe(c.current, 4, c.dx, c.dy), c.tab) << c.what;
}
