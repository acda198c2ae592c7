#pragma once

#include "core/database/repositories/dated_queries.h"
#include "core/utils/date_time.h"
#include "models/inventory.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The stock items in the box "inventory" and their movements in "inventory_movements". Holds
// the stock rules: every stock change is paired with a movement, stock bought is valued at a
// weighted-average rate, stock used at the item's rate of the moment. Holds no state: every
// query reads the boxes anew. A stock change computes from the item as the box holds it just
// before the change (the given item when the box has none), saves the changed item and then
// adds its movement; this device's changes run one at a time. The cloud gets a stock change's
// quantity as an increment, so changes made on two devices both count; a count
// (`adjustQuantity`) and `saveItem` write the item whole.
class InventoryRepository {
public:
    using ItemPtr = std::shared_ptr<InventoryItem>;
    using MovementPtr = std::shared_ptr<StockMovement>;
    using Movements = std::vector<MovementPtr>;

    // ---- items ------------------------------------------------------------------------------
    // By lower-cased name, compared code unit by code unit.
    std::vector<ItemPtr> getAllItems() const;
    ItemPtr getItemById(const QString &id) const;
    // Completes once the box holds the item; its cloud push runs on without the caller.
    QCoro::Task<> saveItem(InventoryItem item) const;
    // Completes once the item is gone from the box and the cloud delete has been answered or has
    // failed. Its movements stay.
    QCoro::Task<> deleteItem(QString id) const;
    // Saves the new item as given, then records its quantity (when above 0) as opening stock.
    QCoro::Task<> addItemWithOpeningStock(InventoryItem item) const;
    // Quantity times rate over all items; stock below 0 lowers it.
    double totalStockValue() const;

    // ---- stock changes (a quantity not above 0 changes nothing; an endless one is refused) ----
    // Takes stock out at the item's rate; the quantity may fall below 0.
    QCoro::Task<> consume(InventoryItem item, QString note, QString source, double quantity) const;
    // Adds stock at `rate` (the item's rate when none) and moves the item's rate to the weighted average.
    QCoro::Task<> restock(InventoryItem item, std::optional<double> rate, QString note, double quantity,
                          QString source = QStringLiteral("restock")) const;
    // Takes back stock that a purchase brought in at `rate`.
    QCoro::Task<> reverseRestock(InventoryItem item, QString note, double quantity, double rate) const;
    // Replaces the quantity with a counted one; a difference of 1e-9 or more is recorded.
    QCoro::Task<> adjustQuantity(InventoryItem item, double counted) const;
    // The rate of `stockQty` at `stockRate` joined by `addedQty` at `addedRate`; stock at or
    // below 0 does not weigh in. Unrounded.
    static double weightedAvgRate(double stockQty, double stockRate, double addedQty, double addedRate);

    // ---- movements --------------------------------------------------------------------------
    // Completes once the box holds the movement; its cloud push runs on without the caller.
    QCoro::Task<> addMovement(StockMovement movement) const;
    // Newest first.
    Movements getItemMovements(const QString &itemId) const;
    // From `first`'s calendar day to `last`'s, both included, newest first.
    Movements getMovementsByDateRange(const DateTime &first, const DateTime &last) const;

    // Goods used: "out" movements other than corrections ("adjust") and taken-back purchases
    // ("purchase-edit"), each at quantity times its rate.
    double getConsumptionCost(const DateTime &day) const;
    double getConsumptionCostRange(const DateTime &first, const DateTime &last) const;
    dated_queries::CategoryTotals getConsumptionBreakdownRange(const DateTime &first, const DateTime &last) const;

private:
    // Saves `changed` (stamped now) and then adds a movement of it.
    // `quantityChange` pushes the quantity as that increment; none writes the item whole.
    QCoro::Task<> record(InventoryItem changed, QString type, double qty, double rate, QString source,
                         QString note, std::optional<double> quantityChange) const;
    Movements consumption(const DateTime &first, const DateTime &last) const;
};
