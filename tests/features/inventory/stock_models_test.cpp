// The rows and texts of the quantity sheet, the item form, the history and the stock report.
#include "features/inventory/inventory_constants.h"
#include "features/inventory/item_form_model.h"
#include "features/inventory/item_history_model.h"
#include "features/inventory/qty_sheet_model.h"
#include "features/inventory/stock_report.h"

#include <gtest/gtest.h>

using namespace features::inventory;

namespace {

// The id is the name in lower case. A low threshold of 0 stands for no alert, as the valuation and
// report tests below show.
InventoryItem stock(const QString &name, double qty, double rate, const QString &category = QStringLiteral("Vegetables"),
                    double low = 0) {
    InventoryItem i;
    i.id = name.toLower();
    i.name = name;
    i.category = category;
    i.unit = QStringLiteral("kg");
    i.quantity = qty;
    i.costRate = rate;
    i.lowThreshold = low;
    return i;
}

// Joins each row's label and amount into one string, so a whole preview compares in one check and
// a failure prints readable rows.
QStringList texts(const std::vector<PreviewRow> &rows) {
    QStringList out;
    for (const PreviewRow &r : rows) out << r.label + QStringLiteral(" | ") + r.amount;
    return out;
}

TEST(QtySheetModel, AveragePreview) {
    const RegionConfig &india = RegionConfig::india();
    // The new average weighs both parts by quantity: (5 × 40 + 10 × 50) / 15 = 700 / 15 = 46.67.
    EXPECT_EQ(texts(averagePreview(stock("Tomato", 5, 40), QStringLiteral("10"), QStringLiteral("50"), india)),
              (QStringList{"Current: 5 kg × ₹40 | ₹200", "Adding: 10 kg × ₹50 | ₹500",
                           "New avg: 15 kg @ ₹46.67/kg | ₹700"}));
    // No stock to weigh in: no current row, the paid rate alone, the stock after the addition.
    EXPECT_EQ(texts(averagePreview(stock("Tomato", -2, 40), QStringLiteral("5"), QStringLiteral("30"), india)),
              (QStringList{"Adding: 5 kg × ₹30 | ₹150", "New avg: 3 kg @ ₹30.00/kg | ₹90"}));
    // A cleared rate uses the item's own.
    EXPECT_EQ(texts(averagePreview(stock("Tomato", 5, 40), QStringLiteral("5"), QString(), india)).last(),
              QStringLiteral("New avg: 10 kg @ ₹40.00/kg | ₹400"));
    // Without a quantity above zero there is no preview at all, even though the rate of 50 reads
    // well.
    for (const QString &quantity : {QString(), QStringLiteral("0"), QStringLiteral("1.2.3"), QStringLiteral(".")})
        EXPECT_TRUE(averagePreview(stock("Tomato", 5, 40), quantity, QStringLiteral("50"), india).empty());
    // The region changes how money is written, here a code and a space in place of the symbol; the
    // quantity text stays the same.
    EXPECT_EQ(texts(averagePreview(stock("Tomato", 5, 40), QStringLiteral("1"), QStringLiteral("40"),
                                   RegionConfig::uae()))
                  .first(),
              QStringLiteral("Current: 5 kg × AED 40 | AED 200"));
}

// The preview's amounts in the region's money: grouped its way, whole amounts, the average to the paisa.
TEST(QtySheetModel, AveragePreviewAmountsInTheRegionsMoney) {
    struct Case {
        const RegionConfig &region;
        double quantity, rate;
        const char *added, *paid;
        QStringList rows;
    };
    // Each figure is rounded for itself from the exact value. The rate 1250.5 shows as 1,251, but
    // the amount is 500 × 1250.5 = 625,250, and the average is 2,425,250 / 2000 = 1212.625, shown
    // as 1,212.63. In the last case 0.125 and 0.375 both show as 0 while their sum 0.5 shows as 1,
    // so shown rows need not add up. Halves round away from zero, as -3.5 to -4 shows.
    const Case cases[] = {
        {RegionConfig::india(), 1500, 1200, "500", "1250.5",
         {"Current: 1500 kg × ₹1,200 | ₹18,00,000", "Adding: 500 kg × ₹1,251 | ₹6,25,250",
          "New avg: 2000 kg @ ₹1,212.63/kg | ₹24,25,250"}},
        {RegionConfig::uae(), 1500, 1200, "500", "1250.5",
         {"Current: 1500 kg × AED 1,200 | AED 1,800,000", "Adding: 500 kg × AED 1,251 | AED 625,250",
          "New avg: 2000 kg @ AED 1,212.63/kg | AED 2,425,250"}},
        // An item's rate below nothing (the rate left empty) shows its minus before the symbol.
        {RegionConfig::india(), 0, -3.5, "2", "", {"Adding: 2 kg × -₹4 | -₹7", "New avg: 2 kg @ -₹3.50/kg | -₹7"}},
        {RegionConfig::uae(), 0.5, 0.25, "0.5", "0.75",
         {"Current: 0.5 kg × AED 0 | AED 0", "Adding: 0.5 kg × AED 1 | AED 0", "New avg: 1 kg @ AED 0.50/kg | AED 1"}},
    };
    // The texts are UTF-8 literals; an empty paid rate stands for a cleared field and falls back
    // to the item's rate.
    for (const Case &c : cases)
        EXPECT_EQ(texts(averagePreview(stock("Rice", c.quantity, c.rate), QString::fromUtf8(c.added),
                                       QString::fromUtf8(c.paid), c.region)),
                  c.rows)
            << c.region.country.toStdString() << " " << c.added << " at " << c.paid;
}

TEST(QtySheetModel, SaveReadsQuantityRateAndNote) {
    const RegionConfig &india = RegionConfig::india();
    // A refused save carries its message and no quantity, so a caller can tell it from a good one
    // by either. The good rate of 50 does not rescue it.
    for (const QString &bad : {QString(), QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("1.2.3")}) {
        const QtySave save = qtySave(QtyMode::add, bad, QStringLiteral("50"), QString(), india);
        EXPECT_FALSE(save.quantity) << bad.toStdString();
        EXPECT_EQ(save.refusal, QStringLiteral("Enter a valid quantity"));
    }
    // Spaces around the quantity and the note are dropped before they are read or kept.
    const QtySave add =
        qtySave(QtyMode::add, QStringLiteral(" 2.5 "), QStringLiteral("46.67"), QStringLiteral("  market "), india);
    EXPECT_EQ(add.quantity, 2.5);
    EXPECT_EQ(add.rate, 46.67);
    EXPECT_EQ(add.note, QStringLiteral("market"));
    // A rate that does not read leaves the item's own rate.
    EXPECT_FALSE(qtySave(QtyMode::add, QStringLiteral("1"), QStringLiteral("4..2"), QString(), india).rate);
    // Using stock takes no rate: 40 reads well but is ignored in this mode.
    EXPECT_FALSE(qtySave(QtyMode::use, QStringLiteral("1"), QStringLiteral("40"), QString(), india).rate);
    // Past its bound a quantity or a rate is refused, in the region's digits.
    EXPECT_EQ(qtySave(QtyMode::use, QStringLiteral("100000.5"), QString(), QString(), india).refusal,
              QStringLiteral("Quantity can be at most 1,00,000"));
    // One above the rate's bound of ten million. The refusal also withholds the valid quantity of
    // 2, so a save is taken whole or not at all.
    const QtySave dear = qtySave(QtyMode::add, QStringLiteral("2"), QStringLiteral("10000001"), QString(), RegionConfig::uae());
    EXPECT_EQ(dear.refusal, QStringLiteral("Amount can be at most AED 10,000,000"));
    EXPECT_FALSE(dear.quantity);
    // The bound is inclusive. The check asks whether a quantity is present, not what it is.
    EXPECT_TRUE(qtySave(QtyMode::use, QStringLiteral("100000"), QString(), QString(), india).quantity);
}

TEST(ItemFormModel, FieldsStartWithAtMostTwoDecimals) {
    // The stored values have more decimals than the fields show, and the threshold of 0 becomes an
    // empty field, not "0".
    InventoryItem item = stock("Tomato", 2.333, 46.6667, QStringLiteral("Seafood"), 0);
    const ItemFields fields = fieldsOf(item);
    EXPECT_EQ(fields.quantity, QStringLiteral("2.33"));
    EXPECT_EQ(fields.rate, QStringLiteral("46.67"));
    EXPECT_EQ(fields.lowAlert, QString());
    EXPECT_EQ(fields.category, QStringLiteral("Seafood"));
    // Without an item the form starts from the defaults for a new one.
    const ItemFields blank = fieldsOf(std::nullopt);
    EXPECT_EQ(blank.category, QStringLiteral("Vegetables"));
    EXPECT_EQ(blank.unit, QStringLiteral("kg"));
}

TEST(ItemFormModel, SaveSteps) {
    const DateTime now = DateTime::local(2026, 3, 5, 14, 7);
    ItemFields fields;
    // A name of spaces alone counts as no name, since it is trimmed before the check.
    fields.name = QStringLiteral("   ");
    EXPECT_EQ(itemSave(std::nullopt, fields, QStringLiteral("new"), now).refusal, QStringLiteral("Enter a name"));

    // A new item starts from the blank form's category and unit. The rate that does not read is
    // stored as 0 and does not refuse the save.
    fields = fieldsOf(std::nullopt);
    fields.name = QStringLiteral(" Tomato ");
    fields.quantity = QStringLiteral("5");
    fields.rate = QStringLiteral("oops");
    const ItemSave added = itemSave(std::nullopt, fields, QStringLiteral("new-id"), now);
    ASSERT_TRUE(added.added);
    EXPECT_EQ(added.added->id, QStringLiteral("new-id"));
    EXPECT_EQ(added.added->name, QStringLiteral("Tomato"));
    EXPECT_DOUBLE_EQ(added.added->costRate, 0);

    // Saved untouched, a rounded prefill stores what the fields hold: 2.333 is corrected to 2.33.
    const InventoryItem existing = stock("Tomato", 2.333, 46.6667);
    const ItemSave untouched = itemSave(existing, fieldsOf(existing), QStringLiteral("unused"), now);
    // An edit gives two results: the updated record, which keeps the stored quantity, and a
    // separate counted quantity when the field differs from it. The rate has no such split, so
    // 46.6667 becomes 46.67 in the record itself.
    ASSERT_TRUE(untouched.updated && untouched.counted);
    EXPECT_DOUBLE_EQ(untouched.updated->quantity, 2.333) << "the update keeps the stored quantity";
    EXPECT_DOUBLE_EQ(untouched.updated->costRate, 46.67);
    EXPECT_DOUBLE_EQ(*untouched.counted, 2.33);

    // Only the note changed: no correction.
    InventoryItem whole = stock("Onion", 5, 40);
    // 5 and 40 survive the two-decimal prefill unchanged, so the quantity field still equals the
    // stock and no count is made. The id passed in is ignored for an existing item, which keeps
    // "onion".
    ItemFields noteOnly = fieldsOf(whole);
    noteOnly.note = QStringLiteral("  From Ramesh ");
    const ItemSave edited = itemSave(whole, noteOnly, QStringLiteral("unused"), now);
    EXPECT_FALSE(edited.counted);
    EXPECT_EQ(edited.updated->note, QStringLiteral("From Ramesh"));
    EXPECT_EQ(edited.updated->id, QStringLiteral("onion"));
}

TEST(ItemFormModel, CategoriesAndUnits) {
    RestaurantSettings settings;
    // "Meat" is in the settings and also built in. It is listed once, at its built-in place, with
    // the other custom categories after the built-in ones.
    settings.customInventoryCategories = {QStringLiteral("Seafood"), QStringLiteral("Meat"), QStringLiteral("Bakery")};
    EXPECT_EQ(formCategories(settings, QStringLiteral("Vegetables")),
              (QStringList{"Vegetables", "Grocery", "Meat", "Dairy", "Spices", "Beverages", "Other", "Seafood", "Bakery"}));
    // An item filed under a removed category keeps it as an extra chip.
    EXPECT_EQ(formCategories(settings, QStringLiteral("Frozen")).last(), QStringLiteral("Frozen"));
    // Being in the settings makes a category custom, even when a built-in one has the same name.
    EXPECT_TRUE(isCustomCategory(settings, QStringLiteral("Meat")));
    EXPECT_FALSE(isCustomCategory(settings, QStringLiteral("Dairy")));
    // "kg" is among the seven units and adds nothing; a unit outside them, such as "tray", is
    // appended so that an item keeps it.
    EXPECT_EQ(formUnits(QStringLiteral("kg")).size(), 7);
    EXPECT_EQ(formUnits(QStringLiteral("tray")).last(), QStringLiteral("tray"));
}

// The quantity is given without a sign; whether stock came or went is told by the type alone.
StockMovement move(const QString &type, const QString &source, double qty, double rate, const QString &note = {}) {
    StockMovement m;
    m.type = type;
    m.source = source;
    m.qty = qty;
    m.costRate = rate;
    m.unit = QStringLiteral("kg");
    m.note = note;
    m.dateTime = DateTime::local(2026, 3, 5, 14, 7);
    return m;
}

TEST(ItemHistoryModel, RowsByKindAndSign) {
    struct Case {
        QString type, source, kind;
        bool out;
    };
    // The source picks the wording when it has one. Sources without their own, such as "purchase",
    // "manual" and "purchase-edit", fall back to the direction: "Added" for in, "Used" for out. A
    // correction reads the same both ways, so its sign must tell them apart.
    for (const Case &c : {Case{"in", "restock", "Restock", false}, Case{"in", "opening", "Opening stock", false},
                          Case{"out", "request", "Kitchen request", true}, Case{"in", "adjust", "Correction", false},
                          Case{"out", "adjust", "Correction", true}, Case{"in", "purchase", "Added", false},
                          Case{"out", "manual", "Used", true}, Case{"out", "purchase-edit", "Used", true}}) {
        const MovementRow row = movementRow(move(c.type, c.source, 2.5, 40), RegionConfig::india());
        EXPECT_TRUE(row.detail.startsWith(c.kind + QStringLiteral(" · 5 Mar, 2:07 PM"))) << row.detail.toStdString();
        EXPECT_EQ(row.out, c.out) << c.source.toStdString();
        // Outgoing rows carry the typographic minus U+2212, not a hyphen, and both texts get the
        // sign. The amount is 2.5 × 40 = 100.
        EXPECT_EQ(row.title, (c.out ? QStringLiteral("\u2212") : QStringLiteral("+")) + QStringLiteral("2.50 kg @ ₹40.00"));
        EXPECT_EQ(row.amount, (c.out ? QStringLiteral("\u2212") : QStringLiteral("+")) + QStringLiteral("₹100"));
    }
    // The note is trimmed before it is joined on, and a blank one must leave no separator dangling
    // at the end.
    EXPECT_TRUE(movementRow(move("in", "restock", 10, 50, "  market "), RegionConfig::india())
                    .detail.endsWith(QStringLiteral(" · market")));
    EXPECT_EQ(movementRow(move("in", "restock", 10, 50, "   "), RegionConfig::india()).detail,
              QStringLiteral("Restock · 5 Mar, 2:07 PM"));
}

TEST(ItemHistoryModel, Valuation) {
    // Stock exactly at its threshold already counts as low. The value is 5 × 46.6667 = 233.33,
    // shown in whole rupees.
    const Valuation low = valuationOf(stock("Tomato", 5, 46.6667, "Vegetables", 5), RegionConfig::india());
    EXPECT_EQ(low.inStock, QStringLiteral("5 kg"));
    EXPECT_EQ(low.avgCost, QStringLiteral("₹46.67/kg"));
    EXPECT_EQ(low.value, QStringLiteral("₹233"));
    EXPECT_TRUE(low.low);
    EXPECT_EQ(low.lowLine, QStringLiteral("Low stock (alert at 5 kg)"));
    // Stock below zero is not low here because the threshold is 0. The minus is a plain hyphen,
    // unlike the one in the movement rows.
    const Valuation negative = valuationOf(stock("Paneer", -2, 300), RegionConfig::india());
    EXPECT_FALSE(negative.low);
    EXPECT_EQ(negative.inStock, QStringLiteral("-2 kg"));
    EXPECT_EQ(negative.value, QStringLiteral("-₹600"));
}

// The valuation in the region's money: grouped its way, the minus before the symbol.
TEST(ItemHistoryModel, ValuationInTheRegionsMoney) {
    struct Case {
        const RegionConfig &region;
        double quantity, rate;
        const char *avgCost, *value;
    };
    // 1500 × 1212.625 is 1,818,937.5, rounded up to 938 at the end; India groups it as 18,18,938.
    // A value of 0.125 shows as 0 while its average cost keeps two decimals.
    const Case cases[] = {
        {RegionConfig::india(), 1500, 1212.625, "₹1,212.63/kg", "₹18,18,938"},
        {RegionConfig::uae(), 1500, 1212.625, "AED 1,212.63/kg", "AED 1,818,938"},
        {RegionConfig::india(), -2, 320, "₹320.00/kg", "-₹640"},
        {RegionConfig::uae(), -2, 320, "AED 320.00/kg", "-AED 640"},
        {RegionConfig::india(), 0.25, 0.5, "₹0.50/kg", "₹0"},
    };
    for (const Case &c : cases) {
        const Valuation v = valuationOf(stock("Rice", c.quantity, c.rate), c.region);
        EXPECT_EQ(v.avgCost, QString::fromUtf8(c.avgCost)) << c.quantity;
        EXPECT_EQ(v.value, QString::fromUtf8(c.value)) << c.quantity;
    }
}

TEST(StockReport, RowsByCategoryWithSubtotalsAndTotals) {
    RestaurantSettings settings;
    settings.customInventoryCategories = {QStringLiteral("Seafood")};
    // The items come in name order with their categories mixed, so the grouping must come from the
    // report: Bread is first here and last there.
    const InventoryItems items = {
        std::make_shared<InventoryItem>(stock("Bread", 4, 25, "Bakery")),
        std::make_shared<InventoryItem>(stock("Onion", 10, 30, "Vegetables")),
        std::make_shared<InventoryItem>(stock("Paneer", 1, 300, "Dairy", 2)),
        std::make_shared<InventoryItem>(stock("Prawns", 2, 600, "Seafood")),
        std::make_shared<InventoryItem>(stock("Tomato", 2.5, 40, "Vegetables", 5)),
    };
    const ReportRows rows = stockReportRows(items, settings, 150, RegionConfig::india());
    // Each category closes with a subtotal and an empty row. The total is 400 + 300 + 1200 + 100 =
    // 2000, and the two low items are Paneer (1 of 2) and Tomato (2.5 of 5). Seafood follows the
    // built-in categories because the settings name it.
    const ReportRows expected = {
        {"VEGETABLES", ""}, {"Onion 10kg", "₹300"}, {"! Tomato 2.5kg", "₹100"}, {"  subtotal", "₹400"}, {"", ""},
        {"DAIRY", ""},      {"! Paneer 1kg", "₹300"}, {"  subtotal", "₹300"}, {"", ""},
        {"SEAFOOD", ""},    {"Prawns 2kg", "₹1,200"}, {"  subtotal", "₹1,200"}, {"", ""},
        // A category neither built in nor in the settings any more comes last.
        {"BAKERY", ""},     {"Bread 4kg", "₹100"},   {"  subtotal", "₹100"}, {"", ""},
        {"TOTAL STOCK VALUE", "₹2,000"}, {"Used today (COGS)", "₹150"}, {"Low stock items (!)", "2"},
    };
    EXPECT_EQ(rows, expected);
    // No usage and no low item: neither line.
    const ReportRows quiet = stockReportRows({items[1]}, settings, 0, RegionConfig::india());
    // The last row being the total proves that neither optional line follows it.
    EXPECT_EQ(quiet.last(), (QPair<QString, QString>{"TOTAL STOCK VALUE", "₹300"}));
    // Without items there is not even a total, although usage of 99 is passed.
    EXPECT_TRUE(stockReportRows({}, settings, 99, RegionConfig::india()).isEmpty());
    EXPECT_EQ(stockReportDateText(DateTime::local(2026, 3, 5, 14, 7)), QStringLiteral("5 Mar 2026, 2:07 PM"));
}

}  // namespace
