#pragma once

// FirebaseService: the one gateway between the application and the cloud.
//
// Scope: every call resolves the active root document afresh from the session box
// "auth_session" and the signed-in account; document references are slash paths
// ("restaurants/<uid>" or "restaurants/<uid>/businesses/<businessId>"), so a caller builds
// its own collection as `*root + "/orders"`.
//
// Failures: an operation without a root document returns its empty result at once and logs
// nothing; any other failure is logged as "<operation> failed: <error>" and the empty result
// is returned. No operation throws (the document readers excepted: a value of the wrong kind
// reaches their caller as MapReadError).
//
// Pushes are awaitable but their callers normally start them without waiting:
//     async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
//
// Wiring: start-up gives the cloud store (setStore, normally a firebase::ClientCloudStore over
// the application's cloud client), the file storage (setFileStorage) and the device
// (setDevice, a firebase::DeviceSession); tests install their own the same way.

#include "cloud/client/firestore.h"
#include "core/firebase/cloud_list.h"
#include "core/state/stream.h"
#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

struct Bill;
struct RestaurantSettings;
struct MenuItem;
struct Category;
struct Party;
struct Expense;
struct InventoryItem;
struct StockMovement;
struct AttendanceRecord;
struct SalaryPayment;
struct InventoryRequest;

namespace firebase {
class CloudStore;
class FileStorage;
class CloudFunctions;
class CloudIdentity;
class DeviceSession;
}  // namespace firebase

// The kitchen display switch as the root document holds it.
struct KitchenDisplayState {
    bool on = true;
    std::optional<DateTime> since;
    bool operator==(const KitchenDisplayState &) const = default;
};

// The number of billing counters as read back from the cloud; `read` only for the server's copy.
struct BillingCountersReading {
    bool read = false;
    qint64 value = 0;
    bool operator==(const BillingCountersReading &) const = default;
};

// One business of the signed-in owner.
struct BusinessEntry {
    QString id{};  // "" for the root business
    QString name{};
    bool isDefault = false;  // the root business
    bool operator==(const BusinessEntry &) const = default;
};

// How a full restore runs; every field is optional.
struct RestoreOptions {
    // The business to restore ("" the root business); none: the session's active business.
    std::optional<QString> businessId{};
    // Without overrideUid: the signed-in account must be this user, else the restore refuses.
    std::optional<QString> expectedUid{};
    // After a business switch: the device record's shared values and counters are not carried.
    bool isBusinessSwitch = false;
    // Called once the settings record is handled, before the other records are fetched.
    std::function<void()> onSettingsReady{};
    // The owner to restore instead of the signed-in account (the session's uid).
    std::optional<QString> overrideUid{};
    // Empty the local record boxes first.
    bool wipe = true;
};

// How the sync back from the cloud runs.
struct SyncOptions {
    // Leave the categories and menu items alone.
    bool billsOnly = false;
    // Start of the bills' date window instead of the computed one.
    std::optional<DateTime> billsSince{};
};

class FirebaseService {
public:
    FirebaseService() = delete;

    // ---- wiring -------------------------------------------------------------------------
    // The cloud store every operation uses; nullptr until the cloud is started.
    static firebase::CloudStore *store();
    static void setStore(firebase::CloudStore *store);
    // File storage for uploads; nullptr while the device has none.
    static firebase::FileStorage *fileStorage();
    static void setFileStorage(firebase::FileStorage *storage);
    // The callable server functions and the signed-in user's token; nullptr while the device
    // has none (every server call then fails as unreachable).
    static firebase::CloudFunctions *functions();
    static void setFunctions(firebase::CloudFunctions *functions);
    static firebase::CloudIdentity *identity();
    static void setIdentity(firebase::CloudIdentity *identity);
    // The maker's support address named in the account deletion message.
    static QString supportEmail();
    static void setSupportEmail(QString address);
    // The device's session box, local day close and installation id; nullptr while none is
    // installed (an empty session then).
    static firebase::DeviceSession *device();
    static void setDevice(firebase::DeviceSession *device);
    // Forgets every process-wide value (restore count, mismatch note, day-close cache, stamped
    // paths); tests only.
    static void resetForTests();

