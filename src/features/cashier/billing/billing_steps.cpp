/*
 * Holds the small steps shared by the minting paths: drawing a number, copying computed totals,
 * summing lines, turning blank text into an empty optional, and saving a bill before its push.
 */
#include "features/cashier/billing/billing_steps.h"

#include "core/billing/bill_number_allocator.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"

namespace features::cashier::detail {

void applyTotals(Bill &bill, const BillTotals &totals) {
    bill.cgst = totals.cgst;
    bill.sgst = totals.sgst;
    bill.roundOff = totals.roundOff;
    bill.total = totals.total;
    bill.vatInclusive = totals.vatInclusive;
}

QCoro::Task<QString> nextBillNumber() {
    auto minting = BillNumberAllocator::getNextBillNumber();
    const MintedBillNumber minted = co_await minting;
    co_return minted.formatted;
}

QCoro::Task<Bill> saveAndPush(Bill bill) {
    // The local save is awaited first, so if it throws, nothing is pushed. The push is not
    // awaited, so a slow network doesn't hold up the caller.
    auto saving = BillRepository().save(bill);
    co_await saving;
    async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
    co_return bill;
}

double sumOf(const std::vector<BillItem> &lines) {
    double subtotal = 0;
    for (const BillItem &line : lines) subtotal += line.total();
    return subtotal;
}

std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Text of spaces only becomes empty, and other text comes back trimmed: " A7 " gives "A7".
std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    return nonEmpty(text->trimmed());
}

}  // namespace features::cashier::detail
