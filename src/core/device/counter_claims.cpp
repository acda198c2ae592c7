#include "core/device/counter_claims.h"

#include "cloud/client/firestore.h"
#include "core/device/cloud_deadline.h"
#include "core/device/device_info_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"

#include <algorithm>

namespace device {

namespace {

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

std::optional<cloud::CollectionReference> claimsCollection() {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return cloud::Firestore::instance().collection(*root + QStringLiteral("/counter_claims"));
}

// The holder named by a claim document; a missing or non-text value names nobody.
QString holderOf(const cloud::DocumentSnapshot &snap) {
    const QVariant holder = snap.get(QStringLiteral("deviceId"));
    return holder.typeId() == QMetaType::QString ? holder.toString() : QString();
}

QCoro::Task<> releaseIfStillMine(cloud::DocumentReference claim, QString deviceId) {
    try {
        const cloud::DocumentSnapshot snap =
            co_await withinDeadline(claim.get(), CounterIdentity::kClaimDocumentWaitMs);
        if (holderOf(snap) != deviceId) co_return;
        co_await withinDeadline(claim.remove(), CounterIdentity::kClaimDocumentWaitMs);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CounterIdentity] claim %1 not released: %2").arg(claim.id(), errorText(e)));
    }
}

}  // namespace

QCoro::Task<ClaimOutcome> claimCounter(QString counterId, bool takeOver) {
    const std::optional<cloud::CollectionReference> claims = claimsCollection();
    if (!claims) co_return ClaimOutcome::Unreached;
    try {
        const QString deviceId = co_await DeviceInfoService::deviceId();
        const QString deviceName = co_await DeviceInfoService::deviceName();
        const cloud::DocumentReference doc = claims->doc(counterId);
        const cloud::DocumentSnapshot snap = co_await withinDeadline(doc.get(), CounterIdentity::kClaimDocumentWaitMs);
        const QString holder = holderOf(snap);
        if (!takeOver && !holder.isEmpty() && holder != deviceId) co_return ClaimOutcome::HeldByOther;
        const QVariantMap claim{
            {QStringLiteral("counterId"), counterId},
            {QStringLiteral("deviceId"), deviceId},
            {QStringLiteral("deviceName"), deviceName},
            {QStringLiteral("appVersion"), QString::fromLatin1(CounterIdentity::kAppVersion)},
            {QStringLiteral("claimedAt"), cloud::FieldValue::serverTimestamp()},
        };
        co_await withinDeadline(doc.set(claim, cloud::SetOptions::merge()), CounterIdentity::kClaimDocumentWaitMs);
        co_return ClaimOutcome::Claimed;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CounterIdentity] claim of counter %1 unreached: %2").arg(counterId, errorText(e)));
    }
    co_return ClaimOutcome::Unreached;
}

QCoro::Task<> releaseOtherClaims(QString keepCounterId) {
    const std::optional<cloud::CollectionReference> claims = claimsCollection();
    if (!claims) co_return;
    const QString deviceId = co_await DeviceInfoService::deviceId();
    if (deviceId.isEmpty()) co_return;
    std::vector<cloud::DocumentReference> mine;
    try {
        const cloud::QuerySnapshot all = co_await withinDeadline(claims->get(), CounterIdentity::kClaimListWaitMs);
        for (const cloud::DocumentSnapshot &doc : all.docs()) {
            if (doc.id() != keepCounterId && holderOf(doc) == deviceId) mine.push_back(doc.reference());
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CounterIdentity] stale claims not released: %1").arg(errorText(e)));
        co_return;
    }
    for (const cloud::DocumentReference &claim : mine) co_await releaseIfStillMine(claim, deviceId);
}

QCoro::Task<CounterIdentity::ClaimsResult> listClaims() {
    const std::optional<cloud::CollectionReference> claims = claimsCollection();
    if (!claims) co_return CounterIdentity::ClaimsResult{};
    try {
        const cloud::QuerySnapshot all = co_await withinDeadline(claims->get(), CounterIdentity::kClaimListWaitMs);
        CounterIdentity::ClaimsResult result;
        for (const cloud::DocumentSnapshot &doc : all.docs()) result.claims.push_back(CounterClaim::fromMap(doc.id(), doc.data()));
        std::stable_sort(result.claims.begin(), result.claims.end(),
                         [](const CounterClaim &a, const CounterClaim &b) { return a.counterId < b.counterId; });
        result.loaded = !all.metadata().fromCache && !all.metadata().hasPendingWrites;
        co_return result;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CounterIdentity] loadClaims failed: %1").arg(errorText(e)));
    }
    co_return CounterIdentity::ClaimsResult{};
}

}  // namespace device
