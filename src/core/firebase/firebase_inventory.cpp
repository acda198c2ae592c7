/*
 * Sends stock changes and stock requests to the cloud and lets the first answer to a request win.
 * Stock changes travel as differences, not totals, so several devices can write the same item.
 * Requests go up together in one batch; answering one later reads it, checks that it is still
 * pending and writes the new status only if nothing changed in between. Both request methods
 * report the outcome as an enum value, while a failed stock change is only logged.
 */
#include "cloud/client/firestore.h"
#include "cloud/value/field_value.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/inventory_gateway.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "models/inventory.h"

namespace firebase::stock {

namespace {

const QString kRequests = QStringLiteral("inventory_requests");
const QString kStatus = QStringLiteral("status");
constexpr int64_t kRequestBatchWaitMs = 15'000;
constexpr int kClaimAttempts = 3;

// Both codes are taken to mean that the document changed since it was read; claimRequest tries
// again on them and fails on other errors.
bool isConflict(const std::exception &e) {
    const auto *cloudError = dynamic_cast<const cloud::Error *>(&e);
    return cloudError && (cloudError->code() == cloud::ErrorCode::FailedPrecondition ||
                          cloudError->code() == cloud::ErrorCode::Aborted);
}

}  // namespace

QCoro::Task<> syncStockChange(InventoryItem item, double quantityChange) {
    QVariantMap data = item.toMap();
    // Replaces the absolute quantity from toMap() with a difference that the server adds: a stored
    // 10 with -2 from one till and -3 from another ends at 5 in either order. The write below
    // merges, so the increment works on the stored document.
    data.insert(QStringLiteral("quantity"), cloud::FieldValue::increment(quantityChange));
    data.insert(QStringLiteral("serverUpdatedAt"), cloud::FieldValue::serverTimestamp());
    co_await firebase::detail::pushDocument(QStringLiteral("syncInventoryStockChange"), QStringLiteral("inventory"),
                                            item.id, std::move(data), true);
}

QCoro::Task<RequestsSent> submitRequests(std::vector<InventoryRequest> requests) {
    const QString operation = QStringLiteral("submitInventoryRequests");
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    // The root is checked before the list, so an empty list without a root answers noScope, not
    // written.
    if (!root) co_return RequestsSent::noScope;
    if (requests.empty()) co_return RequestsSent::written;
    try {
        std::vector<cloud::Write> batch;
        batch.reserve(requests.size());
        for (const InventoryRequest &request : requests) {
            QVariantMap map = request.toMap();
            map.insert(QStringLiteral("serverCreatedAt"), cloud::FieldValue::serverTimestamp());
            // Nothing is sent until the loop is through, so one refused id makes the whole call
            // answer failed with no request written.
            batch.push_back(firebase::detail::setWrite(
                firebase::detail::documentPath(*root, kRequests, request.id), std::move(map), false));
        }
        // On a time-out the batch stays in the cloud library's offline queue.
        auto committing = async::withTimeout(firebase::detail::requireStore().commit(std::move(batch)),
                                             kRequestBatchWaitMs);
        const bool answered = co_await committing;
        if (!answered) {
            logLine(QStringLiteral("%1: no answer within %2 ms; queued offline").arg(operation).arg(kRequestBatchWaitMs));
            co_return RequestsSent::queued;
        }
        co_return RequestsSent::written;
    } catch (const std::exception &e) {
        firebase::detail::logFailure(operation, e);
    } catch (...) {
        firebase::detail::logUnknownFailure(operation);
    }
    co_return RequestsSent::failed;
}

QCoro::Task<RequestClaim> claimRequest(QString requestId, QString status) {
    const QString operation = QStringLiteral("claimInventoryRequest");
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) co_return RequestClaim::failed;
    try {
        const cloud::Firestore db = cloud::Firestore::instance();
        const cloud::DocumentReference ref = db.doc(firebase::detail::documentPath(*root, kRequests, requestId));
        for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
            auto reading = ref.get();
            const cloud::DocumentSnapshot snap = co_await reading;
            // Read afresh on each attempt. A request that is missing or already answered is
            // refused here, which is also how the loser of a race ends: its write conflicts, and
            // the next read finds the other answer.
            if (!snap.exists() || snap.data().value(kStatus).toString() != QLatin1String("pending"))
                co_return RequestClaim::refused;
            try {
                // Written only while the request is as read: the first answer wins.
                auto writing = ref.update({{kStatus, status}}, cloud::unchangedSince(snap));
                co_await writing;
                co_return RequestClaim::taken;
            } catch (const std::exception &e) {
                if (!isConflict(e)) throw;
            }
        }
        // Three conflicts in a row count as refused, without a log line.
        co_return RequestClaim::refused;
    } catch (const std::exception &e) {
        firebase::detail::logFailure(operation, e);
    } catch (...) {
        firebase::detail::logUnknownFailure(operation);
    }
    co_return RequestClaim::failed;
}

}  // namespace firebase::stock