    // ---- scope and restore guard ----------------------------------------------------------
    static std::optional<QString> safeRestaurantUid();
    static std::optional<QString> activeBusinessId();
    // Path of the root document, or none when the uid is none or empty (or either id holds a "/").
    static std::optional<QString> restaurantDocFor(const std::optional<QString> &uid,
                                                   const std::optional<QString> &businessId);
    // The active root document: restaurantDocFor(safeRestaurantUid(), activeBusinessId()).
    static std::optional<QString> restaurantDoc();
    // The storage base path of the active root, or none when no uid is known.
    static std::optional<QString> storageBase();

    static void beginRestoreGuard();
    static void endRestoreGuard();
    static bool isRestoring();
    static int restoreCount();

    // One till at a time settles a pending bill: a transaction on the bill's document grants
    // the claim unless the bill is no longer "Pending", is voided, or carries another device's
    // settle mark younger than 5 minutes; a granted claim writes this device's mark. A bill not
    // yet in the cloud is granted; so is any bill while the cloud cannot be reached (logged),
    // the caller's re-read of the stored bill staying the guard.
    static constexpr int64_t kSettleMarkLifetimeMs = 5 * 60 * 1000;
    static constexpr int64_t kSettleClaimWaitMs = 8000;
    static QCoro::Task<bool> claimPendingSettle(QString billId, QString paymentMethod);
    // Removes this device's settle mark (another device's stays).
    static QCoro::Task<> releasePendingSettle(QString billId, QString paymentMethod);

    // One close batch of a seat closed by a waiter is billed once across tills: a transaction on
    // "close_batch_claims/<batchId>" under the root grants the claim when it is absent, already
    // this device's, or another device's for over 10 minutes without a bill number, and writes
    // this device's mark; a claim holding a bill number is never granted again. `unavailable`:
    // the cloud did not answer (or there is no root), so the batch waits for a later list.
    enum class CloseBatchClaim { granted, refused, unavailable };
    static constexpr int64_t kCloseBatchClaimLifetimeMs = 10 * 60 * 1000;
    static constexpr int64_t kCloseBatchClaimWaitMs = 8000;
    static QCoro::Task<CloseBatchClaim> claimCloseBatch(QString batchId);
    // Records the saved bill's number in the claim (unless one is there already).
    static QCoro::Task<> recordCloseBatchBill(QString batchId, QString billNumber);
    // Removes this device's claim while it holds no bill number (a failed mint).
    static QCoro::Task<> releaseCloseBatch(QString batchId);

    // One bill per delivery order across devices: the same claim on
    // "delivery_bill_claims/<orderId>". A refusal carries the bill number once one is recorded.
    struct BillClaim {
        CloseBatchClaim outcome = CloseBatchClaim::refused;
        QString billNumber;  // the recorded bill's number, empty while none
    };
    static QCoro::Task<BillClaim> claimDeliveryBill(QString orderId);
    static QCoro::Task<> recordDeliveryBill(QString orderId, QString billNumber);
    static QCoro::Task<> releaseDeliveryBill(QString orderId);

    // ---- restore and sync back (area zerbano_firebase_pull) -------------------------------
    // Fills the local record boxes from one restaurant or business: true when every step ran.
    // Reads the server only, so a restore without a connection fails before it empties
    // anything; local records whose cloud writes are still queued are kept in the boxes.
    // Only asking for the signed-in account can fail through the task (no cloud started).
    static QCoro::Task<bool> restoreAllData(RestoreOptions options = {});
    // Whether the signed-in account is `uid` and its root document exists; false on any failure.
    static QCoro::Task<bool> hasCloudData(QString uid);
    // Brings the settings, menu and recent bills of the active root up to date and pushes
    // stranded recent local bills again. False when skipped (restore running, no root) or failed.
    static QCoro::Task<bool> syncFromCloud(SyncOptions options = {});

    // ---- businesses of the owner ----------------------------------------------------------
    // The root business first, then the further ones in the cloud's order, then the session's
    // business when the further ones could not be read. Fails when the root document cannot
    // be read within 8 seconds, or a name is not a text.
    static QCoro::Task<std::vector<BusinessEntry>> getBusinesses();
    // The new business id, or none when no owner is known or the write failed.
    static QCoro::Task<std::optional<QString>> createBusiness(QString name);

