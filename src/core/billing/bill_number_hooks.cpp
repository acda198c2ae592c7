/*
 * Packs this device's numbering into a set of callbacks, so the bill repository can ask for
 * markers and new numbers without calling the allocator directly.
 */
#include "core/billing/bill_number_hooks.h"

#include "core/billing/bill_number_allocator.h"
#include "core/billing/counter_series.h"
#include "core/billing/series_labels.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"

namespace {

QCoro::Task<QString> nextFormattedBillNumber() {
    // Takes a real number from the series: each call uses one up, even if the caller drops the
    // text.
    auto allocating = BillNumberAllocator::getNextBillNumber();
    const MintedBillNumber minted = co_await allocating;
    co_return minted.formatted;
}

}  // namespace

BillNumbering deviceBillNumbering() {
    BillNumbering numbering;
    // The series is worked out from the settings passed in at each call, so a changed counter is
    // picked up.
    numbering.activeSeriesMarker = [](const RestaurantSettings &settings) {
        return CounterSeries::active(settings).marker;
    };
    numbering.markerOfBillNumber = &markerOfBillNumber;
    numbering.nextBillNumber = &nextFormattedBillNumber;
    return numbering;
}
