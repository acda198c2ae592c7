/*
 * Gives the counter its three billing actions: sending a KOT, printing the bill and quick billing.
 * Each call starts a task and returns without waiting for it to finish, so the caller gets no
 * result; messages go through a messenger made from the calling widget.
 */
#include "app/wiring/app_wiring.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/finalise_flow.h"
#include "features/cashier/billing/flows/send_kot_flow.h"
#include "features/cashier/panel/counter_messenger.h"

namespace app_wiring {

state::Override counterFlowsOverride() {
    return features::cashier::counterFlowsProvider.overrideWith([](state::Ref &ref) {
        using namespace features::cashier;
        // The flows run on the container that holds them, so they finish when the panel closes.
        state::ProviderContainer *c = &ref.container();
        CounterFlows flows;
        // Inside the closure sendKot is the free function of features::cashier, not the member
        // being set; the same holds for the two below.
        flows.sendKot = [c](QWidget *from) {
            async::fireAndForget(sendKot(c, counterMessenger(from, *c)), QStringLiteral("SEND KOT"));
        };
        flows.printBill = [c](QWidget *from, double total) {
            async::fireAndForget(printBill(c, counterMessenger(from, *c), total), QStringLiteral("finalize"));
        };
        flows.quickBill = [c](QWidget *from, bool printReceipt) {
            async::fireAndForget(quickBill(c, counterMessenger(from, *c), printReceipt), QStringLiteral("finalize"));
        };
        return flows;
    });
}

}  // namespace app_wiring
