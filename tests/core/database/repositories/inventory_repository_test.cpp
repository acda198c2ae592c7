/*
 * Checks stock keeping: how restocking, consuming, reversing and correcting change an item's
 * quantity and average cost, and which movement each change records. A table of cases drives the
 * stock changes, each starting from a fresh item and an empty movement box. Other tests cover
 * refused numbers, cloud pushes, opening stock, item order and stock value, and deletion. The last
 * two build costs and day lists from the recorded movements, and follow those lists while the
 * movement box changes under them.
 */
#include "core/database/repositories/inventory_repository.h"

#include "backoffice_fixture.h"
#include "cloud/value/timestamp.h"
#include "core/database/database_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The old updatedAt lets a test see whether a change stamped the item with the current time.
InventoryItem item(const QString &id, double quantity, double costRate, const QString &name = "Paneer") {
    InventoryItem i;
    i.id = id;
    i.name = name;
    i.category = "Dairy";
    i.unit = "kg";
    i.quantity = quantity;
    i.costRate = costRate;
    i.updatedAt = DateTime::local(2025, 1, 1);
    return i;
}

// Each movement belongs to item "i1", the one movements() asks for.
StockMovement movement(const QString &id, const QString &type, const QString &source, double qty, double rate,
                       const DateTime &at, const QString &category = "Dairy") {
    StockMovement m;
    m.id = id;
    m.itemId = "i1";
    m.type = type;
    m.source = source;
    m.qty = qty;
    m.costRate = rate;
    m.dateTime = at;
    m.category = category;
    return m;
}

class InventoryRepositoryTest : public BackOfficeTest {
protected:
    InventoryRepository::Movements movements() const { return repo.getItemMovements("i1"); }
    InventoryRepository repo;
};

TEST(WeightedAverageRate, StockAtOrBelowZeroDoesNotWeighIn) {
    // Fields are stock, its rate, added quantity, its rate and the expected average. With stock
    // above zero the average is weighted: 10 at 50 plus 5 at 62 is 810 / 15 = 54. With stock at or
    // below zero the added rate is taken alone, even when nothing is added: 0 at 50 plus 0 at 70
    // gives 70.
    struct Case {
        double q, r, a, s, rate;
    } cases[] = {
        {10, 50, 5, 62, 54}, {-3, 50, 10, 60, 60}, {0, 50, 4, 30, 30},   {4, 25, 0, 99, 25},
        {0, 50, 0, 70, 70},  {-5, 50, 0, 70, 70},  {3, 10, 1, 20, 12.5},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(InventoryRepository::weightedAvgRate(c.q, c.r, c.a, c.s), c.rate)
            << c.q << " at " << c.r << " + " << c.a << " at " << c.s;
    }
}

