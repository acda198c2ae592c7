/*
 * Checks the plain functions behind the kitchen's summary, menu stock view and printer sheet, with
 * no widgets or providers. Small builders make orders and menu items, which go straight into the
 * functions, and the returned rows, counts and texts are compared with fixed answers. The cases
 * lean on edges: untidy names and notes, missing or negative stock, limits on both sides, and
 * printers or devices without a name.
 */
#include "features/kitchen/menu_stock_model.h"
#include "features/kitchen/printer_sheet_model.h"
#include "features/kitchen/summary_model.h"

#include <gtest/gtest.h>

using namespace features::kitchen;

namespace {

WaiterOrderItem dish(QString name, int64_t qty, std::optional<QString> variation = {}, QString note = {},
                     bool done = false) {
    WaiterOrderItem i;
    i.name = std::move(name);
    i.quantity = qty;
    i.variationName = std::move(variation);
    // A null note leaves the item's own default in place, so a dish without a note differs from
    // one given a blank note.
    if (!note.isNull()) i.note = note;
    i.isDone = done;
    return i;
}

WaiterOrder summaryOrder(OrderStatus status, QString type, int64_t table, std::vector<WaiterOrderItem> items,
                         std::optional<QString> customer = {}) {
    WaiterOrder o;
    o.status = status;
    o.orderType = std::move(type);
    o.tableNumber = table;
    o.items = std::move(items);
    o.customerName = std::move(customer);
    return o;
}

MenuItem item(QString id, QString name, QString category, int64_t sort, bool available = true,
              std::optional<int64_t> stock = {}) {
    MenuItem m;
    m.id = std::move(id);
    m.name = std::move(name);
    m.categoryId = std::move(category);
    m.sortOrder = sort;
    m.isAvailable = available;
    m.stock = stock;
    return m;
}

}  // namespace

// Dish names are matched after trimming and ignoring case, so "Dal", "DAL" and "dal " merge into 1
// + 2 + 3 = 6 under the first spelling met. A variation is part of the match, which keeps "Biryani
// - Half" with 2 apart from "Biryani" with 1. The finished tea and the 50 dals of the ready order
// add nothing, giving 6 + 2 + 1 = 9.
TEST(KitchenSummary, KeysLabelsAndCounts) {
    const std::vector<WaiterOrder> orders{
        summaryOrder(OrderStatus::placed, "Dining", 5, {dish("Dal", 1, {}, " spicy "), dish("Biryani", 2, "Half")}),
        summaryOrder(OrderStatus::preparing, "Dining", 5, {dish("DAL", 2, {}, "Spicy"), dish("Biryani", 1)}),
        summaryOrder(OrderStatus::pending, "Parcel", 0, {dish("dal ", 3, {}, "spicy")}),
        summaryOrder(OrderStatus::placed, "Delivery", 0, {dish("Tea", 1, {}, {}, true)}, QString()),
        summaryOrder(OrderStatus::ready, "Dining", 9, {dish("Dal", 50)}),
    };
    const KitchenSummary s = kitchenSummary(orders);
    ASSERT_EQ(s.dishes.size(), 3u);
    EXPECT_EQ(s.dishes[0].displayName, "Dal");
    EXPECT_EQ(s.dishes[0].quantity, 6);
    // Notes are trimmed and exact repeats dropped, but case still counts: " spicy " and the later
    // "spicy" become one, while "Spicy" stays.
    EXPECT_EQ(s.dishes[0].notes, (QStringList{"spicy", "Spicy"}));
    // The count covers distinct labels, parcels included. Table 5 ordered twice but gives one
    // T-05, and "PARCEL · Counter" is a single label with a separator inside it, hence 2.
    EXPECT_EQ(dishLabelsLine(s.dishes[0]), QString::fromUtf8("2 tables · T-05 · PARCEL · Counter"));
    EXPECT_EQ(s.dishes[1].displayName, "Biryani - Half") << "equal quantities keep the order first met";
    EXPECT_EQ(s.dishes[2].displayName, "Biryani");
    EXPECT_EQ(s.totalItems, 9);
    EXPECT_EQ(s.waitingLabels, 3) << "T-05 once, the parcel, and the all-done delivery";
    // The customer is present but holds a null string, so the name part is left blank. A missing
    // customer gives "Counter" instead, as on the parcel above.
    EXPECT_EQ(summaryOrderLabel(orders[3]), QString::fromUtf8("DELIVERY · "));

    // At most four labels are written out and the rest become a number: five give "+1", exactly
    // four give no suffix, and a single label takes the singular "table".
    SummaryDish five;
    five.orderLabels = {"T-01", "T-02", "T-03", "T-04", "T-05"};
    EXPECT_EQ(dishLabelsLine(five), QString::fromUtf8("5 tables · T-01 · T-02 · T-03 · T-04 +1"));
    five.orderLabels.removeLast();
    EXPECT_EQ(dishLabelsLine(five), QString::fromUtf8("4 tables · T-01 · T-02 · T-03 · T-04"));
    five.orderLabels = {"T-01"};
    EXPECT_EQ(dishLabelsLine(five), QString::fromUtf8("1 table · T-01"));

    // A quantity of 0 still makes a row and keeps its label. Table numbers are padded to two
    // digits but not cut, so 105 stays whole.
    const KitchenSummary zero = kitchenSummary({summaryOrder(OrderStatus::placed, "Dining", 105, {dish("Naan", 0)})});
    ASSERT_EQ(zero.dishes.size(), 1u);
    EXPECT_EQ(zero.dishes[0].orderLabels, QStringList{"T-105"});
    EXPECT_EQ(kitchenSummary({}).waitingLabels, 0);
}

