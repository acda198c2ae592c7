#pragma once

#include "core/database/box/box_store.h"
#include "core/database/box_storage.h"
#include "core/utils/date_time.h"
#include "models/bill.h"
#include "models/expense.h"
#include "models/inventory.h"
#include "models/menu.h"
#include "models/party.h"
#include "models/payroll.h"
#include "models/restaurant_settings.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// The device's local store: the record kinds, the twelve boxes every part of the system reads,
// and the per-device values kept in "device_meta". Everything runs on the UI thread.
class DatabaseService {
public:
    static constexpr const char *kSettingsKey = "restaurant_settings";

    // Settles the box folder, registers the record kinds and opens the twelve boxes at once;
    // completes when all are open, or with the first box's error.
    static QCoro::Task<> initialize();
    static QCoro::Task<> initialize(BoxStorage::Places places);

    // The record kinds in their order of registration.
    static void registerRecordKinds(box::BoxStore &store);

    // The open boxes; reading one before `initialize` has opened it throws.
    static box::TypedBox<Category> &categoriesBox();
    static box::TypedBox<MenuItem> &menuItemsBox();
    static box::TypedBox<Bill> &billsBox();
    // The bills box, or none while the store is closed: for work of the start that goes on over
    // several turns and may outlive the store.
    static box::TypedBox<Bill> *openBillsBox();
    static box::TypedBox<RestaurantSettings> &settingsBox();
    static box::TypedBox<Expense> &expensesBox();
    static box::TypedBox<Party> &partiesBox();
    static box::TypedBox<InventoryItem> &inventoryBox();
    static box::TypedBox<StockMovement> &inventoryMovementsBox();
    static box::TypedBox<AttendanceRecord> &attendanceBox();
    static box::TypedBox<SalaryPayment> &salaryPaymentsBox();
    static box::UntypedBox &staffCacheBox();
    static box::BoxStore &store();

    // Per-device values. Times are local date-times kept as whole milliseconds since the epoch.
    static std::optional<DateTime> lastBillSyncAt();
    static QCoro::Task<> setLastBillSyncAt(DateTime at);
    static std::optional<DateTime> localDayCloseAt();
    static QCoro::Task<> setLocalDayCloseAt(DateTime at);
    static QCoro::Task<> clearLocalDayCloseAt();
    static QString lastOwnerUid();
    static QCoro::Task<> setLastOwnerUid(QString uid);
    static bool restoreIncomplete();
    static QCoro::Task<> setRestoreIncomplete(bool incomplete);

    // Whether the restaurant is set up on this device: a settings record with a name.
    static bool hasSettings();
    // Empties the business boxes and the staff roster and forgets the local day close; the
    // other device values and the boxes opened on demand stay.
    static QCoro::Task<> clearAllData();

    // The highest issued bill numbers may have changed from outside this device's numbering (a
    // restore, a sync from the cloud, a void, a wipe): the numbering reads them again before its
    // next number. `issuedNumbersGeneration` moves on at every call; a cache of issued numbers
    // belongs to one value of it.
    static void forgetIssuedNumbers();
    static uint64_t issuedNumbersGeneration();

    // Closes every box and forgets them (tests; the application keeps its boxes open).
    static void shutdown();

private:
    static box::UntypedBox &metaBox();
};
