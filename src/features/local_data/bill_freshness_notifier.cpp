/*
 * Runs the cloud bill sync and publishes the resulting time and failure flag as state.
 * refreshIfStale() decides whether a sync is due and hands over to refresh(), which holds the busy
 * flag across the wait. A successful sync publishes the state first, then calls onSynced() to
 * invalidate what was computed from older bills.
 */
#include "features/local_data/bill_freshness_notifier.h"

#include "features/local_data/local_data_log.h"
#include "features/settings/settings_notifier.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"

namespace features::local_data {

namespace {

constexpr int64_t refreshAfterMicros = 300LL * 1'000'000;

}  // namespace

// The base is initialised before services_, so the sync time is read before `services` is moved
// from.
BillFreshnessNotifier::BillFreshnessNotifier(BillSyncServices services)
    : state::StateNotifier<BillFreshness>(BillFreshness{services.lastBillSyncAt(), false}),
      services_(std::move(services)) {}

QCoro::Task<> BillFreshnessNotifier::refresh(bool billsOnly) {
    if (busy_) co_return;
    // Keeps the notifier alive over the co_await; mounted() then tells whether its state may still
    // be set.
    auto self = shared_from_this();
    busy_ = true;
    try {
        auto syncing = services_.syncFromCloud(billsOnly);
        const bool ok = (co_await std::move(syncing)).ok();
        if (mounted()) setState(BillFreshness{services_.lastBillSyncAt(), !ok});
        if (ok && mounted()) services_.onSynced();
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
}

QCoro::Task<> BillFreshnessNotifier::refreshIfStale() {
    if (busy_) co_return;
    const auto &last = state().lastSyncAt;
    // The failed flag plays no part: after a failed refresh with a sync 2 minutes old, this still
    // returns.
    if (last && DateTime::now().microsecondsSinceEpoch() - last->microsecondsSinceEpoch() < refreshAfterMicros)
        co_return;
    co_await refresh(true);
}

void BillFreshnessNotifier::startRefreshIfStale() {
    async::fireAndForget(refreshIfStale(), billFreshnessLog.tag());
}

BillSyncServices deviceBillSyncServices(state::Ref &ref) {
    state::ProviderContainer *container = &ref.container();
    return BillSyncServices{
        [](bool billsOnly) {
            SyncOptions options;
            options.billsOnly = billsOnly;
            return utils::doneOr(FirebaseService::syncFromCloud(std::move(options)),
                                 QStringLiteral("Could not sync from the cloud."), QStringLiteral("bill sync"));
        },
        [] { return DatabaseService::lastBillSyncAt(); },
        [container] {
            for (const state::ProviderBase *provider : container->read(billFiguresProvider))
                container->invalidate(*provider);
            // Caught here because a throw would leave refresh() through onSynced() although the
            // sync itself succeeded.
            try {
                container->notifier(settingsProvider).reload();
            } catch (...) {
                billFreshnessLog.debug(QStringLiteral("settings not reloaded: %1").arg(utils::currentCause()));
            }
        },
    };
}

}  // namespace features::local_data
