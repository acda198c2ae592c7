/*
 * Writes a transfer's document under the active root in a task that save() does not wait for. A
 * true result therefore means the write was started, not that it succeeded.
 */
#include "features/bank/fund_transfer_repository.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

namespace features::bank {

namespace {

// Takes its arguments by value, because the coroutine can outlive the locals of save().
QCoro::Task<> writeTransfer(cloud::DocumentReference doc, QVariantMap data) {
    try {
        co_await doc.set(std::move(data));
    } catch (const std::exception &) {
        logLine(QStringLiteral("transfer save failed: %1").arg(utils::currentCause()));
    }
}

}  // namespace

bool FundTransferRepository::save(const FundTransfer &transfer) const {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return false;
    auto doc = db_.collection(*root + QStringLiteral("/fund_transfers")).doc(transfer.id);
    async::fireAndForget(writeTransfer(doc, transfer.toMap()), QStringLiteral("accounts"));
    return true;
}

}  // namespace features::bank