TEST(KitchenMenu, FiltersSortAndCountsOverTheWholeList) {
    const std::vector<Category> cats{{"c1", "Mains"}, {"c2", "Breads"}};
    const std::vector<MenuItem> items{item("1", "dal makhani", "c1", 2), item("2", "Dal Tadka", "c1", 2, false, 8),
                                      item("3", "Naan", "c2", 1, true, 0), item("4", "Roti", "c2", 0, true, -2),
                                      item("5", "Loose", "gone", 0)};
    auto names = [](const std::vector<MenuItem> &rows) {
        QStringList out;
        for (const MenuItem &m : rows) out << m.name;
        return out;
    };
    // Rows go by sort order, then by name with case counted: capital D comes before small d, which
    // puts "Dal Tadka" ahead of "dal makhani". "Loose" has a category that is not in the list and
    // still shows under all categories.
    EXPECT_EQ(names(kitchenMenuRows(items, cats, kAllCategories, {})),
              (QStringList{"Loose", "Roti", "Naan", "Dal Tadka", "dal makhani"}));
    // The search text is trimmed at its ends and ignores case, but a space inside it is kept: "l
    // t" matches across the gap in "Dal Tadka". A text of blanks filters nothing.
    EXPECT_EQ(names(kitchenMenuRows(items, cats, "c1", "DAL ")), (QStringList{"Dal Tadka", "dal makhani"}));
    EXPECT_EQ(names(kitchenMenuRows(items, cats, "c1", "l t")), (QStringList{"Dal Tadka"}));
    EXPECT_EQ(names(kitchenMenuRows(items, cats, "c2", "   ")), (QStringList{"Roti", "Naan"}));
    const MenuCounts counts = kitchenMenuCounts(items);
    EXPECT_EQ(counts.all, 5);
    EXPECT_EQ(counts.off, 1);
    // Stock of 0 and of -2 both count as out. Items with no stock figure are uncounted and do not,
    // and being switched off is a separate tally.
    EXPECT_EQ(counts.out, 2);
}

