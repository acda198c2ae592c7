/*
 * Reads and writes the staff documents below the active restaurant root. collection() gives the
 * path for each operation, and none there means that no restaurant is signed in, which each
 * operation answers in its own way. Sign-in reads the whole collection and leaves the decision to
 * scanForSignIn; the writes go through documentOf and store(), whose exceptions are caught by the
 * calling method. Failures come back as a text, a refusal or a Failure, while presence is only
 * logged.
 */
#include "features/auth/staff_service.h"

#include "features/auth/auth_log.h"

#include "cloud/value/error.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/security/pin_hash.h"
#include "core/utils/result.h"

#include <algorithm>

using features::auth::staffServiceLog;

namespace {

QString textOr(const QVariantMap &data, const char *key, const QString &fallback) {
    const QVariant value = data.value(QLatin1String(key));
    // The fallback stands in for a missing or null field only; a stored empty string stays empty.
    return value.isValid() && !value.isNull() ? value.toString() : fallback;
}

firebase::CloudStore &store() {
    firebase::CloudStore *s = FirebaseService::store();
    // Callers use this inside their try, so a cloud that was not started reaches the user or the
    // log like another cloud error.
    if (!s) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"));
    return *s;
}

QString documentOf(const QString &collection, const QString &id) {
    // A slash would change the depth of the path: "a/b" would point below the document "a" instead
    // of at a staff document. An empty id would name no document.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        throw cloud::Error(cloud::ErrorCode::InvalidArgument, QStringLiteral("not a staff id: %1").arg(id));
    return collection + QLatin1Char('/') + id;
}

}  // namespace

QString StaffService::logName(StaffRole role) {
    // Keeps the text after the first dot, so "x.y" gives "y"; a text without a dot would give an
    // empty string.
    return StaffRoleExt::toString(role).section(QLatin1Char('.'), 1);
}

std::optional<QString> StaffService::collection() {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return *root + QStringLiteral("/staff");
}

