#pragma once

// PRINT BILL, QUICK BILL and SAVE ONLY: the checks, the confirm dialog, and finalising the cart
// into a saved bill under the open shift, then the confirmation and the work after the save. A
// Delivery cart leaves for the cash-on-delivery dispatch; a pending bill loaded in the cart is
// settled in place.

#include "core/state/provider_container.h"
#include "core/utils/result.h"
#include "features/cashier/billing/flows/flow_messenger.h"

#include <QCoroTask>
#include <QStringList>

namespace features::cashier {

QCoro::Task<> printBill(state::ProviderContainer *container, FlowMessenger messenger, double total);
QCoro::Task<> quickBill(state::ProviderContainer *container, FlowMessenger messenger, bool printReceipt);
// `confirmedRounds`: the kitchen rounds the cart held when the cashier confirmed the bill.
QCoro::Task<> finalizeBill(state::ProviderContainer *container, FlowMessenger messenger, bool printReceipt,
                           QStringList confirmedRounds = {});

// Billing may go on: no credit part above 0.005, a credit customer already set, or one given now
// in the dialog. A failure has been shown through `messenger` already.
QCoro::Task<utils::Result<>> ensureCreditCustomer(state::ProviderContainer *container, FlowMessenger messenger, double amount);
// The bill's "orderId": the display numbers of the cart's kitchen orders, sorted as text.
std::optional<QString> linkedOrderIds(state::ProviderContainer &container);
// The card scheme a bill of `method` records.
std::optional<QString> cardBrandForBill(state::ProviderContainer &container, const std::optional<QString> &method);
// What the counter says when the work after a saved bill failed: the bill stands (the cause is
// the log's).
QString afterSaveFailed(const QString &billNumber);
// The open-shift gate with its message through `messenger`.
bool requireOpenShift(state::ProviderContainer &container, const FlowMessenger &messenger);

}  // namespace features::cashier