// Each stock change from an item of the given stock: the stored item and the one movement recorded (or none).
TEST_F(InventoryRepositoryTest, StockChangesAndTheirMovements) {
    using Change = std::function<QCoro::Task<>(const InventoryRepository &, InventoryItem)>;
    struct Expected {
        const char *type;
        double qty, rate;
        const char *source, *note;
    };
    // One change and its outcome. quantity and cost set up the item, change runs one repository
    // call on it, and an empty moved means that no movement may be recorded.
    struct Case {
        const char *name;
        double quantity, cost;
        Change change;
        double newQuantity, newCost;
        std::optional<Expected> moved;
    };
    // Reversing takes the restocked value out again: (15 × 54 − 5 × 62) / 10 = 50. The old cost
    // stays when that sum has no usable result: nothing left, a result not above zero ((50 − 100)
    // / 5 = −10), or a rest so tiny (about 5e-8) that the division would give a cost in the
    // hundred millions. Reversing stops at zero stock but records the full 20, whereas consuming
    // may go below zero.
    const Case cases[] = {
        {"restock at a rate", 10, 50, [](auto &r, auto i) { return r.restock(i, 62.0, "bill 7", 5); }, 15, 54,
         Expected{"in", 5, 62, "restock", "bill 7"}},
        {"restock on stock below zero", -3, 50, [](auto &r, auto i) { return r.restock(i, 60.0, "", 10, "purchase"); },
         7, 60, Expected{"in", 10, 60, "purchase", ""}},
        {"restock without a rate", 4, 25, [](auto &r, auto i) { return r.restock(i, std::nullopt, "", 2); }, 6, 25,
         Expected{"in", 2, 25, "restock", ""}},
        {"restock of nothing", 4, 25, [](auto &r, auto i) { return r.restock(i, 30.0, "", 0); }, 4, 25, std::nullopt},
        {"consume below zero", 5, 40, [](auto &r, auto i) { return r.consume(i, "lunch", "manual", 8); }, -3, 40,
         Expected{"out", 8, 40, "manual", "lunch"}},
        {"consume a negative quantity", 5, 40, [](auto &r, auto i) { return r.consume(i, "", "manual", -2); }, 5, 40,
         std::nullopt},
        {"restock of no number", 4, 25,
         [](auto &r, auto i) { return r.restock(i, 30.0, "", std::numeric_limits<double>::quiet_NaN()); }, 4, 25,
         std::nullopt},
        {"reverse part of a restock", 15, 54, [](auto &r, auto i) { return r.reverseRestock(i, "P-9 edited", 5, 62); },
         10, 50, Expected{"out", 5, 62, "purchase-edit", "P-9 edited"}},
        {"reverse all of the stock", 15, 54, [](auto &r, auto i) { return r.reverseRestock(i, "", 15, 62); }, 0, 54,
         Expected{"out", 15, 62, "purchase-edit", ""}},
        {"reverse more than the stock", 15, 54, [](auto &r, auto i) { return r.reverseRestock(i, "", 20, 62); }, 0, 54,
         Expected{"out", 20, 62, "purchase-edit", ""}},
        {"reverse leaving a cost not above zero", 10, 5, [](auto &r, auto i) { return r.reverseRestock(i, "", 5, 20); },
         5, 5, Expected{"out", 5, 20, "purchase-edit", ""}},
        {"reverse leaving a tiny rest", 1.00000005, 10, [](auto &r, auto i) { return r.reverseRestock(i, "", 1, 1); },
         1.00000005 - 1, 10, Expected{"out", 1, 1, "purchase-edit", ""}},
        {"adjust down", 10, 30, [](auto &r, auto i) { return r.adjustQuantity(i, 7.5); }, 7.5, 30,
         Expected{"out", 2.5, 30, "adjust", "Manual correction"}},
        {"adjust up", 10, 30, [](auto &r, auto i) { return r.adjustQuantity(i, 12); }, 12, 30,
         Expected{"in", 2, 30, "adjust", "Manual correction"}},
        {"adjust to the same count", 10, 30, [](auto &r, auto i) { return r.adjustQuantity(i, 10); }, 10, 30,
         std::nullopt},
        {"adjust by less than 1e-9", 10, 30, [](auto &r, auto i) { return r.adjustQuantity(i, 10 + 5e-10); },
         10 + 5e-10, 30, std::nullopt},
    };
    // The time the repository is expected to stamp on saved items and on movements.
    const DateTime now = DateTime::local(2025, 3, 10, 12);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the movements left by the previous case, as the count below expects at most one.
        // The then() drops the int that clear() yields, so that run() gets a task without a value.
        run(DatabaseService::inventoryMovementsBox().clear().then([](int) {}));
        const InventoryItem before = item("i1", c.quantity, c.cost);
        // The item goes straight into the box, so setting it up records no movement of its own.
        run(DatabaseService::inventoryBox().put("i1", before));
        run(c.change(repo, before));

        const auto after = repo.getItemById("i1");
        ASSERT_TRUE(after);
        EXPECT_DOUBLE_EQ(after->quantity, c.newQuantity);
        EXPECT_DOUBLE_EQ(after->costRate, c.newCost);
        // An adjustment saves the item even when the count is the same or differs by less than
        // 1e-9 and no movement follows. A restock or consumption of nothing leaves the item
        // untouched, with its old updatedAt.
        const bool saved = c.moved.has_value() || QString(c.name).startsWith("adjust");
        EXPECT_EQ(after->updatedAt, saved ? now : before.updatedAt);

        const auto moved = movements();
        ASSERT_EQ(moved.size(), c.moved ? 1u : 0u);
        if (!c.moved) continue;
        const StockMovement &m = *moved[0];
        EXPECT_EQ(m.type, c.moved->type);
        EXPECT_DOUBLE_EQ(m.qty, c.moved->qty);
        EXPECT_DOUBLE_EQ(m.costRate, c.moved->rate);
        EXPECT_EQ(m.source, c.moved->source);
        EXPECT_EQ(m.note, c.moved->note);
        EXPECT_EQ(m.dateTime, now);
        EXPECT_EQ(m.itemName, "Paneer");
        EXPECT_EQ(m.category, "Dairy");
        EXPECT_EQ(m.unit, "kg");
        // 36 characters is the length of a UUID written with hyphens and without braces.
        EXPECT_EQ(m.id.size(), 36);
    }
}

