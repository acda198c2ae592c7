#include "app/background_services.h"

#include "features/local_data/restore_self_heal.h"

// The order: automatic kitchen tickets and printer auto-connect; the dashboard's day rollover and
// live bill sync; the restore self-heal; the live mirrors of parties and expenses; the delivery
// bill syncs; the billing of closed seats; the void of cancelled delivery bills and the
// new-delivery alert; the stream of the last day close (listened to, so the business day start is
// always known); the cashier's cart reconciliation; the loyalty claim sync.
const std::vector<BackgroundService> &backgroundServices() {
    static const std::vector<BackgroundService> services = {
        {QStringLiteral("restore self-heal"),
         [](state::ProviderWatcher &root) { root.watch(features::local_data::restoreSelfHealProvider); },
         {}},
    };
    return services;
}
