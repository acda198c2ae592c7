/*
 * Lets one till at a time settle a pending bill by keeping a mark, made of device id, payment
 * method and time, inside the bill's own document. Claiming and releasing each run as a
 * transaction that reads the bill before writing it, so when two tills race, the later one decides
 * on the mark the earlier one wrote. The public methods fix the store and root, look up this
 * device's id, bound the transaction with a timeout and turn failures into a log line and an
 * answer. A claim comes before its release, which removes the mark only if this device holds it.
 */
#include "cloud/client/firestore.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

#include <memory>

namespace {

const QString kSettleClaim = QStringLiteral("settleClaim");
const QString kDevice = QStringLiteral("deviceId");
const QString kClaimedAt = QStringLiteral("claimedAtMs");

enum class Claim { granted, refused };

QCoro::Task<Claim> claimIn(cloud::Firestore db, QString path, QString device, QString method) {
    // Shared because the transaction works on a copied function object; every copy must write the
    // result that is read after the commit.
    auto outcome = std::make_shared<Claim>(Claim::refused);
    std::function<QCoro::Task<void>(cloud::Transaction &)> body =
        [db, path, device, method, outcome](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        // A transaction may run its body again after a conflict, so the outcome goes back to
        // refused before each decision and no grant from a dropped attempt survives.
        const cloud::DocumentSnapshot snap = co_await reading;
        *outcome = Claim::refused;
        if (!snap.exists()) {
            *outcome = Claim::granted;  // not pushed yet: nothing to collide on
            co_return;
        }
        const QVariantMap data = snap.data();
        // A missing payment method reads as an empty text and is refused too.
        if (data.value(QStringLiteral("paymentMethod")).toString() != QLatin1String("Pending")) co_return;
        if (data.value(QStringLiteral("isCancelled")).toBool()) co_return;
        const QVariantMap mark = data.value(kSettleClaim).toMap();
        const QString holder = mark.value(kDevice).toString();
        const int64_t now = DateTime::now().millisecondsSinceEpoch();
        // With another device's mark 240000 ms old the claim is refused; at 300000 ms it is
        // granted. A mark without a time counts as 0 and so has expired. The age compares two
        // devices' clocks.
        if (!holder.isEmpty() && holder != device &&
            now - mark.value(kClaimedAt).toLongLong() < FirebaseService::kSettleMarkLifetimeMs)
            co_return;
        // Replaces the whole mark, so a repeated claim by the same device renews its time and
        // method.
        t.update(ref, {{kSettleClaim, QVariantMap{{kDevice, device},
                                                  {QStringLiteral("paymentMethod"), method},
                                                  {kClaimedAt, qlonglong(now)}}}});
        *outcome = Claim::granted;
    };
    auto running = db.runTransaction(body);
    co_await running;
    co_return *outcome;
}

QCoro::Task<> releaseIn(cloud::Firestore db, QString path, QString device) {
    std::function<QCoro::Task<void>(cloud::Transaction &)> body = [db, path,
                                                                   device](cloud::Transaction &t) -> QCoro::Task<void> {
        const auto ref = db.doc(path);
        auto reading = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await reading;
        if (!snap.exists() || snap.data().value(kSettleClaim).toMap().value(kDevice).toString() != device) co_return;
        t.update(ref, {{kSettleClaim, cloud::FieldValue::deleteField()}});
    };
    auto running = db.runTransaction(body);
    co_await running;
}

}  // namespace

QCoro::Task<bool> FirebaseService::claimPendingSettle(QString billId, QString paymentMethod) {
    // The client of this moment: a later swap of the application's store must not move the claim.
    const cloud::Firestore db = cloud::Firestore::instance();
    // Read before the first suspension, so a business switch while the device id is fetched cannot
    // redirect the claim.
    const std::optional<QString> root = restaurantDoc();
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!root || billId.isEmpty()) co_return true;
    const QString path = firebase::detail::documentPath(*root, QStringLiteral("bills"), billId);
    try {
        auto claiming = async::withTimeout(claimIn(db, path, device, paymentMethod), kSettleClaimWaitMs);
        const std::optional<Claim> claim = co_await claiming;
        // Silence becomes an error so that it passes through the same reachability test as other
        // failures.
        if (!claim) throw cloud::Error(cloud::ErrorCode::DeadlineExceeded, QStringLiteral("no answer within 8 s"));
        co_return *claim == Claim::granted;
    } catch (const std::exception &e) {
        if (firebase::detail::isUnreachable(e)) {
            logLine(QStringLiteral("claimPendingSettle: cloud unreachable, granting %1 on the local re-read: %2")
                        .arg(billId, QString::fromUtf8(e.what())));
            co_return true;
        }
        firebase::detail::logFailure(QStringLiteral("claimPendingSettle"), e);
    }
    // Reached only after a logged failure that did not count as unreachable.
    co_return false;
}

// If this fails, the mark stays and holds other devices off until it expires.
QCoro::Task<> FirebaseService::releasePendingSettle(QString billId, QString) {
    const cloud::Firestore db = cloud::Firestore::instance();
    const std::optional<QString> root = restaurantDoc();
    auto identifying = firebase::detail::thisDevice();
    const QString device = co_await identifying;
    if (!root || billId.isEmpty()) co_return;
    const QString path = firebase::detail::documentPath(*root, QStringLiteral("bills"), billId);
    try {
        auto releasing = async::withTimeout(releaseIn(db, path, device), kSettleClaimWaitMs);
        if (!co_await releasing)
            logLine(QStringLiteral("releasePendingSettle: no answer within 8 s for %1").arg(billId));
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("releasePendingSettle"), e);
    }
}
