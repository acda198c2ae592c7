/*
 * Claims, releases and lists the documents that say which device holds which counter. Each of the
 * three entry points works out the collection from the current restaurant scope and returns early
 * when there is none. CounterIdentity calls claimCounter first and releaseOtherClaims only after a
 * successful claim, so a device gives up its old counters once the new one is its own. Cloud waits
 * are bounded by withinDeadline, and a failed or late answer is logged and becomes a neutral
 * result.
 */
#include "core/device/counter_claims.h"

#include "cloud/client/firestore.h"
#include "core/device/cloud_deadline.h"
#include "core/device/device_info_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

#include <algorithm>

namespace device {

namespace {

std::optional<cloud::CollectionReference> claimsCollection(const cloud::Firestore &db) {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return db.collection(*root + QStringLiteral("/counter_claims"));
}

// The holder named by a claim document; a missing or non-text value names nobody.
QString holderOf(const cloud::DocumentSnapshot &snap) {
    const QVariant holder = snap.get(QStringLiteral("deviceId"));
    return holder.typeId() == QMetaType::QString ? holder.toString() : QString();
}

// Built outside the coroutines: braced maps inside coroutine bodies trip GCC 12.
QVariantMap claimDocument(const QString &counterId, const QString &deviceId, const QString &deviceName) {
    return QVariantMap{
        {QStringLiteral("counterId"), counterId},
        {QStringLiteral("deviceId"), deviceId},
        {QStringLiteral("deviceName"), deviceName},
        {QStringLiteral("appVersion"), QString::fromLatin1(FirebaseService::kTillVersion)},
        {QStringLiteral("claimedAt"), cloud::FieldValue::serverTimestamp()},
    };
}

// Reads the claim again before deleting it, because another device may have taken it over since
// the list was loaded. A failure is logged here and not passed on, so the caller's loop still
// reaches the remaining claims.
QCoro::Task<> releaseIfStillMine(cloud::DocumentReference claim, QString deviceId) {
    try {
        auto reading = withinDeadline(claim.get(), CounterIdentity::kClaimDocumentWaitMs);
        const cloud::DocumentSnapshot snap = co_await reading;
        if (holderOf(snap) != deviceId) co_return;
        auto removing = withinDeadline(claim.remove(), CounterIdentity::kClaimDocumentWaitMs);
        co_await removing;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CounterIdentity] claim %1 not released: %2").arg(claim.id(), utils::errorText(e)));
    }
}

}  // namespace

// The outcome separates a refusal from a silent cloud, because assign() stops on HeldByOther but
// goes on with Unreached. A write that outlives its deadline also counts as Unreached, although
// the cloud client may still deliver it.
QCoro::Task<ClaimOutcome> claimCounter(cloud::Firestore db, QString counterId, bool takeOver) {
    const std::optional<cloud::CollectionReference> claims = claimsCollection(db);
    if (!claims) co_return ClaimOutcome::Unreached;
    try {
        auto gettingId = DeviceInfoService::deviceId();
        const QString deviceId = co_await gettingId;
        auto gettingName = DeviceInfoService::deviceName();
        const QString deviceName = co_await gettingName;
        const cloud::DocumentReference doc = claims->doc(counterId);
        auto reading = withinDeadline(doc.get(), CounterIdentity::kClaimDocumentWaitMs);
        const cloud::DocumentSnapshot snap = co_await reading;
        const QString holder = holderOf(snap);
        // A claim that names nobody is free, and one that already names this device is written
        // again, which renews its name and claim time. With holder "A" and this device "B", only a
        // take-over gets past this line.
        if (!takeOver && !holder.isEmpty() && holder != deviceId) co_return ClaimOutcome::HeldByOther;
        // The merge keeps fields of the document that claimDocument does not list.
        auto writing =
            withinDeadline(doc.set(claimDocument(counterId, deviceId, deviceName), cloud::SetOptions::merge()),
                           CounterIdentity::kClaimDocumentWaitMs);
        co_await writing;
        co_return ClaimOutcome::Claimed;
    } catch (const std::exception &e) {
        logLine(
            QStringLiteral("[CounterIdentity] claim of counter %1 unreached: %2").arg(counterId, utils::errorText(e)));
    }
    co_return ClaimOutcome::Unreached;
}

QCoro::Task<> releaseOtherClaims(cloud::Firestore db, QString keepCounterId) {
    const std::optional<cloud::CollectionReference> claims = claimsCollection(db);
    if (!claims) co_return;
    auto gettingId = DeviceInfoService::deviceId();
    const QString deviceId = co_await gettingId;
    // An empty id would equal the empty holder of a claim that names nobody, and such claims would
    // then be collected for deletion.
    if (deviceId.isEmpty()) co_return;
    // The matches are gathered first and deleted after the listing, so a failed listing deletes
    // nothing.
    std::vector<cloud::DocumentReference> mine;
    try {
        auto listing = withinDeadline(claims->get(), CounterIdentity::kClaimListWaitMs);
        const cloud::QuerySnapshot all = co_await listing;
        for (const cloud::DocumentSnapshot &doc : all.docs()) {
            if (doc.id() != keepCounterId && holderOf(doc) == deviceId) mine.push_back(doc.reference());
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CounterIdentity] stale claims not released: %1").arg(utils::errorText(e)));
        co_return;
    }
    for (const cloud::DocumentReference &claim : mine) {
        auto releasing = releaseIfStillMine(claim, deviceId);
        co_await releasing;
    }
}

// Scope missing, cloud failed and answer late all give an empty list with loaded false, so callers
// must check loaded before they read an empty list as "no claims".
QCoro::Task<CounterIdentity::ClaimsResult> listClaims(cloud::Firestore db) {
    const std::optional<cloud::CollectionReference> claims = claimsCollection(db);
    if (!claims) co_return CounterIdentity::ClaimsResult{};
    try {
        auto listing = withinDeadline(claims->get(), CounterIdentity::kClaimListWaitMs);
        const cloud::QuerySnapshot all = co_await listing;
        CounterIdentity::ClaimsResult result;
        // One malformed document makes fromMap throw and fails the whole list, so a partial list
        // is not passed off as complete.
        for (const cloud::DocumentSnapshot &doc : all.docs())
            result.claims.push_back(CounterClaim::fromMap(doc.id(), doc.data()));
        std::stable_sort(result.claims.begin(), result.claims.end(),
                         [](const CounterClaim &a, const CounterClaim &b) { return a.counterId < b.counterId; });
        // Claims from the cache or with unsent local writes are still returned, but loaded stays
        // false, so they can be shown without deciding an assignment.
        result.loaded = !all.metadata().fromCache && !all.metadata().hasPendingWrites;
        co_return result;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[CounterIdentity] loadClaims failed: %1").arg(utils::errorText(e)));
    }
    co_return CounterIdentity::ClaimsResult{};
}

}  // namespace device
