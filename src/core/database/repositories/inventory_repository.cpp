/*
 * Keeps the stock items and the log of movements that explains their quantities. A stock change
 * waits for its turn, reads the item anew, works out the new quantity and rate, and then stores
 * the item followed by a movement. The turn is held until both box writes are done, so no two of
 * these changes start from the same quantity. Reports read the movements alone: they pick a span
 * of days, keep what counts as consumption and sum quantity times the rate noted at the time.
 */
#include "core/database/repositories/inventory_repository.h"

#include "core/database/database_service.h"
#include "core/database/repositories/box_then_cloud.h"
#include "core/database/repositories/dated_index.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/inventory_gateway.h"
#include "core/utils/ids.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <deque>
#include <stdexcept>
#include <string>

namespace {

// The device's stock changes, one at a time: each reads the item after the one before it wrote.
class StockTurns {
public:
    // What a change awaits to get its turn. After the await the change must create a Turn at once,
    // since only the Turn's end gives the turn back.
    struct Awaiter {
        StockTurns &turns;
        // A free turn is taken right here and the caller goes on without suspending; otherwise the
        // caller is queued by await_suspend.
        bool await_ready() {
            if (turns.busy_) return false;
            turns.busy_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting) { turns.waiting_.push_back(waiting); }
        void await_resume() {}
    };
    // Held for one change; its end hands the turn to the next waiting change.
    class Turn {
    public:
        explicit Turn(StockTurns &turns) : turns_(turns) {}
        // Runs when the change's coroutine body ends, by an exception too, so a failed change does
        // not block those behind it.
        ~Turn() { turns_.release(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        StockTurns &turns_;
    };

    Awaiter next() { return Awaiter{*this}; }

private:
    void release() {
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        // The turn passes on still taken; the next change resumes from the event loop, not
        // inside the end of this one.
        const std::coroutine_handle<> next = waiting_.front();
        waiting_.pop_front();
        // A zero timer fires from the thread's event loop, so the next change starts only once
        // that loop runs again.
        QTimer::singleShot(0, [next] { next.resume(); });
    }

    // Stays true during a handover. If A ends while B and C wait, a change D arriving before B
    // resumes finds it true and queues behind C.
    bool busy_ = false;
    // The suspended changes, resumed in the order they came.
    std::deque<std::coroutine_handle<>> waiting_;
};

// One queue for the whole process, so changes made through different repository objects still wait
// for one another.
StockTurns &stockTurns() {
    static StockTurns turns;
    return turns;
}

// The item as this device holds it now (a mirror may have brought another device's change),
// or as given when the box no longer has it.
InventoryItem latest(const InventoryItem &given) {
    // Call it only while holding the turn. With 10 in stock and two uses of 3, the second must
    // read 7 and write 4; read before its turn, it would write 7 again. The result is a copy, so
    // the stored instance is not altered here.
    const std::shared_ptr<InventoryItem> stored = DatabaseService::inventoryBox().get(given.id, nullptr);
    return stored ? *stored : given;
}

using dated_queries::DayWindow;

const DateTime &stampOf(const StockMovement &movement) {
    return movement.dateTime;
}

double costOf(const StockMovement &movement) {
    // Uses the rate noted in the movement, so a later change of the item's rate leaves past costs
    // as they were.
    return movement.qty * movement.costRate;
}

bool isConsumption(const StockMovement &movement) {
    // Corrections from adjustQuantity and reversed purchases also go out of stock, but nothing was
    // used up, so they must not count as cost.
    return movement.isOut() && movement.source != QLatin1String("adjust") &&
           movement.source != QLatin1String("purchase-edit");
}

// A rate or counted quantity that is not a finite number would poison the item's figures.
void requireFinite(double value, const char *what) {
    if (!std::isfinite(value)) throw std::invalid_argument(std::string("The ") + what + " is not a finite number");
}

StockMovement movementOf(const InventoryItem &item, DateTime at) {
    // Name, category and unit are copied in, so the movement still reads the same after the item
    // is renamed or deleted. The caller fills in type, quantity, rate, source and note.
    StockMovement m;
    m.id = ids::newUuid();
    m.itemId = item.id;
    m.itemName = item.name;
    m.category = item.category;
    m.unit = item.unit;
    m.dateTime = at;
    return m;
}

}  // namespace

// ---- items -----------------------------------------------------------------------------------

std::vector<InventoryRepository::ItemPtr> InventoryRepository::getAllItems() const {
    std::vector<ItemPtr> items = DatabaseService::inventoryBox().values();
    std::vector<std::pair<QString, ItemPtr>> keyed;
    keyed.reserve(items.size());
    // Each lower-case name is made once here instead of at every comparison of the sort. Items
    // whose names differ only in case come in no set order.
    for (ItemPtr &item : items) keyed.emplace_back(item->name.toLower(), std::move(item));
    // QString's operator< compares UTF-16 code units.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    items.clear();
    for (auto &[name, item] : keyed) items.push_back(std::move(item));
    return items;
}

InventoryRepository::ItemPtr InventoryRepository::getItemById(const QString &id) const {
    return DatabaseService::inventoryBox().get(id, nullptr);
}

QCoro::Task<> InventoryRepository::saveItem(InventoryItem item) const {
    QCoro::Task<> storing =
        box_then_cloud::putThenPush(DatabaseService::inventoryBox(), std::move(item),
                                    &FirebaseService::syncInventoryItem, QStringLiteral("syncInventoryItem"));
    co_await storing;
}

QCoro::Task<> InventoryRepository::deleteItem(QString id) const {
    // Unlike saveItem, this also waits for the cloud; a failure there is logged, not raised. Only
    // the item is removed here, not its movements.
    return box_then_cloud::removeThenAwaitDelete(DatabaseService::inventoryBox(), std::move(id),
                                                 &FirebaseService::deleteInventoryItem,
                                                 QStringLiteral("deleteInventoryItem"));
}

QCoro::Task<> InventoryRepository::addItemWithOpeningStock(InventoryItem item) const {
    QCoro::Task<> storing = saveItem(item);
    co_await storing;
    // An item without a quantity above 0 is stored, but gets no opening movement.
    if (!(item.quantity > 0)) co_return;
    StockMovement opening = movementOf(item, DateTime::now());
    opening.type = QStringLiteral("in");
    opening.qty = item.quantity;
    opening.costRate = item.costRate;
    opening.source = QStringLiteral("opening");
    opening.note = QStringLiteral("Opening stock");
    QCoro::Task<> recording = addMovement(std::move(opening));
    co_await recording;
}

double InventoryRepository::totalStockValue() const {
    double value = 0;
    for (const ItemPtr &item : getAllItems()) value += item->quantity * item->costRate;
    return value;
}

// ---- stock changes ---------------------------------------------------------------------------

double InventoryRepository::weightedAvgRate(double stockQty, double stockRate, double addedQty, double addedRate) {
    // Stock below zero counts as none, so a debt does not distort the rate: -4 at 50 plus 5 at 80
    // gives 80.
    const double counted = stockQty > 0 ? stockQty : 0;
    const double total = counted + addedQty;
    // Nothing to average over, and the division below would be by zero or less.
    if (!(total > 0)) return addedRate;
    // For example, 10 at 50 plus 5 at 80 gives (500 + 400) / 15 = 60.
    return (counted * stockRate + addedQty * addedRate) / total;
}

// The shared last step of the stock changes. It takes no turn itself: the caller must already hold
// one, and awaiting a second turn in here would never end. The item is stored before the movement,
// so if that box write throws, no movement is logged for it.
QCoro::Task<> InventoryRepository::record(InventoryItem changed, QString type, double qty, double rate, QString source,
                                          QString note, std::optional<double> quantityChange) const {
    const DateTime now = DateTime::now();
    changed.updatedAt = now;
    // Built before `changed` is moved into the store below, and with the same time as the item's
    // updatedAt.
    StockMovement movement = movementOf(changed, now);
    movement.type = std::move(type);
    movement.qty = qty;
    movement.costRate = rate;
    movement.source = std::move(source);
    movement.note = std::move(note);
    if (quantityChange) {
        // The cloud adds the change to its own count, so another device's change meanwhile stays.
        const double change = *quantityChange;
        QCoro::Task<> storing = box_then_cloud::putThenPush(
            DatabaseService::inventoryBox(), std::move(changed),
            [change](InventoryItem item) { return firebase::stock::syncStockChange(std::move(item), change); },
            QStringLiteral("syncInventoryStockChange"));
        co_await storing;
    } else {
        QCoro::Task<> storing = saveItem(std::move(changed));
        co_await storing;
    }
    QCoro::Task<> recording = addMovement(std::move(movement));
    co_await recording;
}

QCoro::Task<> InventoryRepository::consume(InventoryItem given, QString note, QString source, double quantity) const {
    // Written as a negation so that NaN leaves here too, along with 0 and negative quantities. The
    // finite check after it then has only infinity to refuse.
    if (!(quantity > 0)) co_return;
    requireFinite(quantity, "quantity");
    co_await stockTurns().next();
    const StockTurns::Turn turn(stockTurns());
    const InventoryItem item = latest(given);
    const double rate = item.costRate;
    // Taking 3 from 10 at a rate of 50 writes 7, logs an "out" of 3 at 50 and sends the cloud a
    // change of -3.
    QCoro::Task<> changing = record(item.copyWith(item.quantity - quantity), QStringLiteral("out"), quantity, rate,
                                    std::move(source), std::move(note), -quantity);
    co_await changing;
}

QCoro::Task<> InventoryRepository::restock(InventoryItem given, std::optional<double> rate, QString note,
                                           double quantity, QString source) const {
    if (!(quantity > 0)) co_return;
    requireFinite(quantity, "quantity");
    if (rate) requireFinite(*rate, "rate");
    co_await stockTurns().next();
    const StockTurns::Turn turn(stockTurns());
    const InventoryItem item = latest(given);
    // Without a rate the goods come in at the item's own rate, so the average stays where it was.
    // That stored rate has not been checked yet, hence the second finite check.
    const double addedRate = rate.value_or(item.costRate);
    requireFinite(addedRate, "rate");
    // The item gets the new average, while the movement keeps the rate of this delivery alone.
    const double average = weightedAvgRate(item.quantity, item.costRate, quantity, addedRate);
    QCoro::Task<> changing = record(item.copyWith(item.quantity + quantity, average), QStringLiteral("in"), quantity,
                                    addedRate, std::move(source), std::move(note), quantity);
    co_await changing;
}

QCoro::Task<> InventoryRepository::reverseRestock(InventoryItem given, QString note, double quantity,
                                                  double rate) const {
    if (!(quantity > 0)) co_return;
    requireFinite(quantity, "quantity");
    requireFinite(rate, "rate");
    co_await stockTurns().next();
    const StockTurns::Turn turn(stockTurns());
    const InventoryItem item = latest(given);
    const double rest = item.quantity - quantity;
    double cost = item.costRate;
    // With next to nothing left, the division would blow rounding errors up into a meaningless
    // rate, so the item keeps its rate.
    if (rest > 1e-7) {
        // Takes the purchase back out of the average: 15 at 60 less 5 at 80 gives (900 - 400) / 10
        // = 50.
        const double candidate = (item.quantity * item.costRate - quantity * rate) / rest;
        // If much of the stock was used meanwhile, the result can fall below zero: 6 at 60 less 5
        // at 80 gives -40, so the rate stays 60.
        if (std::isfinite(candidate) && candidate > 0) cost = candidate;
    }
    const double kept = rest > 0 ? rest : 0;
    // The cloud gets the change really made to the item: reversing 5 with 3 in stock keeps 0 and
    // sends -3, while the movement notes 5.
    QCoro::Task<> changing = record(item.copyWith(kept, cost), QStringLiteral("out"), quantity, rate,
                                    QStringLiteral("purchase-edit"), std::move(note), kept - item.quantity);
    co_await changing;
}

QCoro::Task<> InventoryRepository::adjustQuantity(InventoryItem given, double counted) const {
    requireFinite(counted, "counted quantity");
    co_await stockTurns().next();
    const StockTurns::Turn turn(stockTurns());
    // A count replaces the quantity outright, so it is written whole, not as a change.
    const InventoryItem item = latest(given);
    const double difference = counted - item.quantity;
    InventoryItem changed = item.copyWith(counted);
    // A count that matches the stock is saved with a new edit time but logs no movement. The
    // negated test also sends a NaN difference this way, so a stored NaN quantity is replaced by
    // the count.
    if (!(std::abs(difference) >= 1e-9)) {
        changed.updatedAt = DateTime::now();
        QCoro::Task<> storing = saveItem(std::move(changed));
        co_await storing;
        co_return;
    }
    // The movement holds the size of the difference and its type the direction: counting 8 where
    // 10 are stored logs an "out" of 2.
    QCoro::Task<> changing =
        record(std::move(changed), difference > 0 ? QStringLiteral("in") : QStringLiteral("out"), std::abs(difference),
               item.costRate, QStringLiteral("adjust"), QStringLiteral("Manual correction"), std::nullopt);
    co_await changing;
}

// ---- movements -------------------------------------------------------------------------------

QCoro::Task<> InventoryRepository::addMovement(StockMovement movement) const {
    // Stores the log entry only; the item's quantity is not touched, so the caller must store that
    // itself.
    QCoro::Task<> storing =
        box_then_cloud::putThenPush(DatabaseService::inventoryMovementsBox(), std::move(movement),
                                    &FirebaseService::syncStockMovement, QStringLiteral("syncStockMovement"));
    co_await storing;
}

InventoryRepository::Movements InventoryRepository::getItemMovements(const QString &itemId) const {
    Movements movements = DatabaseService::inventoryMovementsBox().values();
    // Goes through every stored movement, because the time index cannot look up by item.
    std::erase_if(movements, [&](const MovementPtr &m) { return m->itemId != itemId; });
    return dated_queries::newestFirst(std::move(movements), stampOf);
}

InventoryRepository::Movements InventoryRepository::getMovementsByDateRange(const DateTime &first,
                                                                            const DateTime &last) const {
    // From the time index: a day's movements without copying and sorting a year of them.
    return DatedIndex<StockMovement, &stampOf>::of(DatabaseService::inventoryMovementsBox())
        .newestFirstWithin(DayWindow::of(first, last));
}

InventoryRepository::Movements InventoryRepository::consumption(const DateTime &first, const DateTime &last) const {
    Movements movements = getMovementsByDateRange(first, last);
    // The list is this call's own, so dropping entries from it leaves the index whole.
    std::erase_if(movements, [](const MovementPtr &m) { return !isConsumption(*m); });
    return movements;
}

double InventoryRepository::getConsumptionCost(const DateTime &day) const {
    return getConsumptionCostRange(day, day);
}

double InventoryRepository::getConsumptionCostRange(const DateTime &first, const DateTime &last) const {
    double cost = 0;
    for (const MovementPtr &m : consumption(first, last)) cost += costOf(*m);
    return cost;
}

dated_queries::CategoryTotals InventoryRepository::getConsumptionBreakdownRange(const DateTime &first,
                                                                                const DateTime &last) const {
    // Groups by the category noted in each movement, not the item's present one. The categories
    // come in the order first met, newest movement first.
    return dated_queries::sumByCategory(
        consumption(first, last), [](const StockMovement &m) -> const QString & { return m.category; }, costOf);
}