    // ---- server functions and file storage -------------------------------------------------
    // The staff access of the signed-in phone number ("isStaff", "restaurantUid", "businessId",
    // "staffId", "name", "role", "allowedScreens"); refreshes the token when granted. None on failure.
    static QCoro::Task<std::optional<QVariantMap>> claimStaffAccess();
    // {"code", ...} for a desktop of `businessId` ("" the root business). Bounded at 25 s on the
    // server's side and 27 s here; failures (cloud::Error) reach the caller.
    static QCoro::Task<QVariantMap> generateWindowsPairingCode(QString businessId);
    static QCoro::Task<bool> claimSuperadmin();
    static QCoro::Task<bool> isSuperadmin();
    // None when the restaurant and the login are gone, else the message to show.
    static QCoro::Task<std::optional<QString>> deleteAccountEverywhere();
    // The number of bills removed in the cloud, or none when the server was not reached.
    static QCoro::Task<std::optional<int64_t>> clearBillsEverywhere();
    // The server's counts of stale kitchen orders (a dry run unless `apply`), or none; the
    // failure's text stays in lastClearStaleError until the next call.
    static QCoro::Task<std::optional<QVariantMap>> clearStaleKitchenOrders(bool apply = false);
    static QString lastClearStaleError();
    // The rider's claim of a delivery, judged by the server with the pickup PIN (none: the order
    // has no PIN): "ok", "taken", "wrong_pin", "locked" or "gone" (also when it was not reached).
    static QCoro::Task<QString> claimDeliveryOrder(QString orderId, QString riderName, std::optional<QString> pin);
    // The customer's code given at the door (none: delivered without it, recorded by the
    // server): "ok", "wrong", "locked", "gone", or "unreachable" when the server did not answer.
    static QCoro::Task<QString> checkDeliveryCode(QString orderId, std::optional<QString> code);
    // The logo's download link, or none.
    static QCoro::Task<std::optional<QString>> uploadReceiptLogo(QString localPath);
    // The server's words when the last upload of a logo or a menu picture was refused because
    // the restaurant's storage is full ("Storage is full. Ask the owner."); "" otherwise.
    static QString lastStorageRefusal();
    // The server's words when `error` is its refusal of a full storage; "" otherwise.
    static QString storageRefusalOf(std::exception_ptr error);
    static QCoro::Task<> deleteReceiptLogo();
    // The video's download link, or none without a file; an upload failure reaches the caller.
    static QCoro::Task<std::optional<QString>> uploadDemoVideo(QString key, QString localPath);
    static QCoro::Task<bool> setDemoVideo(QString key, QString title, QString url);
    static QCoro::Task<bool> removeDemoVideo(QString key);

    // ---- printer shop ---------------------------------------------------------------------
    // Products with "images" always a list of texts; empty on failure.
    static QCoro::Task<std::vector<QVariantMap>> getProducts();
    // The product's id when saved, else none.
    static QCoro::Task<std::optional<QString>> setProduct(bool active, QString description, QString id,
                                                          QStringList images, QString name, double price);
    // The picture's download link, or none without a file; an upload failure reaches the caller.
    static QCoro::Task<std::optional<QString>> uploadProductImage(QString name, QString localPath);
    static QCoro::Task<bool> removeProduct(QString id);
    // The answer (with "paymentUrl") when the order was made, else none; a failed call reaches the caller.
    static QCoro::Task<std::optional<QVariantMap>> createPrinterOrder(QString deliveryAddress, QString name,
                                                                      QString phone, QString productId, int64_t qty);
    static QCoro::Task<std::vector<QVariantMap>> myPrinterOrders();
    static QCoro::Task<std::vector<QVariantMap>> founderPrinterOrders();
    static QCoro::Task<bool> updatePrinterOrder(QString orderId, QString status,
                                                std::optional<QString> tracking = std::nullopt);

    // ---- bills ---------------------------------------------------------------------------
    static QCoro::Task<> syncBill(Bill bill);
    // The bill of a document, or none when its "dateTime" is missing or no date-time;
    // throws MapReadError for a value of the wrong kind.
    static std::optional<Bill> billFromCloud(const QVariantMap &data, const QString &fallbackId);

