/*
 * Lists the businesses of the signed-in account and creates new ones. The account's root document
 * is itself the first business, and further ones are documents in its "businesses" collection. The
 * root must be readable for a list to be given; if only the nested list fails, the business the
 * device works in stands in for it. Names pass through the entry helpers, which trim them and put
 * a default in place of an empty one.
 */
#include "cloud/value/field_value.h"
#include "cloud/value/path.h"
#include "core/database/database_service.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "models/map_read.h"

#include <algorithm>

namespace {

// Applies to each read separately, so a listing that waits on both can take up to about 16
// seconds.
constexpr int64_t kReadWaitMs = 8'000;

cloud::Error timedOut(const QString &what) {
    return cloud::Error(cloud::ErrorCode::DeadlineExceeded,
                        QStringLiteral("%1 gave no answer within %2 ms").arg(what).arg(kReadWaitMs));
}

// Entries are built outside the coroutines: braced temporaries in coroutine bodies trip GCC 12.
BusinessEntry rootEntry(const firebase::DocSnapshot &doc) {
    const QString name =
        doc.exists ? MapReader(doc.data, doc.path).text(QStringLiteral("restaurantName")).trimmed() : QString();
    // The empty id marks the root business, which getBusinesses relies on when it looks for the
    // active one. A root document that does not exist yet still gives an entry, under the default
    // name.
    return BusinessEntry{QString(), name.isEmpty() ? QStringLiteral("My Restaurant") : name, true};
}

BusinessEntry furtherEntry(const firebase::DocSnapshot &doc) {
    const MapReader r(doc.data, doc.path);
    // "restaurantName" wins over "name". A business made by createBusiness has only "name", so it
    // is listed under that until the other key is filled.
    QString name = r.text(QStringLiteral("restaurantName")).trimmed();
    if (name.isEmpty()) name = r.text(QStringLiteral("name")).trimmed();
    return BusinessEntry{doc.id, name.isEmpty() ? QStringLiteral("Restaurant") : name, false};
}

// The session's business, named after the device's settings record.
BusinessEntry sessionEntry(const QString &businessId) {
    QString name;
    try {
        const auto stored = DatabaseService::settingsBox().get(QString::fromLatin1(DatabaseService::kSettingsKey));
        if (stored) name = stored->restaurantName.trimmed();
    } catch (const std::exception &) {
        // No boxes: no name either.
        name.clear();
    }
    return BusinessEntry{businessId, name.isEmpty() ? QStringLiteral("This restaurant") : name, false};
}

QVariantMap newBusinessDoc(const QString &id, const QString &name) {
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name.trimmed()},
                       {QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp()}};
}

}  // namespace

QCoro::Task<std::vector<BusinessEntry>> FirebaseService::getBusinesses() {
    std::vector<BusinessEntry> entries;
    const std::optional<QString> uid = safeRestaurantUid();
    // Passing no business asks for the account's own root, not the document of the business now
    // active.
    const std::optional<QString> root = restaurantDocFor(uid, std::nullopt);
    if (!root) co_return entries;
    firebase::CloudStore &store = firebase::detail::requireStore();

    auto readingRoot = async::withTimeout(store.get(*root), kReadWaitMs);
    const std::optional<firebase::DocSnapshot> rootDoc = co_await readingRoot;
    // Outside the try block on purpose: without the root's answer the whole call fails, whereas a
    // failed nested list is only logged.
    if (!rootDoc) throw timedOut(*root);
    entries.push_back(rootEntry(*rootDoc));

    std::optional<std::vector<firebase::DocSnapshot>> further;
    try {
        firebase::CollectionQuery list;
        list.path = *root + QStringLiteral("/businesses");
        auto listing = async::withTimeout(store.query(std::move(list)), kReadWaitMs);
        further = co_await listing;
        // Thrown to reach the handler below, so a timeout and a read error take the same fallback.
        if (!further) throw timedOut(*root + QStringLiteral("/businesses"));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("getBusinesses: nested list skipped: ") + QString::fromUtf8(e.what()));
        further.reset();
    }
    if (further) {
        for (const firebase::DocSnapshot &doc : *further) entries.push_back(furtherEntry(doc));
        co_return entries;
    }

    // The list could not be read: the business this device works in is offered all the same.
    const QString active = activeBusinessId().value_or(QString());
    const bool listed =
        std::any_of(entries.begin(), entries.end(), [&](const BusinessEntry &e) { return e.id == active; });
    // An empty active id is the root business, already first in the list, so nothing is added for
    // it.
    if (!active.isEmpty() && !listed) entries.push_back(sessionEntry(active));
    co_return entries;
}

QCoro::Task<std::optional<QString>> FirebaseService::createBusiness(QString name) {
    const std::optional<QString> root = restaurantDocFor(safeRestaurantUid(), std::nullopt);
    if (!root) co_return std::nullopt;
    try {
        // The id is made on the device before the write, so the same value can serve as the
        // document's path and its "id" field.
        const QString id = cloud::paths::autoId();
        auto writing =
            firebase::detail::setDocument(*root + QStringLiteral("/businesses/") + id, newBusinessDoc(id, name), false);
        co_await writing;
        co_return id;
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("createBusiness"), e);
    }
    // A failed write ends here after logging, so a caller gets the same none as without a root.
    co_return std::nullopt;
}
