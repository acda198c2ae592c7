#pragma once

// The live mirror of the restaurant's bills into this device's bills box, on the desk roles
// (owner, manager, cashier): the bills of the last 3 days fill gaps, and every bill another
// device creates or changes replaces the stored copy. The day's figures refresh 400 ms after
// the last burst.

#include "core/state/providers.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace cloud {
class QuerySnapshot;
}

namespace features::dashboard {

inline constexpr int64_t kBillSyncNoRootRetryMs = 3'000;
inline constexpr int64_t kBillSyncRefreshMs = 400;
inline constexpr int64_t kBillSyncRecentSeconds = 259'200;

extern const state::Provider<void> billLiveSyncProvider;

// The invalidations of lists that other areas own, run by the mirror's refresh after the
// dashboard's figures and voided bills: the report bills, then the pending bills. The dashboard's
// void also runs the counter report's. The application's wiring fills them; none by default.
using Invalidation = std::function<void(state::ProviderContainer &)>;
struct BillListInvalidations {
    Invalidation reportBills;
    Invalidation pendingBills;
    Invalidation counterReport;
};
extern const state::Provider<BillListInvalidations> billListInvalidationsProvider;
// The report bills' invalidation of `container`, when one is wired.
void invalidateReportBills(state::ProviderContainer &container);

// What the mirror's refresh runs 400 ms after the last bills it stored: the dashboard's figures,
// the voided bills, the report bills and the pending bills are dropped, in this order.
void refreshBillFigures(state::ProviderContainer &container);

// One bill of a snapshot to store: its document id and data.
struct MirroredBill {
    QString documentId;
    QVariantMap data;
};
// The bills of a snapshot to store: no pending writes of this device, no removals, and with
// `recentOnly` no "added" bill the box already holds.
std::vector<MirroredBill> billsToMirror(const cloud::QuerySnapshot &snapshot, bool recentOnly);
// Stores each bill in the box, in order (a bill that fails is logged and skipped); the number
// stored.
QCoro::Task<int> storeMirroredBills(std::vector<MirroredBill> bills);

}  // namespace features::dashboard
