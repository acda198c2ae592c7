// The claim that keeps two tills from billing one seat closed by a waiter twice.
#include "cloud/client/firestore.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

#include <memory>

namespace {

using Claim = FirebaseService::CloseBatchClaim;

const QString kCollection = QStringLiteral("close_batch_claims");
const QString kDevice = QStringLiteral("deviceId");
const QString kClaimedAt = QStringLiteral("claimedAtMs");
const QString kBillNumber = QStringLiteral("billNumber");

using Body = std::function<QCoro::Task<void>(cloud::Transaction &)>;

// Decides the claim in one transaction and reads the outcome after it has ended. A transaction
// body may run again when the document changes underneath it, so each attempt sets the outcome
// back to refused before it decides.
QCoro::Task<Claim> claimIn(cloud::Firestore db, QString path, QString device) {
    // Shared between this coroutine and the body, so the outcome stays valid for whichever of the
    // two lives longer.
    auto outcome = std::make_shared<Claim>(Claim::refused);
    Body body = [db, path, device, outcome](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        *outcome = Claim::refused;
        const int64_t now = DateTime::now().millisecondsSinceEpoch();
        if (snap.exists()) {
            const QVariantMap data = snap.data();
            // Stands before the holder and age checks, so even the till that holds the claim is
            // refused once a bill number is there.
            if (!data.value(kBillNumber).toString().isEmpty()) co_return;  // billed: never again
            const QString holder = data.value(kDevice).toString();
            // The age must exceed the lifetime; a claim exactly that old still holds. A missing
            // time reads as 0, so its age counts from 1970. A time ahead of this till's clock
            // gives a negative age and is not stale.
            const bool stale = now - data.value(kClaimedAt).toLongLong() > FirebaseService::kCloseBatchClaimLifetimeMs;
            // Refuses just a fresh claim of another device. The same device may claim again, which
            // renews the time, and a document without a holder is free to take.
            if (!holder.isEmpty() && holder != device && !stale) co_return;
        }
        // Replaces the whole document, so nothing of a stale holder's claim remains.
        t.set(ref, {{kDevice, device}, {kClaimedAt, qlonglong(now)}});
        *outcome = Claim::granted;
    };
    auto running = db.runTransaction(body);
    co_await running;
    co_return *outcome;
}

// None without an active root, which the callers treat like an empty batch id.
std::optional<QString> claimPath(const QString &batchId) {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return firebase::detail::documentPath(*root, kCollection, batchId);
}

// Runs `body` as one transaction within the claim wait; a failure is logged under `operation`.
QCoro::Task<> runBounded(cloud::Firestore db, Body body, QString operation, QString batchId) {
    try {
        // Running out of time and throwing both end in a log line, so the caller cannot tell them
        // from success.
        auto running = async::withTimeout(db.runTransaction(std::move(body)), FirebaseService::kCloseBatchClaimWaitMs);
        if (!co_await running) logLine(QStringLiteral("%1: no answer within 8 s for %2").arg(operation, batchId));
    } catch (const std::exception &e) {
        firebase::detail::logFailure(operation, e);
    }
}

}  // namespace

// Granted and refused come from a finished transaction. Unavailable covers the rest: an empty id,
// no root, no answer in time, or an error.
QCoro::Task<Claim> FirebaseService::claimCloseBatch(QString batchId) {
    // The client of this moment: a later swap of the application's store must not move the claim.
    const cloud::Firestore db = cloud::Firestore::instance();
    // Resolved before the first co_await, like the client, so a change of restaurant while the
    // device is being identified cannot redirect the claim.
    const std::optional<QString> path = batchId.isEmpty() ? std::nullopt : claimPath(batchId);
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!path) {
        logLine(QStringLiteral("claimCloseBatch: no restaurant root for %1").arg(batchId));
        co_return Claim::unavailable;
    }
    try {
        // No answer within the wait does not tell whether the claim was written, so it is reported
        // as unavailable and not as refused.
        auto claiming = async::withTimeout(claimIn(db, *path, device), kCloseBatchClaimWaitMs);
        const std::optional<Claim> claim = co_await claiming;
        if (claim) co_return *claim;
        logLine(QStringLiteral("claimCloseBatch: no answer within 8 s for %1").arg(batchId));
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("claimCloseBatch"), e);
    }
    co_return Claim::unavailable;
}

// Puts the bill number into the claim document, which makes claimIn refuse the batch from then on
// and releaseCloseBatch leave it alone.
QCoro::Task<> FirebaseService::recordCloseBatchBill(QString batchId, QString billNumber) {
    const cloud::Firestore db = cloud::Firestore::instance();
    const std::optional<QString> path = batchId.isEmpty() ? std::nullopt : claimPath(batchId);
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!path) co_return;
    Body body = [db, path = *path, device, billNumber](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        // The first number stands: if 101 is recorded, a later call with 102 changes nothing. An
        // empty text counts as not billed.
        if (snap.exists() && !snap.data().value(kBillNumber).toString().isEmpty()) co_return;
        // The merge keeps claimedAtMs, and it creates the document when no claim exists.
        t.set(ref, {{kBillNumber, billNumber}, {kDevice, device}}, cloud::SetOptions::merge());
    };
    auto recording = runBounded(db, std::move(body), QStringLiteral("recordCloseBatchBill"), batchId);
    co_await recording;
}

// Gives an unbilled claim back, so another till can take the batch without waiting for the claim
// to grow stale.
QCoro::Task<> FirebaseService::releaseCloseBatch(QString batchId) {
    const cloud::Firestore db = cloud::Firestore::instance();
    const std::optional<QString> path = batchId.isEmpty() ? std::nullopt : claimPath(batchId);
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!path) co_return;
    Body body = [db, path = *path, device](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        if (!snap.exists()) co_return;
        const QVariantMap data = snap.data();
        // Checked inside the transaction because the claim may have changed hands. If till A's
        // claim went stale and B took it, A's late release finds B's id and leaves the document.
        if (data.value(kDevice).toString() != device || !data.value(kBillNumber).toString().isEmpty()) co_return;
        t.remove(ref);
    };
    auto releasing = runBounded(db, std::move(body), QStringLiteral("releaseCloseBatch"), batchId);
    co_await releasing;
}
