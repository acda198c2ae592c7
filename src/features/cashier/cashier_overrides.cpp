/*
 * Connects the counter's buttons to the screens and flows behind them by overriding two providers.
 * Each override builds a struct of callbacks which capture nothing but a pointer to the container
 * the provider lives in; the widget to open over is passed in at each call. The plain open entries
 * return at once, even where a task runs on behind them, while the two ask entries hand the caller
 * a task with the answer. Because the captured pointer is raw, no callback may be called after the
 * container is gone.
 */
#include "features/cashier/cashier_overrides.h"

#include "core/utils/async.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/finalise_flow.h"
#include "features/cashier/billing/flows/send_kot_flow.h"
#include "features/cashier/customers/credit_customer_dialog.h"
#include "features/cashier/customers/customer_entries.h"
#include "features/cashier/customers/delivery_details_dialog.h"
#include "features/cashier/kitchen_live/kitchen_live_sheet.h"
#include "features/cashier/panel/bill_panel.h"
#include "features/cashier/panel/counter_messenger.h"
#include "features/cashier/panel/payment_model.h"
#include "features/cashier/panel/success_overlay.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/cashier/sheets/split_bill_sheet.h"
#include "features/cashier/tables/company_buyer_dialog.h"
#include "features/cashier/tables/online_order_dialog.h"
#include "features/cashier/tables/parcel_payments_sheet.h"
#include "features/cashier/tables/table_selector_flow.h"
#include "features/delivery/delivery_orders_sheet.h"
#include "features/settings/settings_notifier.h"

