/*
 * Holds the application's one box store and hands out its boxes. One lazily made state keeps the
 * store together with a pointer for each box, and `initialize` settles the folder, registers the
 * record kinds and then fills those pointers as the boxes open. The accessors read the pointers
 * and throw while one is still null, so `initialize` has to complete first. Per-device values are
 * single keys in the "device_meta" box, read and written through small typed wrappers. `shutdown`
 * destroys the state, and the next access starts an empty one that must be initialized again.
 */
#include "core/database/database_service.h"

#include "core/utils/log.h"
#include "core/utils/restaurant_reads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// Keys inside "device_meta", kept on disk: after renaming one, the value stored under the old key
// reads as missing.
constexpr const char *kLastBillSyncAt = "lastBillSyncAt";
constexpr const char *kLocalDayCloseAt = "localDayCloseAt";
constexpr const char *kLastOwnerUid = "lastOwnerUid";
constexpr const char *kRestoreIncomplete = "restoreIncomplete";

// The pointers do not own their boxes, which go with `store`. Each stays null until its open
// completes, which is how `held` recognizes a box that is not open. `registered` sits beside the
// store it describes, so a new state registers the record kinds again.
struct State {
    box::BoxStore store;
    bool registered = false;
    box::TypedBox<Category> *categories = nullptr;
    box::TypedBox<MenuItem> *menuItems = nullptr;
    box::TypedBox<Bill> *bills = nullptr;
    box::TypedBox<RestaurantSettings> *settings = nullptr;
    box::TypedBox<Expense> *expenses = nullptr;
    box::TypedBox<Party> *parties = nullptr;
    box::TypedBox<InventoryItem> *inventory = nullptr;
    box::TypedBox<StockMovement> *inventoryMovements = nullptr;
    box::TypedBox<AttendanceRecord> *attendance = nullptr;
    box::TypedBox<SalaryPayment> *salaryPayments = nullptr;
    box::UntypedBox *staffCache = nullptr;
    box::UntypedBox *meta = nullptr;
    box::UntypedBox *demoVideos = nullptr;
};

// Kept outside `State` so that `shutdown` does not set it back to 0: a cache filled before a
// reopening could otherwise match the count again by chance.
std::atomic<uint64_t> &issuedNumbers() {
    static std::atomic<uint64_t> generation{0};
    return generation;
}

// Separate from `state()` so that `shutdown` can look for a state without creating one.
std::unique_ptr<State> &statePtr() {
    static std::unique_ptr<State> state;
    return state;
}

// Makes the state on first use and again after `shutdown`. An accessor called on a closed store
// thus meets null pointers and throws from `held`.
State &state() {
    auto &s = statePtr();
    if (!s) s = std::make_unique<State>();
    return *s;
}

template <typename BoxT>
BoxT &held(BoxT *box, const char *name) {
    if (!box) throw std::logic_error(std::string("The box \"") + name + "\" is read before it is open");
    return *box;
}

// A box of the restaurant (not the device's own values): its reads are told to a watcher.
template <typename BoxT>
BoxT &restaurantBox(BoxT *box, const char *name) {
    utils::noteRestaurantRead("box");
    return held(box, name);
}

// `name` is taken by value because the coroutine may suspend and must own it until it resumes.
// `holder` points into the state and is written only once the open succeeds, so a failed open
// leaves it as it was.
template <typename T>
QCoro::Task<> openInto(box::BoxStore &store, QString name, box::TypedBox<T> **holder,
                       box::Decoding decoding = box::Decoding::atOpen) {
    *holder = co_await store.openBox<T>(name, decoding);
}

QCoro::Task<> openInto(box::BoxStore &store, QString name, box::UntypedBox **holder) {
    *holder = co_await store.openUntypedBox(name);
}

// A value of another kind gives none, while a stored 0 is a real time, the epoch itself.
std::optional<DateTime> storedTime(const box::Value &value) {
    if (value.kind() != box::Value::Kind::Integer) return std::nullopt;
    return DateTime::fromMillisecondsSinceEpoch(value.toInteger());
}

}  // namespace