// These inputs must throw, unlike the NaN quantity in the table above, which is passed over like a
// restock of nothing.
TEST_F(InventoryRepositoryTest, NonFiniteRatesAndCountsAreRefusedWithNothingStored) {
    const InventoryItem before = item("i1", 10, 50);
    run(DatabaseService::inventoryBox().put("i1", before));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(run(repo.restock(before, nan, "", 5)), std::invalid_argument);
    EXPECT_THROW(run(repo.restock(before, inf, "", 5)), std::invalid_argument);
    EXPECT_THROW(run(repo.reverseRestock(before, "", 5, nan)), std::invalid_argument);
    EXPECT_THROW(run(repo.adjustQuantity(before, nan)), std::invalid_argument);
    EXPECT_THROW(run(repo.adjustQuantity(before, inf)), std::invalid_argument);
    // An endless quantity would leave the item at an endless count and a NaN rate.
    EXPECT_THROW(run(repo.restock(before, 62.0, "", inf)), std::invalid_argument);
    EXPECT_THROW(run(repo.consume(before, "", "manual", inf)), std::invalid_argument);
    EXPECT_THROW(run(repo.reverseRestock(before, "", inf, 62)), std::invalid_argument);
    // Compares the whole item, so a changed updatedAt would show up as well as a changed quantity
    // or rate.
    EXPECT_EQ(*repo.getItemById("i1"), before);
    EXPECT_TRUE(movements().empty());
}

TEST_F(InventoryRepositoryTest, ChangesPushTheItemAndTheMovement) {
    const InventoryItem before = item("i1", 10, 50);
    run(repo.saveItem(before));
    run(repo.consume(before, "", "request", 2));

    const auto pushedItem = stored(doc("inventory", "i1"));
    ASSERT_TRUE(pushedItem);
    EXPECT_EQ(pushedItem->value("quantity").toDouble(), 8);
    EXPECT_TRUE(pushedItem->value("serverUpdatedAt").canConvert<cloud::Timestamp>());
    // The movement's id is generated during the consume, so it is read from the local box to find
    // the cloud document.
    const auto pushedMovement = stored(doc("inventory_movements", movements().at(0)->id));
    ASSERT_TRUE(pushedMovement);
    EXPECT_EQ(pushedMovement->value("source").toString(), "request");
    EXPECT_TRUE(pushedMovement->value("createdAt").canConvert<cloud::Timestamp>());
}

TEST_F(InventoryRepositoryTest, OpeningStockOnlyForAQuantityAboveZero) {
    run(repo.addItemWithOpeningStock(item("i1", 0, 20)));
    EXPECT_TRUE(repo.getItemById("i1"));
    EXPECT_TRUE(movements().empty());

    // Uses the same id again, so this item takes the place of the one with zero stock, and the
    // single movement found can only come from this call.
    run(repo.addItemWithOpeningStock(item("i1", 4, 20)));
    const auto moved = movements();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]->type, "in");
    EXPECT_EQ(moved[0]->source, "opening");
    EXPECT_EQ(moved[0]->note, "Opening stock");
    EXPECT_DOUBLE_EQ(moved[0]->qty, 4);
    EXPECT_DOUBLE_EQ(moved[0]->costRate, 20);
    // The new item is saved as given.
    EXPECT_EQ(repo.getItemById("i1")->updatedAt, DateTime::local(2025, 1, 1));
}

TEST_F(InventoryRepositoryTest, ItemsByCaseFreeNameAndTheValueOfAllStock) {
    run(repo.saveItem(item("a", 2, 100, "banana")));
    run(repo.saveItem(item("b", -1, 40, "Apple")));
    run(repo.saveItem(item("c", 3, 10.5, "apricot")));
    run(repo.saveItem(item("d", 1, 1, "_salt")));

    QStringList names;
    for (const auto &i : repo.getAllItems()) names << i->name;
    // "_" (0x5F) sorts before the lower-case letters but after the upper-case ones.
    EXPECT_EQ(names, QStringList({"_salt", "Apple", "apricot", "banana"}));
    // The terms follow the sorted names: 1 × 1, −1 × 40, 3 × 10.5 and 2 × 100, which is 192.5.
    // Stock below zero lowers the total instead of being skipped.
    EXPECT_DOUBLE_EQ(repo.totalStockValue(), 1 - 40 + 31.5 + 200);
}

TEST_F(InventoryRepositoryTest, DeleteWaitsForTheCloudAndKeepsTheHistory) {
    const InventoryItem paneer = item("i1", 10, 50);
    run(repo.saveItem(paneer));
    run(repo.consume(paneer, "", "manual", 1));
    device.setOffline(true);

    const auto deleting = start(repo.deleteItem("i1"));
    // Unlike the delete of an expense, this task stays open until the cloud has taken the delete,
    // although the item is gone locally at once.
    EXPECT_FALSE(*deleting.done);
    EXPECT_EQ(repo.getItemById("i1"), nullptr);
    device.setOffline(false);
    EXPECT_TRUE(*deleting.done);
    EXPECT_FALSE(stored(doc("inventory", "i1")));
    EXPECT_EQ(movements().size(), 1u);
}

