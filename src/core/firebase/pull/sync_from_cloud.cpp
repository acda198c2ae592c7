/*
 * Brings the device's stored settings, menu and bills up to date with the server. syncFromCloud
 * awaits its steps strictly in turn: the root document, settings, categories, menu items, then
 * bills. The first exception that reaches it ends the run with false, and stores written before
 * that keep their new contents. Ids with queued writes are handed to the record reading, so that
 * waiting local changes are taken into account. The bill step reads two windows, merges them by
 * id, stores the result, stamps the sync time and lastly pushes recent local bills the server did
 * not return.
 */
#include "cloud/value/timestamp.h"
#include "core/database/database_service.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/pull/pull_reads.h"
#include "core/firebase/pull/record_kinds.h"
#include "core/firebase/pull/root_settings.h"
#include "core/utils/async.h"
#include "core/utils/log.h"

#include <QSet>

namespace {

using namespace firebase;
using namespace firebase::pull;

const QString kOperation = QStringLiteral("syncFromCloud");

// Age limit for a local bill to be considered for another push.
constexpr int64_t kRecentSeconds = 48LL * 60 * 60;
constexpr int64_t kDaySeconds = 24LL * 60 * 60;
// Look-back by bill date when the device holds no bill and the caller gave no start.
constexpr int64_t kFirstWindowSeconds = 200 * kDaySeconds;
constexpr int64_t kFirstChangeWindowSeconds = 7 * kDaySeconds;
// Subtracted from the last sync time, so neighbouring windows overlap: after a sync at 12:00 the
// next one asks for changes after 11:55.
constexpr int64_t kChangeOverlapSeconds = 5 * 60;
constexpr int kMaxRepushes = 100;

void forgetIssuedFloor() {
    DatabaseService::forgetIssuedNumbers();
}

// Rebuilds the settings record from a root document that names its restaurant. Nothing is
// pushed back.
QCoro::Task<> pullSettings(QString root, QVariantMap rootData) {
    auto reading = readSecurity(root);
    // The slow network read comes before the local record is fetched; the other way round, the
    // record could be outdated by the time it is merged.
    const SecurityRead security = co_await reading;
    // Read and replaced without a wait in between, so no bill number issued meanwhile is lost.
    box::TypedBox<RestaurantSettings> &box = DatabaseService::settingsBox();
    const QString key = QString::fromLatin1(DatabaseService::kSettingsKey);
    const std::shared_ptr<RestaurantSettings> stored = box.get(key);
    // A value of the wrong kind throws while the argument is being built, before put runs, so the
    // stored record is left unchanged. The pointer is null when the device holds no record yet.
    co_await box.put(key, settingsFromCloud(rootData, root, security, stored.get()));
}

// Replaces the stored records of the kind with the server's; when the server has any, deletes
// the stored ones it lacks. Records with queued writes of this device stay as they are.
template <typename T>
QCoro::Task<> syncMenuKind(QString root, RecordKind<T> kind) {
    box::TypedBox<T> &box = kind.box();
    auto finding = queuedLocal(root, kind.collection, box);
    const QueuedLocal<T> queued = co_await finding;
    auto fetching = fetchFromServer(root, kind.collection);
    const std::vector<DocSnapshot> docs = co_await fetching;
    KeyedRecords<T> records = readRecords<T>(docs, kind.read, queued.ids, Unreadable::Fail, kOperation);

    // Ids that must survive the deletion: queued ones plus those just read. With A, B and C
    // stored, A on the server and B queued, only C is removed.
    QSet<QString> keep = queued.ids;
    for (const auto &[key, record] : records) keep.insert(record->id);
    co_await box.putAll(std::move(records));
    // Tests docs because records has been moved from by now. It also keeps the deletion running
    // when the server's documents are all queued here.
    if (docs.empty()) co_return;
    std::vector<box::Key> gone;
    // Keys are gathered first and removed in one call, so the box is not changed while it is being
    // walked. Keys that are not text are left alone.
    for (const box::Key &k : box.keys())
        if (k.isText() && !keep.contains(k.text())) gone.push_back(k);
    if (!gone.empty()) co_await box.removeAll(std::move(gone));
}

// The bill documents of the change window, or none when that read failed (logged).
QCoro::Task<std::optional<std::vector<DocSnapshot>>> changedBills(QString root, DateTime now) {
    // Without a stored sync time the window opens 7 days back, and the overlap makes that 7 days
    // and 5 minutes.
    const DateTime since = DatabaseService::lastBillSyncAt().value_or(now.addSeconds(-kFirstChangeWindowSeconds));
    const QVariant after =
        QVariant::fromValue(cloud::Timestamp::fromDateTime(since.addSeconds(-kChangeOverlapSeconds)));
    try {
        auto fetching = fetchFromServer(root, billKind().collection,
                                        {DocFilter{QStringLiteral("updatedAt"), cloud::Op::Greater, after}});
        // Awaited inside the try, so a failure that surfaces during the wait is caught here and
        // does not fail the whole sync.
        co_return co_await fetching;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("syncFromCloud: updatedAt pass skipped: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// Pushes again recent local bills that neither window brought back: their first push may
// never have reached the cloud.
void repushStranded(const std::vector<std::shared_ptr<Bill>> &recent, const QSet<QString> &fetchedIds) {
    try {
        int pushed = 0;
        for (const auto &bill : recent) {
            // The limit counts pushes, not bills looked at: of 130 recent bills with 10 fetched,
            // 100 are pushed and 20 are left out of this run.
            if (pushed >= kMaxRepushes) break;
            if (fetchedIds.contains(bill->id)) continue;
            // Not awaited: the sync finishes without knowing how these pushes end.
            async::fireAndForget(FirebaseService::syncBill(*bill), QStringLiteral("BillSync"));
            ++pushed;
        }
        if (pushed > 0) logLine(QStringLiteral("[BillSync] re-pushed %1 stranded local bill(s)").arg(pushed));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[BillSync] stranded re-push skipped: ") + QString::fromUtf8(e.what()));
    }
}

// Reads bills through two windows because each misses what the other finds: the date window brings
// new bills, the updatedAt window brings old ones changed lately, such as a bill from last month
// edited today.
QCoro::Task<> syncBills(QString root, std::optional<DateTime> billsSince) {
    // Taken before the first read and stored as the sync time at the end, so a change made while
    // the reads run falls into the next window.
    const DateTime now = DateTime::now();
    box::TypedBox<Bill> &box = DatabaseService::billsBox();
    std::optional<DateTime> newest;
    std::vector<std::shared_ptr<Bill>> recent;
    const DateTime recentFrom = now.addSeconds(-kRecentSeconds);
    // One pass finds the newest bill date and the candidates for another push. Bills created while
    // the reads below are waiting are not among those candidates.
    for (const std::shared_ptr<Bill> &bill : box.values()) {
        if (!newest || bill->dateTime.isAfter(*newest)) newest = bill->dateTime;
        if (!bill->dateTime.isBefore(recentFrom)) recent.push_back(bill);
    }

    // The caller's start wins; otherwise one day before the newest stored bill, so a newest bill
    // of Tuesday 18:00 gives Monday 18:00.
    const DateTime start = billsSince ? *billsSince
                           : newest   ? newest->addSeconds(-kDaySeconds)
                                      : now.addSeconds(-kFirstWindowSeconds);
    // The bound is local ISO 8601 text, whereas the updatedAt filter passes a Timestamp. Greater
    // leaves out a bill dated exactly at the start.
    auto fetching =
        fetchFromServer(root, billKind().collection,
                        {DocFilter{QStringLiteral("dateTime"), cloud::Op::Greater, start.toLocal().toIso8601String()}});
    const std::vector<DocSnapshot> dated = co_await fetching;
    auto changing = changedBills(root, now);
    const std::optional<std::vector<DocSnapshot>> changed = co_await changing;

    // One document per id, whichever window found it.
    QSet<QString> fetchedIds;
    std::vector<DocSnapshot> docs;
    const auto take = [&](const std::vector<DocSnapshot> &list) {
        for (const DocSnapshot &doc : list)
            if (!fetchedIds.contains(doc.id)) {
                fetchedIds.insert(doc.id);
                docs.push_back(doc);
            }
    };
    take(dated);
    if (changed) take(*changed);

    auto finding = queuedIds(root, billKind().collection);
    const QSet<QString> queued = co_await finding;
    KeyedRecords<Bill> bills = readRecords<Bill>(docs, billKind().read, queued, Unreadable::Fail, kOperation);
    // Done on both sides of putAll, since that call can suspend and other code may run before the
    // stored bills are complete.
    forgetIssuedFloor();
    co_await box.putAll(std::move(bills));
    forgetIssuedFloor();
    // Stamped only after the bills are stored: an exception before this point leaves the old time
    // in place, and the next run covers the same changes again.
    auto stamping = DatabaseService::setLastBillSyncAt(now);
    co_await stamping;

    repushStranded(recent, fetchedIds);
}

}  // namespace

// False means that a restore is running, that there is no restaurant document path, or that a step
// threw.
QCoro::Task<bool> FirebaseService::syncFromCloud(SyncOptions options) {
    if (isRestoring()) co_return false;
    try {
        const std::optional<QString> root = restaurantDoc();
        if (!root) co_return false;
        auto reading = getFromServer(*root);
        const DocSnapshot rootDoc = co_await reading;
        const QVariant name = rootDoc.data.value(QStringLiteral("restaurantName"));
        // A root document that is absent or has no name leaves the settings as they are, but the
        // menu and bills are still read.
        if (rootDoc.exists && name.isValid() && !name.isNull()) {
            auto settings = pullSettings(*root, rootDoc.data);
            co_await settings;
        }
        // billsOnly skips just the menu; the settings above are refreshed either way.
        if (!options.billsOnly) {
            auto categories = syncMenuKind(*root, categoryKind());
            co_await categories;
            auto menuItems = syncMenuKind(*root, menuItemKind());
            co_await menuItems;
        }
        auto bills = syncBills(*root, options.billsSince);
        co_await bills;
        co_return true;
    } catch (const std::exception &e) {
        detail::logFailure(kOperation, e);
    } catch (...) {
        detail::logUnknownFailure(kOperation);
    }
    co_return false;
}