namespace features::cashier {

namespace {

// The bill panel, its success overlay, UPI dialog and card scheme rule.
void fillBillPanelEntries(CounterEntries &entries, state::ProviderContainer *c) {
    // Each call builds a new panel; none is kept here for a second host.
    entries.billPanel = [c](QWidget *parent, PanelHost host) -> QWidget * { return new BillPanel(host, *c, parent); };
    entries.showSuccessOverlay = [](QWidget *from, QString title, QString message, bool printed, bool paperWanted) {
        showSuccessOverlay(from, title, message, printed, paperWanted);
    };
    // The amount collected is the bill's total; the payee is the restaurant.
    entries.showUpiDialog = [c](QWidget *from, const Bill &bill, QString upiId) {
        // Read at the click rather than when the entries are filled, so a restaurant name changed
        // in between is the one shown.
        const auto settings = c->read(settingsProvider);
        showUpiPaymentDialog(from, *c, bill.billNumber, upiId, settings->restaurantName, bill, bill.total, *settings);
    };
    entries.cardBrandForBill = [c](QString method) { return cardBrandForBill(*c, method); };
}

// The sheets of the billing flow (pending bills, split bill), the table and seat selectors, the
// online order dialog, the parcel payments sheet, the company buyer dialog and the delivery desk's
// sheet of the day's delivery and pickup orders.
void fillSheetEntries(CounterEntries &entries, state::ProviderContainer *c) {
    entries.openPendingBills = [c](QWidget *from) { PendingBillsSheet::show(from, *c); };
    // The total to split is the caller's figure at the click; the entry does not work it out
    // again.
    entries.openSplitBill = [c](QWidget *from, double total) { SplitBillSheet::show(from, *c, total); };
    entries.openTableSelector = [c](QWidget *from) { openTableSelector(from, *c); };
    entries.openOnlineOrder = [c](QWidget *from) { openOnlineOrderDialog(from, *c); };
    entries.openParcelPayments = [c](QWidget *from) { openParcelPaymentsSheet(from, *c); };
    entries.openCompanyBuyer = [c](QWidget *from) { openCompanyBuyerDialog(from, *c); };
    entries.openDeliveryOrders = [c](QWidget *from) {
        // The sheet is a task but the entry returns nothing, so the task is left to run by itself
        // with this label.
        async::fireAndForget(delivery::showDeliveryOrdersSheet(from, *c), QStringLiteral("deliveryDesk"));
    };
}

// The kitchen live sheet and the customer dialogs.
void fillKitchenLiveEntries(CounterEntries &entries, state::ProviderContainer *c) {
    entries.openKitchenLive = [c](QWidget *from) {
        async::fireAndForget(showKitchenLiveSheet(from, *c), QStringLiteral("cashier"));
    };
    // Finalising asks and keeps the answer itself.
    entries.askDeliveryDetails =
        [c](QWidget *from, std::array<QString, 3> current) -> QCoro::Task<std::optional<std::array<QString, 3>>> {
        // The array goes by position: 0 is the address, 1 the name, 2 the phone, both here and in
        // the answer below. Changing the order in one place would put a phone where an address
        // belongs.
        auto asking = showDeliveryDetailsDialog(from, *c, DeliveryInfo{current[0], current[1], current[2]});
        const std::optional<DeliveryInfo> answer = co_await std::move(asking);
        // A cancelled dialog gives none, which the caller can tell from an answer with empty
        // texts.
        if (!answer) co_return std::nullopt;
        co_return std::array<QString, 3>{answer->address, answer->name, answer->phone};
    };
    entries.askCreditCustomer = [c](QWidget *from) -> QCoro::Task<std::optional<std::pair<QString, QString>>> {
        // The delivery entry gets its starting texts from the caller; this one takes them from the
        // cart. The answer is only returned, not written back to the cart.
        const std::optional<CreditInfo> current = c->read(orderSideProvider).creditInfo;
        auto asking = showCreditCustomerDialog(from, *c, current);
        const std::optional<CreditInfo> answer = co_await std::move(asking);
        if (!answer) co_return std::nullopt;
        co_return std::make_pair(answer->name, answer->phone);
    };
    // Unlike the ask entries above, this one and the next go through functions that store a
    // confirmed answer in the cart themselves, so the task's result can be dropped.
    entries.openDeliveryDetails = [c](QWidget *from) {
        async::fireAndForget(askDeliveryDetails(from, *c), QStringLiteral("cashier"));
    };
    entries.openCreditCustomer = [c](QWidget *from) {
        async::fireAndForget(askCreditCustomer(from, *c), QStringLiteral("cashier"));
    };
    // An address of blanks only is passed on as none: "  " becomes nullopt, while "12 Hill Road "
    // goes on as typed, its last blank included.
    entries.upsertCustomer = [c](QString name, QString phone, QString address) {
        upsertSavedCustomer(*c, std::move(name), std::move(phone),
                            address.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(address));
    };
}

}  // namespace

std::vector<state::Override> cashierOverrides() {
    // Both run on the container that holds them, so a flow finishes when the panel closes.
    return {
        counterEntriesProvider.overrideWith([](state::Ref &ref) {
            // The callbacks run long after this builder has returned, so they keep the container's
            // address and not `ref`, which is only the builder's argument.
            state::ProviderContainer *c = &ref.container();
            CounterEntries entries;
            fillBillPanelEntries(entries, c);
            fillSheetEntries(entries, c);
            fillKitchenLiveEntries(entries, c);
            return entries;
        }),
        counterFlowsProvider.overrideWith([](state::Ref &ref) {
            state::ProviderContainer *c = &ref.container();
            CounterFlows flows;
            // `from` serves only to make the messenger; the flow itself is given the container and
            // that messenger.
            flows.sendKot = [c](QWidget *from) {
                async::fireAndForget(sendKot(c, counterMessenger(from, *c)), QStringLiteral("SEND KOT"));
            };
            flows.printBill = [c](QWidget *from, double total) {
                async::fireAndForget(printBill(c, counterMessenger(from, *c), total), QStringLiteral("finalize"));
            };
            // PRINT BILL is handed its total, whereas this flow gets only the choice of printing a
            // receipt. Both run under the same label.
            flows.quickBill = [c](QWidget *from, bool printReceipt) {
                async::fireAndForget(quickBill(c, counterMessenger(from, *c), printReceipt), QStringLiteral("finalize"));
            };
            return flows;
        }),
    };
}

}  // namespace features::cashier
