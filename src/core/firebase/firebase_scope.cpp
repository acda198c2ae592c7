/*
 * Decides which cloud document the app works under, and keeps the process-wide hooks and the
 * restore guard. The root is worked out afresh at each request: the uid and business id come from
 * the device session, and the signed-in account steps in when the session holds no uid. Where no
 * uid is found or an id holds a slash, the answer is none. The hooks are plain pointers that are
 * stored but not deleted here, so whoever sets one must keep it alive while it is in use.
 */
#include "core/database/database_service.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/device_session.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"
#include "core/utils/restaurant_reads.h"

#include <exception>

namespace {

struct ScopeState {
    firebase::CloudStore *store = nullptr;
    firebase::FileStorage *fileStorage = nullptr;
    firebase::DeviceSession *device = nullptr;
    int restoreCount = 0;
    bool mismatchNoted = false;
};

ScopeState &scope() {
    static ScopeState s;
    return s;
}

// A session value as text; a closed box, a missing key or any failure counts as none.
std::optional<QString> sessionText(const QString &key) {
    const firebase::DeviceSession *device = scope().device;
    if (!device) return std::nullopt;
    try {
        const std::optional<QVariant> value = device->sessionValue(key);
        // A value of another type, such as a number, is none as well. An empty text is passed on,
        // so the callers have to deal with it.
        if (!value || value->typeId() != QMetaType::QString) return std::nullopt;
        return value->toString();
    } catch (...) {
        return std::nullopt;
    }
}

// The signed-in account's id when not empty. A cloud that never started has no account: the
// session box alone decides then.
std::optional<QString> signedInUid() {
    firebase::CloudStore *cloud = scope().store;
    if (!cloud) return std::nullopt;
    try {
        std::optional<QString> uid = cloud->currentUserId();
        if (uid && !uid->isEmpty()) return uid;
    } catch (...) {
        // Asked at every call: a cloud that cannot answer is simply no account, not a log line.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

firebase::CloudStore *FirebaseService::store() {
    return scope().store;
}
void FirebaseService::setStore(firebase::CloudStore *store) {
    scope().store = store;
}
firebase::FileStorage *FirebaseService::fileStorage() {
    return scope().fileStorage;
}
void FirebaseService::setFileStorage(firebase::FileStorage *storage) {
    scope().fileStorage = storage;
}
firebase::DeviceSession *FirebaseService::device() {
    return scope().device;
}
void FirebaseService::setDevice(firebase::DeviceSession *device) {
    scope().device = device;
}

std::optional<QString> FirebaseService::safeRestaurantUid() {
    std::optional<QString> boxUid = sessionText(QStringLiteral("uid"));
    // An empty uid has to go here: left in place it would win over the account's uid at the end
    // and lead to no root at all.
    if (boxUid && boxUid->isEmpty()) boxUid.reset();

    const std::optional<QString> accountUid = signedInUid();

    if (boxUid && accountUid && *boxUid != *accountUid && !scope().mismatchNoted) {
        // Noted once only: this runs for each root lookup, and later calls stay silent even when
        // the two uids change.
        scope().mismatchNoted = true;
        logLine(QStringLiteral("safeRestaurantUid: session uid %1 differs from signed-in uid %2 "
                               "(this is normal for cross-tablet staff sessions; a problem only if BOTH the "
                               "owner AND the kitchen are on the same tablet)")
                    .arg(*boxUid, *accountUid));
    }
    return boxUid ? boxUid : accountUid;
}

std::optional<QString> FirebaseService::activeBusinessId() {
    const std::optional<QString> id = sessionText(QStringLiteral("activeBusinessId"));
    if (!id) return std::nullopt;
    const QString trimmed = id->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<QString> FirebaseService::restaurantDocFor(const std::optional<QString> &uid,
                                                         const std::optional<QString> &businessId) {
    utils::noteRestaurantRead("cloud root");
    if (!uid || uid->isEmpty()) return std::nullopt;
    const QString business = businessId.value_or(QString()).trimmed();
    // An id holding a "/" would name another document: no scope rather than a wrong one.
    if (uid->contains(QLatin1Char('/')) || business.contains(QLatin1Char('/'))) return std::nullopt;
    // The uid "u1" with the business " b2 " gives "restaurants/u1/businesses/b2"; with a blank
    // business it gives "restaurants/u1". The uid itself is not trimmed.
    const QString root = QStringLiteral("restaurants/") + *uid;
    return business.isEmpty() ? root : root + QStringLiteral("/businesses/") + business;
}

std::optional<QString> FirebaseService::restaurantDoc() {
    return restaurantDocFor(safeRestaurantUid(), activeBusinessId());
}

std::optional<QString> FirebaseService::storageBase() {
    return restaurantDoc();
}

void FirebaseService::beginRestoreGuard() {
    // Guards nest: after two begins and one end the app still counts as restoring. The issued
    // numbers are forgotten at each begin, nested ones included.
    ++scope().restoreCount;
    DatabaseService::forgetIssuedNumbers();
}

void FirebaseService::endRestoreGuard() {
    // A stray end stops at 0; a count of -1 would let the next begin reach only 0 and go
    // unnoticed.
    if (scope().restoreCount > 0) --scope().restoreCount;
}

bool FirebaseService::isRestoring() {
    return scope().restoreCount > 0;
}
int FirebaseService::restoreCount() {
    return scope().restoreCount;
}

void FirebaseService::resetForTests() {
    // The hooks stay set, so a test that installed its own has to take them out itself.
    ScopeState &s = scope();
    s.restoreCount = 0;
    s.mismatchNoted = false;
    firebase::detail::resetFlagState();
}
