/*
 * Lends the delivery desk the counter's own billing, kitchen printing, order editing and delivery
 * details dialog. The closures that need state share a pointer to the container that resolves the
 * provider, and look services up in it when called. Billing and the delivery details question hand
 * a task back to the caller, while item editing runs detached.
 */
#include "app/wiring/app_wiring.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/closed_seat_billing.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/kitchen_send.h"
#include "features/cashier/order_edit/edit_order_sheet.h"
#include "features/delivery/delivery_services.h"
#include "features/settings/settings_notifier.h"

namespace app_wiring {

state::Override deliveryDeskServicesOverride() {
    using namespace features;
    return delivery::deliveryDeskServicesProvider.overrideWith([](state::Ref &ref) {
        state::ProviderContainer *c = &ref.container();
        delivery::DeliveryDeskServices services;
        services.billOrder = [c](WaiterOrder order, delivery::DeliveryBillRequest request) -> QCoro::Task<Bill> {
            cashier::DeliveryBillOptions options;
            options.methodOverride = request.methodOverride;
            options.splitCash = request.splitCash;
            options.unattended = request.unattended;
            if (request.creditCustomer)
                options.creditCustomer = cashier::CreditCustomer{request.creditCustomer->first, request.creditCustomer->second};
            // c belongs to the closure, not to the coroutine's frame, so it is used before the
            // first co_await; the shared pointer then keeps the billing service alive until the
            // bill is made.
            const std::shared_ptr<cashier::BillingService> billing = c->read(cashier::billingServiceProvider);
            auto minting = billing->generateDeliveryBillFromOrder(std::move(order), std::move(options));
            co_return co_await minting;
        };
        services.isPrimaryBillingCounter = [] { return cashier::isPrimaryBillingCounter(); };
        services.printKitchenTicket = [c](WaiterOrder order) {
            const cashier::CounterPrinter printer = c->read(cashier::counterPrinterProvider);
            // An unset canPrint cannot be called, so it is tested first; unset or false, nothing
            // is printed from here.
            if (!printer.canPrint || !printer.canPrint()) return;  // the automatic tickets take it
            // This service is given no widget to speak through, so a default messenger is passed.
            cashier::printTicketUnderClaim(*c, cashier::FlowMessenger(), std::move(order), *c->read(settingsProvider));
        };
        services.editItems = [c](QWidget *from, WaiterOrder order) {
            async::fireAndForget(cashier::showEditOrderSheet(from, *c, std::move(order)),
                                 QStringLiteral("deliveryDesk"));
        };
        services.askDeliveryDetails = [c](QWidget *from, std::array<QString, 3> current) {
            // Looked up at the moment of asking, so building these services does not build the
            // counter's entries as well.
            const auto ask = c->read(cashier::counterEntriesProvider).askDeliveryDetails;
            return ask(from, std::move(current));
        };
        return services;
    });
}

}  // namespace app_wiring
