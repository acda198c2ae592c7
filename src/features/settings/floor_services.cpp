/*
 * Reads and writes the tables and zones stored under the active restaurant's document. The public
 * methods are thin: live() goes through liveCollection(), while save() and remove() hand their
 * collection name and a log name to the shared coroutines replaceDocument() and removeDocument().
 * The root is asked from FirebaseService at the time of the call, not kept. Without a root a read
 * gives an empty list and a write a "not signed in" failure. A cloud error during a write is
 * logged and turned into a Failure that holds both a sentence for the user and the raw text.
 */
#include "features/settings/floor_services.h"

#include "core/firebase/firebase_service.h"
#include "core/firebase/live_query_list.h"
#include "core/utils/log.h"

namespace features::settings {

namespace {

// The collection of the active root, ordered by `orderField`; one empty list without a root. The
// scope is taken when the stream is made: a new scope needs a new stream.
template <typename T>
state::Stream<std::vector<T>> liveCollection(const cloud::Firestore &db, const QString &collection,
                                             const QString &orderField, T (*read)(const QVariantMap &)) {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return state::Stream<std::vector<T>>::value({});
    return firebase::liveQueryList<T>(db.collection(*root + QLatin1Char('/') + collection).orderBy(orderField), read);
}

const QString kNotSignedIn = QStringLiteral("Not signed in. Sign in as Admin and try again.");

// Shared by fetchAll() and the two write coroutines, which must test for nullopt (no active root)
// before using the reference. A root R and the collection "zones" give the path "R/zones".
std::optional<cloud::CollectionReference> collectionOf(const cloud::Firestore &db, const QString &collection) {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return db.collection(*root + QLatin1Char('/') + collection);
}

utils::Failure notSignedIn() {
    return utils::Failure{kNotSignedIn, QStringLiteral("no restaurant root")};
}

// The first part is the sentence to show, the second keeps the raw error text for diagnosis.
utils::Failure writeFailure(const cloud::Error &e) {
    return utils::Failure{floorWriteError(e.toString()), e.toString()};
}

// `service` names the log lines ("TableService", "ZoneService").
QCoro::Task<utils::Result<>> replaceDocument(cloud::Firestore db, QString service, QString collection, QString id,
                                             QVariantMap body) {
    // The path is fixed before the write is awaited, so a business switch while it is under way
    // does not redirect it.
    const auto target = collectionOf(db, collection);
    if (!target) {
        logLine(service + QStringLiteral(".save: no admin auth (safeRestaurantUid returned null)"));
        co_return notSignedIn();
    }
    try {
        auto write = target->doc(id).set(body);
        co_await write;
        co_return utils::Result<>();
    } catch (const cloud::Error &e) {
        logLine(service + QStringLiteral(".save error: ") + e.toString());
        co_return writeFailure(e);
    }
}

QCoro::Task<utils::Result<>> removeDocument(cloud::Firestore db, QString service, QString collection, QString id) {
    const auto target = collectionOf(db, collection);
    if (!target) co_return notSignedIn();
    try {
        auto write = target->doc(id).remove();
        co_await write;
        co_return utils::Result<>();
    } catch (const cloud::Error &e) {
        logLine(service + QStringLiteral(".delete error: ") + e.toString());
        co_return writeFailure(e);
    }
}

}  // namespace

// Looks for known error codes as substrings; the first match wins. The search is case-sensitive,
// so both the hyphenated and the upper-case spelling are tested. "PERMISSION_DENIED: no access"
// gives the Admin hint, while "quota reached" matches nothing and becomes "Save failed: quota
// reached".
QString floorWriteError(const QString &errorText) {
    const auto has = [&](const char *a, const char *b) {
        return errorText.contains(QLatin1String(a)) || errorText.contains(QLatin1String(b));
    };
    if (has("permission-denied", "PERMISSION_DENIED"))
        return QStringLiteral("Permission denied. Make sure you are signed in as Admin.");
    if (has("unavailable", "UNAVAILABLE")) return QStringLiteral("Network unavailable. Check your internet.");
    if (has("unauthenticated", "UNAUTHENTICATED")) return QStringLiteral("Session expired. Please sign in again.");
    return QStringLiteral("Save failed: ") + errorText;
}

state::Stream<std::vector<RestaurantTable>> TableService::live() const {
    return liveCollection<RestaurantTable>(db_, QStringLiteral("tables"), QStringLiteral("number"),
                                           &RestaurantTable::fromJson);
}


QCoro::Task<std::vector<RestaurantTable>> TableService::fetchAll() const {
    const auto target = collectionOf(db_, QStringLiteral("tables"));
    if (!target) co_return {};
    std::vector<RestaurantTable> tables;
    // A std::exception from the read or from parsing one document drops what was gathered so far:
    // if the third of five tables fails, the result is empty, not the first two. An empty result
    // therefore does not prove that the restaurant has no tables.
    try {
        auto read = target->get();
        const cloud::QuerySnapshot snapshot = co_await read;
        for (const auto &doc : snapshot.docs()) tables.push_back(RestaurantTable::fromJson(doc.data()));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("TableService.fetchAll error: ") + QString::fromUtf8(e.what()));
        co_return {};
    }
    co_return tables;
}

// A plain function that returns the helper's task, not a coroutine itself. The client, the id and
// the JSON body are copied into that task, so it does not depend on this service or on `table`
// after the call. The table's own id is the document's name, so saving under an existing id
// overwrites that document.
QCoro::Task<utils::Result<>> TableService::save(RestaurantTable table) const {
    return replaceDocument(db_, QStringLiteral("TableService"), QStringLiteral("tables"), table.id, table.toJson());
}

QCoro::Task<utils::Result<>> TableService::remove(QString tableId) const {
    return removeDocument(db_, QStringLiteral("TableService"), QStringLiteral("tables"), std::move(tableId));
}

state::Stream<std::vector<Zone>> ZoneService::live() const {
    return liveCollection<Zone>(db_, QStringLiteral("zones"), QStringLiteral("sortOrder"), &Zone::fromJson);
}


QCoro::Task<utils::Result<>> ZoneService::save(Zone zone) const {
    return replaceDocument(db_, QStringLiteral("ZoneService"), QStringLiteral("zones"), zone.id, zone.toJson());
}

QCoro::Task<utils::Result<>> ZoneService::remove(QString zoneId) const {
    return removeDocument(db_, QStringLiteral("ZoneService"), QStringLiteral("zones"), std::move(zoneId));
}

}  // namespace features::settings
