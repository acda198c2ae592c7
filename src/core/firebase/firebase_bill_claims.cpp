// The claims that keep two devices from billing one thing twice: a seat closed by a waiter (per
// close batch) and a delivery order (per order). A claim document holds the claiming device, the
// time of the claim and, once billed, the bill's number.
#include "cloud/client/firestore.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

#include <memory>

namespace {

using Claim = FirebaseService::CloseBatchClaim;
using Answer = FirebaseService::BillClaim;

// Claims on closed seats are keyed by batch id and claims on delivery orders by order id. Separate
// collections keep equal ids of the two kinds from meeting.
const QString kCloseBatches = QStringLiteral("close_batch_claims");
const QString kDeliveryBills = QStringLiteral("delivery_bill_claims");
const QString kDevice = QStringLiteral("deviceId");
const QString kClaimedAt = QStringLiteral("claimedAtMs");
const QString kBillNumber = QStringLiteral("billNumber");

using Body = std::function<QCoro::Task<void>(cloud::Transaction &)>;

// Decides a claim in one transaction, so two devices asking together cannot both find the document
// free. A refusal with a bill number means the thing is billed; a refusal without one means
// another device holds a live claim.
QCoro::Task<Answer> claimIn(cloud::Firestore db, QString path, QString device) {
    // Shared, because the body is copied into a std::function and may run again when the
    // transaction is retried. Each run starts by resetting the answer, so nothing from an
    // abandoned attempt remains.
    auto outcome = std::make_shared<Answer>();
    Body body = [db, path, device, outcome](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        *outcome = Answer{Claim::refused, QString()};
        const int64_t now = DateTime::now().millisecondsSinceEpoch();
        if (snap.exists()) {
            const QVariantMap data = snap.data();
            outcome->billNumber = data.value(kBillNumber).toString();
            if (!outcome->billNumber.isEmpty()) co_return;  // billed: never again
            const QString holder = data.value(kDevice).toString();
            // A claim without a time reads as 0 and so counts as stale. With a claim time of 1,000
            // and a lifetime of 500, the claim still holds at 1,500 and can be taken over from
            // 1,501.
            const bool stale = now - data.value(kClaimedAt).toLongLong() > FirebaseService::kCloseBatchClaimLifetimeMs;
            // Refuses only if all three hold: there is a holder, it is another device, and its
            // claim is still live. A device asking again for its own claim is therefore granted it
            // and gets a new claim time.
            if (!holder.isEmpty() && holder != device && !stale) co_return;
        }
        // Replaces the whole document, which loses no bill number because a document with one has
        // returned above.
        t.set(ref, {{kDevice, device}, {kClaimedAt, qlonglong(now)}});
        outcome->outcome = Claim::granted;
    };
    auto running = db.runTransaction(body);
    co_await running;
    co_return *outcome;
}

std::optional<QString> claimPath(const QString &collection, const QString &key) {
    // An empty key would not name a document, so it is treated like a missing root: no path, and
    // the callers touch nothing in the cloud.
    if (key.isEmpty()) return std::nullopt;
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return firebase::detail::documentPath(*root, collection, key);
}

// Runs `body` as one transaction within the claim wait; a failure is logged under `operation`.
QCoro::Task<> runBounded(cloud::Firestore db, Body body, QString operation, QString key) {
    try {
        // The wait bounds recording and releasing alike. Timeouts and exceptions end in the log,
        // so callers complete normally and cannot tell whether the write was made.
        auto running = async::withTimeout(db.runTransaction(std::move(body)), FirebaseService::kCloseBatchClaimWaitMs);
        if (!co_await running) logLine(QStringLiteral("%1: no answer within 8 s for %2").arg(operation, key));
    } catch (const std::exception &e) {
        firebase::detail::logFailure(operation, e);
    }
}

// Answers granted or refused only when the transaction itself has answered. An empty key, a
// missing root, a timeout or an exception gives unavailable, which says nothing about who holds
// the claim.
QCoro::Task<Answer> claim(QString collection, QString key, QString operation) {
    // The client of this moment: a later swap of the application's store must not move the claim.
    const cloud::Firestore db = cloud::Firestore::instance();
    // The path is settled before the first suspension, so an account or business change while the
    // device id is awaited does not redirect the claim. recordBill and release keep the same
    // order.
    const std::optional<QString> path = claimPath(collection, key);
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!path) {
        logLine(QStringLiteral("%1: no restaurant root for %2").arg(operation, key));
        co_return Answer{Claim::unavailable, QString()};
    }
    try {
        auto claiming = async::withTimeout(claimIn(db, *path, device), FirebaseService::kCloseBatchClaimWaitMs);
        const std::optional<Answer> answer = co_await claiming;
        if (answer) co_return *answer;
        logLine(QStringLiteral("%1: no answer within 8 s for %2").arg(operation, key));
    } catch (const std::exception &e) {
        firebase::detail::logFailure(operation, e);
    }
    co_return Answer{Claim::unavailable, QString()};
}

