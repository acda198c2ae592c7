/*
 * Decides whether a caller's staff claims still hold by looking up the staff entry they name in
 * the store. The claims become a document path, the path keys a short-lived cache of answers, and
 * a miss reads the entry, either directly or through the turn the caller supplies.
 * withStaffStanding() wraps an access rule so that it sees the caller without its staff claims
 * once the entry no longer stands.
 */
#include "cloud/engine/staff_standing.h"

#include "cloud/value/path.h"

#include <QDateTime>

namespace cloud::engine {

namespace {

QString text(const QVariantMap &claims, const char *key) {
    const QVariant v = claims.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool usableSegment(const QString &s) {
    return !s.isEmpty() && !s.contains(QLatin1Char('/')) && s != QLatin1String(".") && s != QLatin1String("..");
}

const QString kStaffClaims[] = {QStringLiteral("restaurantUid"), QStringLiteral("businessId"),
                                QStringLiteral("staffId"), QStringLiteral("role")};

}  // namespace

QString staffEntryPath(const QVariantMap &claims) {
    const QString restaurant = text(claims, "restaurantUid");
    const QString business = text(claims, "businessId");
    const QString staff = text(claims, "staffId");
    if (restaurant.isEmpty()) return {};
    // A staff id is required once a restaurant is named, while the business may be absent:
    // restaurant "r1" without a staffId gives "-", which stands() refuses without a read.
    if (!usableSegment(restaurant) || !usableSegment(staff) || (!business.isEmpty() && !usableSegment(business)))
        return QStringLiteral("-");  // names no entry that can exist
    return business.isEmpty()
               ? QStringLiteral("restaurants/%1/staff/%2").arg(restaurant, staff)
               : QStringLiteral("restaurants/%1/businesses/%2/staff/%3").arg(restaurant, business, staff);
}

StaffStanding::StaffStanding(const Storage &storage, std::function<qint64()> nowMs)
    : storage_(storage), nowMs_(std::move(nowMs)) {
    if (!nowMs_) nowMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

bool StaffStanding::stands(const QVariantMap &claims) const {
    const QString path = staffEntryPath(claims);
    if (path.isEmpty()) return true;
    if (path == QLatin1String("-")) return false;
    const auto doc = storage_.get(path);
    if (!doc || !doc->exists) return false;
    const QVariant active = doc->data.value(QStringLiteral("isActive"));
    // A missing isActive counts as active.
    return !(active.typeId() == QMetaType::Bool && !active.toBool());
}

bool StaffStanding::allows(const Caller &caller, const ReadTurn &turn) {
    if (caller.privileged || caller.uid.isEmpty()) return true;
    const QString path = staffEntryPath(caller.claims);
    if (path.isEmpty()) return true;
    // The restaurant's own owner is never staff of it.
    if (text(caller.claims, "restaurantUid") == caller.uid) return true;
    const qint64 now = nowMs_();
    {
        QMutexLocker lock(&mutex_);
        auto it = seen_.constFind(path);
        // An answer seen at 1,000 ms serves until 30,999 and is read again from 31,000; a negative
        // age, from a clock set back, also forces a read.
        if (it != seen_.constEnd() && now - it->atMs >= 0 && now - it->atMs < kRecheckMs) return it->stands;
    }
    // Read without the lock: a thread inside the engine may be waiting for it meanwhile.
    bool standsNow = false;
    if (turn)
        turn([&] { standsNow = stands(caller.claims); });
    else
        standsNow = stands(caller.claims);
    QMutexLocker lock(&mutex_);
    // Emptying the whole map bounds its memory and costs only fresh reads.
    if (seen_.size() > 50'000) seen_.clear();
    // Stamped with the time taken before the read, so waiting for a turn shortens the answer's
    // life and never lengthens it.
    seen_.insert(path, {standsNow, now});
    return standsNow;
}

Caller StaffStanding::effective(const Caller &caller) {
    if (allows(caller)) return caller;
    Caller out = caller;
    for (const QString &key : kStaffClaims) out.claims.remove(key);
    return out;
}

AccessRule withStaffStanding(AccessRule rule, std::shared_ptr<StaffStanding> standing) {
    return [rule = std::move(rule), standing = std::move(standing)](const Caller &caller,
                                                                   const AccessRequest &request) {
        return rule(standing->effective(caller), request);
    };
}

}  // namespace cloud::engine
