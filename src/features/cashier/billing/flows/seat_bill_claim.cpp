/*
 * Takes one cloud claim for all the linked rounds of a seat, and later records the bill under it
 * or releases it. The returned claim carries the state between the calls: without a key, recording
 * and releasing do nothing.
 */
#include "features/cashier/billing/flows/seat_bill_claim.h"

#include "core/firebase/firebase_service.h"
#include "features/cashier/billing/flows/flow_logs.h"

#include <algorithm>

namespace features::cashier {

using Claim = FirebaseService::CloseBatchClaim;

QCoro::Task<SeatBillClaim> claimSeatBill(QStringList linkedIds) {
    // An empty id sorts before all others and would become the key. The comparison is by text, so
    // "r10" comes before "r2".
    linkedIds.removeAll(QString());
    if (linkedIds.isEmpty()) co_return SeatBillClaim{};
    // Every counter names the seat's rounds by the same one, whatever order it loaded them in.
    const QString key = *std::min_element(linkedIds.begin(), linkedIds.end());
    auto claiming = FirebaseService::claimCloseBatch(key);
    const Claim claim = co_await claiming;
    if (claim == Claim::refused) {
        finalizeLog(QStringLiteral("seat rounds %1 are billed on another counter").arg(key));
        co_return SeatBillClaim{std::nullopt, true};
    }
    if (claim == Claim::unavailable) {
        finalizeLog(QStringLiteral("seat claim %1 unanswered — billing here").arg(key));
        // With neither a key nor a refusal, the caller may bill but has nothing to record or
        // release.
        co_return SeatBillClaim{};
    }
    co_return SeatBillClaim{key, false};
}

QCoro::Task<> recordSeatBill(SeatBillClaim claim, QString billNumber) {
    if (!claim.key) co_return;
    auto recording = FirebaseService::recordCloseBatchBill(*claim.key, billNumber);
    co_await recording;
}

QCoro::Task<> releaseSeatBill(SeatBillClaim claim) {
    if (!claim.key) co_return;
    auto releasing = FirebaseService::releaseCloseBatch(*claim.key);
    co_await releasing;
}

}  // namespace features::cashier