state::Stream<std::vector<StaffMember>> StaffService::streamAll() {
    using S = state::Stream<std::vector<StaffMember>>;
    // The root is read once, when the stream is made; a root that appears later needs a new
    // stream.
    const std::optional<QString> path = collection();
    if (!path) return S::value({});
    return S([path = *path](S::OnData onData, S::OnError onError) {
        firebase::CloudStore *s = FirebaseService::store();
        if (!s) {
            onError(std::make_exception_ptr(
                cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"))));
            return state::Subscription();
        }
        return s->listenCollection(
            path,
            [onData](const std::vector<firebase::DocSnapshot> &docs) {
                // The name travels beside its member as the sort key. QString's < compares
                // character codes, so "Zed" comes before "adam", a missing name counts as empty
                // and comes first, and equal names keep the order in which they arrived.
                std::vector<std::pair<QString, StaffMember>> named;
                for (const auto &doc : docs) {
                    // Each document is parsed on its own, so a malformed one costs only its own
                    // entry and not the whole list.
                    try {
                        named.emplace_back(textOr(doc.data, "name", QString()), StaffMember::fromJson(doc.data));
                    } catch (...) {
                        staffServiceLog(QStringLiteral("streamAll: skipping malformed staff %1: %2")
                                            .arg(doc.id, utils::currentCause()));
                    }
                }
                // The roster reads in name order, as the screens list it.
                std::stable_sort(named.begin(), named.end(),
                                 [](const auto &a, const auto &b) { return a.first < b.first; });
                std::vector<StaffMember> list;
                list.reserve(named.size());
                for (auto &entry : named) list.push_back(std::move(entry.second));
                // An exception thrown by the subscriber is logged here and does not travel back
                // into the store's listener.
                try {
                    onData(list);
                } catch (...) {
                    staffServiceLog(QStringLiteral("streamAll: listener failed: %1").arg(utils::currentCause()));
                }
            },
            [onError](std::exception_ptr error) { onError(error); });
    });
}

// Returns at the first document that fits in mobile, PIN, active state and role, and otherwise
// remembers how far the others got. The refusal is then chosen in a fixed order: unknown mobile,
// inactive member, wrong PIN, other role. If the right PIN fits both an inactive member and one
// with another role, the user is told about the inactive one.
StaffLoginResult StaffService::scanForSignIn(const std::vector<std::pair<QString, QVariantMap>> &documents,
                                             const QString &mobile, const QString &pin, StaffRole role) {
    bool mobileFound = false;
    std::optional<QString> inactiveName;
    std::optional<std::pair<QString, StaffRole>> otherRole;
    for (const auto &[id, data] : documents) {
        // Only the stored number is trimmed: " 555 " in the document matches "555", but the
        // argument is compared as it was given.
        if (textOr(data, "mobile", QString()).trimmed() != mobile) continue;
        mobileFound = true;
        const QString name = textOr(data, "name", QStringLiteral("Staff"));
        const QString hash = textOr(data, "pinHash", QString());
        // The PIN is checked before active state and role, so a name or a role is revealed only to
        // someone who typed the right PIN. A document without a hash cannot match.
        if (hash.isEmpty() || !PinHash::verify(pin, hash)) continue;
        const QVariant active = data.value(QStringLiteral("isActive"));
        // Only a stored boolean false makes a member inactive; a missing field counts as active.
        if (active.typeId() == QMetaType::Bool && !active.toBool()) {
            inactiveName = name;
            continue;
        }
        const QVariant storedRole = data.value(QStringLiteral("role"));
        // A role that is not stored as text is passed as none, which leaves the choice to
        // fromStorageValue.
        const StaffRole found = StaffRoleExt::fromStorageValue(
            storedRole.typeId() == QMetaType::QString ? std::optional<QString>(storedRole.toString()) : std::nullopt);
        if (found == role) {
            staffServiceLog(QStringLiteral("matched %1 (%2)").arg(name, id));
            return StaffLoginResult{StaffMember::fromJson(data)};
        }
        // Remembered instead of refused at once, because a later document may carry the asked
        // role. With a waiter and then a kitchen entry for the same mobile and PIN, asking for
        // kitchen notes the first and returns the second.
        otherRole = std::make_pair(name, found);
    }
    if (!mobileFound)
        return StaffLoginResult::refused(
            QStringLiteral("Mobile not registered. Check the number or ask admin to add this staff."));
    if (inactiveName)
        return StaffLoginResult::refused(QStringLiteral("%1 is inactive. Ask admin to activate.").arg(*inactiveName));
    if (!otherRole) return StaffLoginResult::refused(QStringLiteral("Wrong PIN for this mobile."));
    const QString label = StaffRoleExt::label(otherRole->second);
    // Both values go into one arg call, so a name that happens to contain "%2" is not filled in
    // again; the label replaces both places marked %2.
    return StaffLoginResult::refused(
        QStringLiteral("%1 is registered as %2 — open the %2 tab.").arg(otherRole->first, label));
}

QCoro::Task<StaffLoginResult> StaffService::findByMobileAndPin(QString mobile, QString pin, StaffRole role) {
    const std::optional<QString> path = collection();
    if (!path) {
        staffServiceLog(QStringLiteral("no admin auth — cannot look up staff"));
        co_return StaffLoginResult::refused(
            QStringLiteral("Admin not signed in on this tablet. Switch to Admin tab and sign in once."));
    }
    try {
        staffServiceLog(QStringLiteral("lookup mobile=%1 role=%2").arg(mobile, logName(role)));
        // No filter is set, so the scan sees every staff document. That lets it tell an unknown
        // mobile from a wrong PIN and match numbers stored with spaces around them.
        firebase::CollectionQuery everyone;
        everyone.path = *path;
        auto reading = store().query(std::move(everyone));
        const std::vector<firebase::DocSnapshot> docs = co_await reading;
        staffServiceLog(QStringLiteral("scanning %1 staff docs").arg(docs.size()));
        // An empty collection gets its own message; the scan would report the mobile as not
        // registered.
        if (docs.empty())
            co_return StaffLoginResult::refused(
                QStringLiteral("No staff added yet. Ask admin to add this staff first."));
        std::vector<std::pair<QString, QVariantMap>> documents;
        documents.reserve(docs.size());
        for (const auto &doc : docs) documents.emplace_back(doc.id, doc.data);
        co_return scanForSignIn(documents, mobile, pin, role);
    } catch (...) {
        const QString cause = utils::currentCause();
        staffServiceLog(QStringLiteral("findByMobileAndPin error: %1").arg(cause));
        co_return StaffLoginResult::refused(QStringLiteral("Login failed: %1").arg(cause));
    }
}

// Words a cloud error for the user by its code name. A code without a case of its own is shown as
// it is: "not-found" with the message "x" gives "Save failed (not-found): x".
QString StaffService::saveErrorMessage(const QString &code, const QString &message) {
    if (code == QLatin1String("permission-denied"))
        return QStringLiteral("Permission denied. Sign in as admin and try again.");
    if (code == QLatin1String("unavailable") || code == QLatin1String("deadline-exceeded"))
        return QStringLiteral("Server unavailable. Check your internet and try again.");
    return QStringLiteral("Save failed (%1): %2").arg(code, message);
}

// The result is the error text, so none means that the member was saved.
QCoro::Task<std::optional<QString>> StaffService::saveWithError(StaffMember member) {
    const std::optional<QString> path = collection();
    if (!path) co_return QStringLiteral("Admin not signed in on this tablet. Sign in once before adding staff.");
    try {
        staffServiceLog(QStringLiteral("save id=%1 name=%2 mobile=%3 role=%4")
                            .arg(member.id, member.name, member.mobile, StaffRoleExt::storageValue(member.role)));
        cloud::Write write;
        // An unusable id throws here, before anything is sent, and comes back through the cloud
        // error handler below.
        write.path = documentOf(*path, member.id);
        write.data = member.toJson();
        auto committing = store().commit({write});
        co_await committing;
        staffServiceLog(QStringLiteral("save SUCCESS for %1").arg(member.id));
        co_return std::nullopt;
    } catch (const cloud::Error &e) {
        // store() throws this type too, so a cloud that was not started reads as "Server
        // unavailable", the same as a lost connection.
        const QString code = cloud::errorCodeName(e.code());
        staffServiceLog(QStringLiteral("save FAILED [%1]: %2").arg(code, e.message()));
        co_return saveErrorMessage(code, e.message());
    } catch (...) {
        const QString cause = utils::currentCause();
        staffServiceLog(QStringLiteral("save FAILED: %1").arg(cause));
        co_return QStringLiteral("Save failed: %1").arg(cause);
    }
}

QCoro::Task<utils::Result<>> StaffService::deleteStaff(QString staffId) {
    static const QString kNotDeleted = QStringLiteral("Could not delete — check connection");
    const std::optional<QString> path = collection();
    // The user sees the same sentence as for a failed delete; only the cause tells the two apart.
    if (!path) co_return utils::Failure{kNotDeleted, QStringLiteral("no restaurant signed in")};
    try {
        cloud::Write write;
        write.kind = cloud::Write::Kind::Delete;
        write.path = documentOf(*path, staffId);
        auto committing = store().commit({write});
        co_await committing;
        co_return utils::Result<>();
    } catch (...) {
        // Must be called inside the handler, because the cause comes from the exception being
        // handled and only the user's text is passed in.
        utils::Failure failure = utils::failureOf(kNotDeleted);
        staffServiceLog(QStringLiteral("delete FAILED for %1: %2").arg(staffId, failure.cause));
        co_return failure;
    }
}

QCoro::Task<void> StaffService::setDriverOnline(QString staffId, bool online) {
    const std::optional<QString> path = collection();
    // Without a root or an id there is no document to mark, and the call ends without a log line.
    if (!path || staffId.isEmpty()) co_return;
    try {
        cloud::Write write;
        write.path = documentOf(*path, staffId);
        write.data = QVariantMap{{QStringLiteral("isOnline"), online}};
        // The map holds a single field, so it has to be merged; a plain write would replace the
        // document and lose the name, role and PIN hash.
        write.merge = true;
        auto committing = store().commit({write});
        co_await committing;
    } catch (...) {
        // A rider's presence is best effort; the next toggle writes it again.
        staffServiceLog(QStringLiteral("presence not written: %1").arg(utils::currentCause()));
    }
}