    // ---- settings ------------------------------------------------------------------------
    static QCoro::Task<> syncSettings(RestaurantSettings settings);
    // Whether `settings` shares the values of a settings push of this device still under way: a
    // root document showing them is this device's own earlier save, not another device's change.
    static bool isOwnSettingsPushUnderWay(const RestaurantSettings &settings);

    // ---- menu ----------------------------------------------------------------------------
    static QCoro::Task<> syncMenuItem(MenuItem item);
    static QCoro::Task<> syncCategory(Category category);
    static QCoro::Task<> deleteMenuItem(QString itemId);
    static QCoro::Task<> deleteCategory(QString categoryId);
    // The photo's download link, or none.
    static QCoro::Task<std::optional<QString>> uploadMenuItemImage(QString itemId, QString localPath);
    // A waiter's voice note of an order, stored under the owner's restaurant (also while a
    // further business is active) as "<order id>.m4a"; answers its download link. A failure
    // (no storage, a missing file, a refused upload) reaches the caller.
    static QCoro::Task<QString> uploadVoiceOrder(QString restaurantUid, QString orderId, QString localPath,
                                                 int64_t tableNumber, int64_t seatNumber);
    // Every snapshot of the collection under the active root, inactive records included, with
    // its source and number; never yields without a root.
    static state::Stream<CloudList<MenuItem>> menuItemsStream();
    static state::Stream<CloudList<Category>> categoriesStream();
    // Throws MapReadError for a value of the wrong kind.
    static MenuItem menuItemFromDoc(const QVariantMap &data, const QString &documentId);
    static Category categoryFromDoc(const QVariantMap &data, const QString &documentId);

    // ---- back office ---------------------------------------------------------------------
    static QCoro::Task<> syncParty(Party party);
    // Merges `fields` into the party's document (with "updatedAt" the server's time), so a ledger
    // change sent as an array union or removal keeps the entries other devices added.
    static QCoro::Task<> syncPartyFields(QString partyId, QVariantMap fields);
    static QCoro::Task<> deleteParty(QString partyId);
    static QCoro::Task<> syncExpense(Expense expense);
    static QCoro::Task<> deleteExpense(QString expenseId);
    static QCoro::Task<> syncInventoryItem(InventoryItem item);
    static QCoro::Task<> deleteInventoryItem(QString itemId);
    static QCoro::Task<> syncStockMovement(StockMovement movement);
    static QCoro::Task<> syncAttendance(AttendanceRecord record);
    static QCoro::Task<> syncSalaryPayment(SalaryPayment payment);
    // The kitchen's request batch is firebase::stock::submitRequests (inventory_gateway.h).
    static QCoro::Task<> updateInventoryRequestStatus(QString requestId, QString status);
    static state::Stream<std::vector<InventoryRequest>> streamInventoryRequests();

    // ---- root document flags and counters --------------------------------------------------
    // This device's last day close: cached for the run, backed by the device value.
    static std::optional<DateTime> lastLocalDayCloseAt();
    static void setLastLocalDayCloseAt(const std::optional<DateTime> &time);
    static QCoro::Task<bool> markDayClosed(DateTime closedAt);
    static state::Stream<std::optional<DateTime>> lastDayCloseAtStream();
    static state::Stream<KitchenDisplayState> kitchenDisplayEnabledStream();
    static state::Stream<std::optional<QString>> activeMealPeriodStream();
    static QCoro::Task<> setActiveMealPeriod(std::optional<QString> period);
    static state::Stream<QString> kotPrinterDeviceIdStream();
    // `targetDoc` none: the active root.
    static QCoro::Task<> pushBillCounter(QString field, std::optional<QString> targetDoc, qint64 lastNumber);
    static QCoro::Task<bool> pushBillingCounters(qint64 counters, std::optional<QString> targetDoc = std::nullopt);
    static QCoro::Task<BillingCountersReading> readBillingCounters(std::optional<QString> targetDoc = std::nullopt);
    static QCoro::Task<> reportWinTillVersion();

    // The version stamped by reportWinTillVersion.
    static constexpr const char *kTillVersion = "2.5.38";
};
