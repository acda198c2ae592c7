/*
 * Fills the entries for the live kitchen sheet and the customer dialogs. The ask entries are
 * coroutines that return the answer to their caller; the open entries start the work detached and
 * return nothing. Delivery details cross over as an array of three strings and a credit customer
 * as a pair, so callers need not know the dialogs' own types.
 */
#include "app/wiring/counter_wiring.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/customers/credit_customer_dialog.h"
#include "features/cashier/customers/customer_entries.h"
#include "features/cashier/customers/delivery_details_dialog.h"
#include "features/cashier/kitchen_live/kitchen_live_sheet.h"

namespace app_wiring {

void fillKitchenLiveEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container) {
    using namespace features::cashier;
    state::ProviderContainer *c = &container;
    entries.openKitchenLive = [c](QWidget *from) {
        async::fireAndForget(showKitchenLiveSheet(from, *c), QStringLiteral("cashier"));
    };
    // Finalising asks and keeps the answer itself.
    entries.askDeliveryDetails =
        [c](QWidget *from, std::array<QString, 3> current) -> QCoro::Task<std::optional<std::array<QString, 3>>> {
        // The array holds address, name and phone at 0, 1 and 2, and the answer goes back in that
        // order. c is used before the first co_await because it lives in the closure, and a caller
        // may drop its copy of that while the dialog is open.
        auto asking = showDeliveryDetailsDialog(from, *c, DeliveryInfo{current[0], current[1], current[2]});
        const std::optional<DeliveryInfo> answer = co_await std::move(asking);
        if (!answer) co_return std::nullopt;
        co_return std::array<QString, 3>{answer->address, answer->name, answer->phone};
    };
    entries.askCreditCustomer = [c](QWidget *from) -> QCoro::Task<std::optional<std::pair<QString, QString>>> {
        // Unlike the delivery details, the current value comes from the container and not from the
        // caller.
        const std::optional<CreditInfo> current = c->read(cashierCreditInfoProvider);
        auto asking = showCreditCustomerDialog(from, *c, current);
        const std::optional<CreditInfo> answer = co_await std::move(asking);
        if (!answer) co_return std::nullopt;
        co_return std::make_pair(answer->name, answer->phone);
    };
    entries.openDeliveryDetails = [c](QWidget *from) {
        async::fireAndForget(askDeliveryDetails(from, *c), QStringLiteral("cashier"));
    };
    entries.openCreditCustomer = [c](QWidget *from) {
        async::fireAndForget(askCreditCustomer(from, *c), QStringLiteral("cashier"));
    };
    entries.upsertCustomer = [](QString name, QString phone, QString address) {
        // An address of blanks alone becomes nullopt and any other goes on untrimmed: "  " is
        // dropped, but " Gate 2 " keeps its spaces.
        upsertSavedCustomer(std::move(name), std::move(phone),
                            address.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(address));
    };
}

}  // namespace app_wiring