// Marks the claim as billed, after which claimIn refuses every device, whatever the age of the
// claim. It needs no earlier claim: a missing document is created.
QCoro::Task<> recordBill(QString collection, QString key, QString billNumber, QString operation) {
    const cloud::Firestore db = cloud::Firestore::instance();
    const std::optional<QString> path = claimPath(collection, key);
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!path) co_return;
    Body body = [db, path = *path, device, billNumber](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        // The first recorded number stays: if the document holds "101", a later call with "102"
        // changes nothing.
        if (snap.exists() && !snap.data().value(kBillNumber).toString().isEmpty()) co_return;
        // Merging keeps the claim time already in the document; a plain set would drop it.
        t.set(ref, {{kBillNumber, billNumber}, {kDevice, device}}, cloud::SetOptions::merge());
    };
    auto recording = runBounded(db, std::move(body), operation, key);
    co_await recording;
}

QCoro::Task<> release(QString collection, QString key, QString operation) {
    const cloud::Firestore db = cloud::Firestore::instance();
    const std::optional<QString> path = claimPath(collection, key);
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!path) co_return;
    Body body = [db, path = *path, device](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        if (!snap.exists()) co_return;
        const QVariantMap data = snap.data();
        // Only the holder may give up a claim, and only while it is unbilled. If device A's stale
        // claim was taken over by B, a late release from A leaves B's claim in place.
        if (data.value(kDevice).toString() != device || !data.value(kBillNumber).toString().isEmpty()) co_return;
        t.remove(ref);
    };
    auto releasing = runBounded(db, std::move(body), operation, key);
    co_await releasing;
}

}  // namespace

QCoro::Task<Claim> FirebaseService::claimCloseBatch(QString batchId) {
    auto claiming = claim(kCloseBatches, batchId, QStringLiteral("claimCloseBatch"));
    // The bill number is dropped here, so a caller sees a billed batch and one held by another
    // device alike as refused. claimDeliveryBill returns the whole answer.
    co_return (co_await claiming).outcome;
}

QCoro::Task<> FirebaseService::recordCloseBatchBill(QString batchId, QString billNumber) {
    auto recording = recordBill(kCloseBatches, batchId, billNumber, QStringLiteral("recordCloseBatchBill"));
    co_await recording;
}

QCoro::Task<> FirebaseService::releaseCloseBatch(QString batchId) {
    auto releasing = release(kCloseBatches, batchId, QStringLiteral("releaseCloseBatch"));
    co_await releasing;
}

QCoro::Task<Answer> FirebaseService::claimDeliveryBill(QString orderId) {
    auto claiming = claim(kDeliveryBills, orderId, QStringLiteral("claimDeliveryBill"));
    co_return co_await claiming;
}

QCoro::Task<> FirebaseService::recordDeliveryBill(QString orderId, QString billNumber) {
    auto recording = recordBill(kDeliveryBills, orderId, billNumber, QStringLiteral("recordDeliveryBill"));
    co_await recording;
}

QCoro::Task<> FirebaseService::releaseDeliveryBill(QString orderId) {
    auto releasing = release(kDeliveryBills, orderId, QStringLiteral("releaseDeliveryBill"));
    co_await releasing;
}