TEST(KitchenMenu, StockStepsAndDialogAnswers) {
    // The step is added first and the sum is then held within 0 to 99,999. So -3 + 1 = -2 is
    // written as 0, and 150,000 - 1 = 149,999 as 99,999. An item with no stock figure starts from
    // 0, so one step up writes 1.
    struct Step {
        std::optional<int64_t> shown;
        int step;
        int64_t written;
    } steps[] = {{0, -1, 0},
                 {0, +1, 1},
                 {99'999, +1, 99'999},
                 {-3, -1, 0},
                 {-3, +1, 0},
                 {150'000, +1, 99'999},
                 {150'000, -1, 99'999},
                 {99'999, -1, 99'998},
                 {std::nullopt, +1, 1}};
    for (const Step &s : steps) EXPECT_EQ(bumpedStock(s.shown, s.step), s.written) << s.shown.value_or(-99) << s.step;

    // A blank answer means no stock figure at all, which is different from 0. A typed number is
    // trimmed and is not held to the stepper's 99,999 limit, and one too long for 64 bits is
    // stored as 0.
    EXPECT_EQ(savedStock("  "), std::nullopt);
    EXPECT_EQ(savedStock("000"), 0);
    EXPECT_EQ(savedStock(" 150000 "), 150'000);
    EXPECT_EQ(savedStock("99999999999999999999999"), 0);

    EXPECT_EQ(stockTone(0), StockTone::out);
    // The low band runs from just above 0 up to and including 5.
    EXPECT_EQ(stockTone(5), StockTone::low);
    EXPECT_EQ(stockTone(6), StockTone::plenty);

    const MenuItem counted = withStock(item("1", "Dal", "c1", 0), 8);
    EXPECT_EQ(counted.stock, 8);
    EXPECT_EQ(withStock(counted, std::nullopt).stock, std::nullopt);
    EXPECT_FALSE(withAvailability(counted, false).isAvailable);
}

TEST(KitchenPrinterSheet, BadgeCardBannerAndDevices) {
    PrinterState state;
    state.status = PrinterConnectionStatus::error;
    state.deviceName = QStringLiteral("TM-30");
    EXPECT_EQ(printerBadge(state.status).word, "ERROR");
    // A remembered device name does not reach the title while the status is an error. Once
    // connected, the name would be shown, and "Printer" stands in when there is none.
    EXPECT_EQ(printerCard(state).title, "Not connected");
    state.status = PrinterConnectionStatus::connected;
    state.deviceName.reset();
    EXPECT_EQ(printerCard(state).title, "Printer");
    EXPECT_EQ(printerTooltip(state), "Printer: Connected");
    state.status = PrinterConnectionStatus::connecting;
    EXPECT_EQ(printerCard(state).detail, "Pairing with printer");
    EXPECT_EQ(printerBadge(PrinterConnectionStatus::disconnected).word, "OFFLINE");

    // Settings are offered when permission was denied, not when Bluetooth is merely turned off.
    EXPECT_TRUE(offersPermissionSettings("Bluetooth permission denied. Enable it in device settings."));
    EXPECT_FALSE(offersPermissionSettings("Please turn on Bluetooth to find your printer."));
    EXPECT_EQ(testPrintMessage(true, "wifi 10.0.0.5:9100"), "Test page sent  [wifi 10.0.0.5:9100]");
    EXPECT_EQ(testPrintMessage(false, "no printer"), "Test print failed  [no printer]");

    // Devices come back in name order with the nameless one last, although it was found first.
    // Sorting works on a copy.
    const QList<LeScanResult> found{{nullptr, QString(), -40}, {nullptr, "zebra", -50}, {nullptr, "Alpha", -60}};
    const QList<LeScanResult> sorted = sortedDevices(found);
    EXPECT_EQ(sorted[0].name, "Alpha");
    EXPECT_EQ(sorted[1].name, "zebra");
    EXPECT_EQ(sorted[2].name, "");
    EXPECT_EQ(found[0].name, "") << "the state's list keeps its order";
}
