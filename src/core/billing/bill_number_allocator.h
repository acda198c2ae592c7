#pragma once

#include "core/billing/minted_bill_number.h"

#include <QCoroTask>

#include <cstdint>

// Hands out the next number of this device's bill-number series, one allocation at a time for
// the whole application: allocations run in call order, each after the previous one ended
// (success or not), and a failure reaches only its own caller.
//
// A number is never at or below the highest number of its series stored in the bills box
// (voided bills count), even when the settings record was replaced by a restore or a copy.
// The highest stored number per series prefix is cached for one issued-numbers generation of
// DatabaseService: whatever changes bills from outside (a restore, a sync, a void, a wipe)
// moves it on (invalidateIssuedFloor() does too), and the next allocation reads them again.
//
// While a cloud restore runs, an allocation waits for it (at most 15 s, in 100 ms steps); once
// one wait ran out, later allocations go on at once until one finds no restore running.
// During a restore the stored bills are scanned every time and nothing is published.
class BillNumberAllocator {
public:
    BillNumberAllocator() = delete;

    static constexpr int64_t kRestoreWaitStepMs = 100;
    static constexpr int64_t kRestoreWaitLimitMs = 15'000;
    static constexpr std::size_t kMaxCachedPrefixes = 16;

    static QCoro::Task<MintedBillNumber> getNextBillNumber();
    static void invalidateIssuedFloor();
    // Builds the bill index (off the UI thread when its file allows) and reads the highest stored
    // number of this device's series (the till calls it once its first screen shows), so the first
    // bill after a start does not wait while a year of stored bills is read. Completes once both
    // are in place; does nothing while the bills box is closed.
    static QCoro::Task<> prewarm();

    // Forgets the cache and the restore-wait note (tests that switch between devices).
    static void resetForTests();
};
