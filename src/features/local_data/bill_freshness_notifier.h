#pragma once

#include "features/local_data/bill_freshness.h"

#include "core/state/providers.h"
#include "core/state/state_notifier.h"
#include "core/utils/result.h"

#include <QCoroTask>

#include <functional>
#include <vector>

namespace features::local_data {

// The sync the notifier runs and the time it leaves behind (tests override them).
struct BillSyncServices {
    // The cloud gateway's incremental sync; a failure when it failed, found no business root or
    // a restore was running.
    std::function<QCoro::Task<utils::Result<>>(bool billsOnly)> syncFromCloud;
    std::function<std::optional<DateTime>()> lastBillSyncAt;
    // What a successful sync makes stale: the figures and the settings.
    std::function<void()> onSynced;
};

// Runs the bill sync on demand, one at a time, and publishes how current the bills are.
class BillFreshnessNotifier final : public state::StateNotifier<BillFreshness> {
public:
    explicit BillFreshnessNotifier(BillSyncServices services);

    // Does nothing while a refresh runs. A failure other than of the settings reload reaches
    // the caller, with the busy flag cleared.
    QCoro::Task<> refresh(bool billsOnly = false);
    // A bills-only refresh unless one runs or the last sync is under 5 minutes old.
    QCoro::Task<> refreshIfStale();
    // refreshIfStale started without waiting; a failure is logged.
    void startRefreshIfStale();
    bool busy() const { return busy_; }

private:
    BillSyncServices services_;
    bool busy_ = false;
};

// The providers a successful refresh invalidates, in order: the dashboard's and the reports'
// figures, which the application's wiring lists; none by default.
using BillFigures = std::vector<const state::ProviderBase *>;
inline const auto billFiguresProvider =
    state::Provider<BillFigures>(QStringLiteral("billFigures"), [](state::Ref &) { return BillFigures(); });

BillSyncServices deviceBillSyncServices(state::Ref &ref);

inline const auto billSyncServicesProvider = state::Provider<BillSyncServices>(
    QStringLiteral("billSyncServices"), [](state::Ref &ref) { return deviceBillSyncServices(ref); });

inline const auto billFreshnessProvider = state::StateNotifierProvider<BillFreshnessNotifier>(
    QStringLiteral("billFreshness"),
    [](state::Ref &ref) { return std::make_unique<BillFreshnessNotifier>(ref.read(billSyncServicesProvider)); });

}  // namespace features::local_data
