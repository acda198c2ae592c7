#include "app/wiring/app_wiring.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/counter_entries.h"
#include "features/cashier/flows/finalise_flow.h"
#include "features/cashier/flows/flow_messenger.h"
#include "features/cashier/flows/send_kot_flow.h"

namespace app_wiring {

void connectCounterFlows() {
    using namespace features::cashier;
    // The flows run on the application's container, so they finish when the panel closes.
    CounterFlows &flows = counterFlows();
    flows.sendKot = [](QWidget *from) {
        async::fireAndForget(sendKot(&state::ProviderContainer::instance(), FlowMessenger::of(from)),
                             QStringLiteral("SEND KOT"));
    };
    flows.printBill = [](QWidget *from, double total) {
        async::fireAndForget(printBill(&state::ProviderContainer::instance(), FlowMessenger::of(from), total),
                             QStringLiteral("finalize"));
    };
    flows.quickBill = [](QWidget *from, bool printReceipt) {
        async::fireAndForget(quickBill(&state::ProviderContainer::instance(), FlowMessenger::of(from), printReceipt),
                             QStringLiteral("finalize"));
    };
}

}  // namespace app_wiring
