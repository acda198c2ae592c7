#include "app/wiring/app_wiring.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/counter_entries.h"
#include "features/cashier/customers/customer_entries.h"
#include "features/cashier/kitchen_live/kitchen_live_sheet.h"

namespace app_wiring {

void connectKitchenLiveEntries() {
    using namespace features::cashier;
    CounterEntries &entries = counterEntries();
    entries.openKitchenLive = [](QWidget *from) {
        async::fireAndForget(showKitchenLiveSheet(from), QStringLiteral("cashier"));
    };
    entries.askDeliveryDetails = [](QWidget *from) {
        return askDeliveryDetails(from, state::ProviderContainer::instance());
    };
    entries.askCreditCustomer = [](QWidget *from) {
        return askCreditCustomer(from, state::ProviderContainer::instance());
    };
    entries.openDeliveryDetails = [](QWidget *from) {
        async::fireAndForget(askDeliveryDetails(from, state::ProviderContainer::instance()), QStringLiteral("cashier"));
    };
    entries.openCreditCustomer = [](QWidget *from) {
        async::fireAndForget(askCreditCustomer(from, state::ProviderContainer::instance()), QStringLiteral("cashier"));
    };
    entries.upsertCustomer = &upsertSavedCustomer;
}

}  // namespace app_wiring