void DatabaseService::registerRecordKinds(box::BoxStore &store) {
    store.registerAdapter<CategoryAdapter>();
    store.registerAdapter<MenuItemAdapter>();
    store.registerAdapter<BillItemAdapter>();
    store.registerAdapter<BillAdapter>();
    store.registerAdapter<RestaurantSettingsAdapter>();
    store.registerAdapter<MenuVariationAdapter>();
    store.registerAdapter<AddOnAdapter>();
    store.registerAdapter<KotPrinterAdapter>();
    store.registerAdapter<ExpenseAdapter>();
    store.registerAdapter<PartyEntryAdapter>();
    store.registerAdapter<PartyAdapter>();
    store.registerAdapter<InventoryItemAdapter>();
    store.registerAdapter<StockMovementAdapter>();
    store.registerAdapter<AttendanceRecordAdapter>();
    store.registerAdapter<SalaryPaymentAdapter>();
}

QCoro::Task<> DatabaseService::initialize() {
    co_await initialize(BoxStorage::systemPlaces());
}

QCoro::Task<> DatabaseService::initialize(BoxStorage::Places places) {
    State &s = state();
    co_await BoxStorage::init(s.store, std::move(places));
    // The kinds must be known before the opens below, as most boxes decode their records while
    // opening. A second `initialize` on the same state skips this step.
    if (!s.registered) {
        registerRecordKinds(s.store);
        s.registered = true;
    }
    // A QCoro task runs as soon as it is created, so the opens overlap and the loop below only
    // collects their results.
    std::vector<QCoro::Task<>> opens;
    opens.push_back(openInto(s.store, "categories", &s.categories));
    opens.push_back(openInto(s.store, "menu_items", &s.menuItems));
    // Years of bills: a screen reads a day of them, so each is decoded when first read.
    opens.push_back(openInto(s.store, "bills", &s.bills, box::Decoding::whenRead));
    opens.push_back(openInto(s.store, "settings", &s.settings));
    opens.push_back(openInto(s.store, "expenses", &s.expenses));
    opens.push_back(openInto(s.store, "parties", &s.parties));
    opens.push_back(openInto(s.store, "inventory", &s.inventory));
    opens.push_back(openInto(s.store, "inventory_movements", &s.inventoryMovements));
    opens.push_back(openInto(s.store, "attendance", &s.attendance));
    opens.push_back(openInto(s.store, "salary_payments", &s.salaryPayments));
    opens.push_back(openInto(s.store, "staff_roster", &s.staffCache));
    opens.push_back(openInto(s.store, "device_meta", &s.meta));
    // Open before any screen: the help buttons read it at once, never while a store closes.
    opens.push_back(openInto(s.store, "demo_videos_cache", &s.demoVideos));
    std::exception_ptr failure;
    // Each open is awaited even after one has failed, so none is left writing into the state when
    // this returns. The error kept is the first in list order, not in time: if "bills" and
    // "expenses" both fail, the one from "bills" is rethrown. Boxes that did open keep their
    // pointers.
    for (QCoro::Task<> &open : opens) {
        try {
            co_await std::move(open);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

box::TypedBox<Category> &DatabaseService::categoriesBox() {
    return restaurantBox(state().categories, "categories");
}
box::TypedBox<MenuItem> &DatabaseService::menuItemsBox() {
    return restaurantBox(state().menuItems, "menu_items");
}
box::TypedBox<Bill> &DatabaseService::billsBox() {
    return restaurantBox(state().bills, "bills");
}
// Turns the throw of a box that is not open into null. The pointer is valid only until `shutdown`,
// so ask again after each suspension.
box::TypedBox<Bill> *DatabaseService::openBillsBox() {
    try {
        return &billsBox();
    } catch (const std::exception &) {
        return nullptr;
    }
}
box::TypedBox<RestaurantSettings> &DatabaseService::settingsBox() {
    return restaurantBox(state().settings, "settings");
}
box::TypedBox<Expense> &DatabaseService::expensesBox() {
    return restaurantBox(state().expenses, "expenses");
}
box::TypedBox<Party> &DatabaseService::partiesBox() {
    return restaurantBox(state().parties, "parties");
}
box::TypedBox<InventoryItem> &DatabaseService::inventoryBox() {
    return restaurantBox(state().inventory, "inventory");
}
box::TypedBox<StockMovement> &DatabaseService::inventoryMovementsBox() {
    return restaurantBox(state().inventoryMovements, "inventory_movements");
}
box::TypedBox<AttendanceRecord> &DatabaseService::attendanceBox() {
    return restaurantBox(state().attendance, "attendance");
}
box::TypedBox<SalaryPayment> &DatabaseService::salaryPaymentsBox() {
    return restaurantBox(state().salaryPayments, "salary_payments");
}
box::UntypedBox &DatabaseService::staffCacheBox() {
    return restaurantBox(state().staffCache, "staff_roster");
}
box::UntypedBox &DatabaseService::metaBox() {
    return held(state().meta, "device_meta");
}
box::BoxStore &DatabaseService::store() {
    return state().store;
}

std::optional<DateTime> DatabaseService::lastBillSyncAt() {
    return storedTime(metaBox().get(kLastBillSyncAt));
}

QCoro::Task<> DatabaseService::setLastBillSyncAt(DateTime at) {
    co_await metaBox().put(kLastBillSyncAt, box::Value(at.millisecondsSinceEpoch()));
}

std::optional<DateTime> DatabaseService::localDayCloseAt() {
    return storedTime(metaBox().get(kLocalDayCloseAt));
}

QCoro::Task<> DatabaseService::setLocalDayCloseAt(DateTime at) {
    co_await metaBox().put(kLocalDayCloseAt, box::Value(at.millisecondsSinceEpoch()));
}

// Removes the key, since storing 0 would read back as a time.
QCoro::Task<> DatabaseService::clearLocalDayCloseAt() {
    co_await metaBox().remove(kLocalDayCloseAt);
}

// A missing or non-text value gives an empty string, the same as a stored empty uid.
QString DatabaseService::lastOwnerUid() {
    const box::Value v = metaBox().get(kLastOwnerUid);
    return v.kind() == box::Value::Kind::Text ? v.toText() : QString();
}

QCoro::Task<> DatabaseService::setLastOwnerUid(QString uid) {
    co_await metaBox().put(kLastOwnerUid, box::Value(std::move(uid)));
}

// A device that never stored the flag counts as fully restored.
bool DatabaseService::restoreIncomplete() {
    const box::Value v = metaBox().get(kRestoreIncomplete);
    return v.kind() == box::Value::Kind::Flag && v.toFlag();
}

QCoro::Task<> DatabaseService::setRestoreIncomplete(bool incomplete) {
    co_await metaBox().put(kRestoreIncomplete, box::Value(incomplete));
}

bool DatabaseService::hasSettings() {
    const std::shared_ptr<RestaurantSettings> settings = settingsBox().get(kSettingsKey);
    return settings && !settings->restaurantName.isEmpty();
}

QCoro::Task<> DatabaseService::clearAllData() {
    // Moved on before the first suspension, so a cache of issued numbers is already out of date
    // when the boxes start to empty.
    forgetIssuedNumbers();
    // All the accessors run before the first clear, so a box that is not open throws here with no
    // box emptied yet.
    box::BoxBase *const business[] = {&categoriesBox(), &menuItemsBox(),      &billsBox(),     &settingsBox(),
                                      &expensesBox(),   &partiesBox(),        &inventoryBox(), &inventoryMovementsBox(),
                                      &attendanceBox(), &salaryPaymentsBox(), &staffCacheBox()};
    // One box after another: if a clear throws, the later boxes and the local day close keep their
    // contents.
    for (box::BoxBase *b : business) co_await b->clear();
    co_await clearLocalDayCloseAt();
}

void DatabaseService::forgetIssuedNumbers() {
    ++issuedNumbers();
}

uint64_t DatabaseService::issuedNumbersGeneration() {
    return issuedNumbers().load();
}

void DatabaseService::shutdown() {
    std::unique_ptr<State> &s = statePtr();
    // A box still being read off the UI thread lands in the store when its read ends; let it land
    // before the store goes, so nothing resumes into freed boxes.
    if (s && QCoreApplication::instance()) {
        const QDeadlineTimer deadline(5000);
        // `s` is tested again on each round because the events processed here may themselves call
        // `shutdown` and reset it. The wait ends after about five seconds, and the short sleep
        // keeps it from spinning.
        while (s && s->store.isOpening() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        if (s && s->store.isOpening()) logLine(QStringLiteral("[Box] Closing while a box is still opening."));
    }
    // References and pointers handed out earlier dangle from here on.
    s.reset();
}