TEST_F(InventoryRepositoryTest, ConsumptionCostCountsOnlyGoodsUsed) {
    const DateTime day = DateTime::local(2025, 3, 10);
    // Only "out" movements with source "manual" or "request" add to the cost: m1, m2 and m6.
    // Corrections, purchase edits and incoming stock do not. m7 falls exactly on the next midnight
    // and m8 one second before the day, so both lie outside it.
    const StockMovement list[] = {
        movement("m1", "out", "manual", 2, 30, day.addSeconds(3600)),
        movement("m2", "out", "request", 1, 40, day.addSeconds(7200), "Veg"),
        movement("m3", "out", "adjust", 5, 30, day.addSeconds(9000)),
        movement("m4", "in", "restock", 9, 30, day.addSeconds(9500)),
        movement("m5", "out", "purchase-edit", 3, 30, day.addSeconds(9600)),
        movement("m6", "out", "manual", 1, 25, day.addSeconds(10000), "Veg"),
        movement("m7", "out", "manual", 100, 1, day.addDays(1)),
        movement("m8", "out", "manual", 7, 1, day.addSeconds(-1)),
    };
    for (const StockMovement &m : list) run(repo.addMovement(m));

    EXPECT_DOUBLE_EQ(repo.getConsumptionCost(day.addSeconds(50000)), 60 + 40 + 25);
    // The range includes its last day in full, which brings in m7 with 100 × 1; m8 still lies
    // before it.
    EXPECT_DOUBLE_EQ(repo.getConsumptionCostRange(day, day.addDays(1)), 125 + 100);
    EXPECT_EQ(repo.getConsumptionCost(day.addDays(5)), 0);
    // Dairy is m7 plus m1 and Veg is m6 plus m2, so the breakdown adds up to the same 225 as the
    // range cost.
    const dated_queries::CategoryTotals expected{{"Dairy", 100 + 60}, {"Veg", 25 + 40}};
    EXPECT_EQ(repo.getConsumptionBreakdownRange(day, day.addDays(1)), expected);

    QStringList ids;
    // The list by date, unlike the cost, holds movements of every type and source, newest first.
    for (const auto &m : repo.getMovementsByDateRange(day, day)) ids << m->id;
    EXPECT_EQ(ids, QStringList({"m6", "m5", "m4", "m3", "m2", "m1"}));
}

// The movements of a day come from a time index built at the first question: every later change
// of the box, whoever made it, must reach the answers.
TEST_F(InventoryRepositoryTest, TheDaysMovementsFollowEveryChangeOfTheBox) {
    const DateTime day = DateTime::local(2025, 3, 10);
    auto idsOn = [&](const DateTime &d) {
        QStringList ids;
        for (const auto &m : repo.getMovementsByDateRange(d, d)) ids << m->id;
        return ids;
    };
    run(repo.addMovement(movement("a", "out", "manual", 1, 10, day.addSeconds(3600))));
    run(repo.addMovement(movement("b", "out", "manual", 1, 10, day.addSeconds(7200))));
    // This first question builds the index, so the changes that follow test its upkeep and not its
    // building.
    EXPECT_EQ(idsOn(day), QStringList({"b", "a"}));

    // At 5000 seconds it falls between a (3600) and b (7200), so it has to be placed in the middle
    // of the order, not just added at an end.
    run(repo.addMovement(movement("c", "out", "manual", 1, 10, day.addSeconds(5000))));
    EXPECT_EQ(idsOn(day), QStringList({"b", "c", "a"})) << "a movement added later";
    auto &box = DatabaseService::inventoryMovementsBox();
    // Written to the box directly, past the repository, under the key already in use. The entry
    // has to leave the old day as well as appear on the new one, or "a" would show up twice.
    run(box.put("a", std::make_shared<StockMovement>(movement("a", "out", "manual", 1, 10, day.addDays(1)))));
    EXPECT_EQ(idsOn(day), QStringList({"b", "c"})) << "a movement stored again with another date";
    EXPECT_EQ(idsOn(day.addDays(1)), QStringList({"a"}));
    run(box.remove("b"));
    EXPECT_EQ(idsOn(day), QStringList({"c"}));
    // Only c is left on this day, 1 × 10, so the cost follows the changes just as the list does.
    EXPECT_DOUBLE_EQ(repo.getConsumptionCost(day), 10);
    testing_support::runTask(box.clear());
    EXPECT_TRUE(idsOn(day).isEmpty());
    // "a" was still on this day before the clear, so both days have to come back empty.
    EXPECT_TRUE(idsOn(day.addDays(1)).isEmpty());
}

}  // namespace
