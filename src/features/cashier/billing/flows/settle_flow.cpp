/*
 * Settles a stored pending bill with the payment chosen in the cart. The new figures are worked
 * out in memory and the refusals that need no cloud are made first, so those early returns have
 * nothing to undo. Then the settlement is claimed in the cloud, and one and the same bill value is
 * completed, saved, synced and, when wanted, printed. An exception after the claim leads to the
 * tail of the function, which releases it.
 */
#include "features/cashier/billing/flows/settle_flow.h"

#include "core/billing/bill_totals.h"
#include "core/billing/settle_restamp.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/billing_service.h"
#include "features/cashier/billing/billing_steps.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/finalise_flow.h"
#include "features/cashier/billing/flows/flow_logs.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/order/bill_line.h"
#include "features/waiter/tables/tables_providers.h"
#include "models/settings_rules.h"

namespace features::cashier {

namespace {

const QString kStale = QStringLiteral("Already settled or voided on another screen.");

// The pending bill re-stamped from the cart; nothing stored.
Bill restamped(state::ProviderContainer &c, const Bill &pending, const CurrentOrder &cart,
               const RestaurantSettings &settings) {
    // Starts from the stored bill, so whatever is not overwritten below, such as its id, number
    // and delivery charge, carries over. The cart must have a payment method, which the caller
    // checks first.
    Bill bill = pending;
    const QString method = *cart.paymentMethod;
    const std::vector<BillItem> lines = cart.allFlattenedItems();
    const double subtotal = detail::sumOf(lines);
    const double discount = cart.discountAmountFor(subtotal);

    // The stored charge stays when the bill has no table or the table has no known zone. Otherwise
    // it is worked out again on the discounted amount: with a subtotal of 1000 and a discount of
    // 100, the base is 900.
    double zoneCharge = pending.zoneCharge;
    std::optional<Zone> zone;
    if (pending.tableNumber && *pending.tableNumber >= 1) {
        const auto &zones = c.read(features::waiter::tableNumberToZoneProvider);
        if (const auto found = zones.constFind(*pending.tableNumber); found != zones.constEnd()) {
            zone = *found;
            zoneCharge = zoneChargeOf(zone, subtotal - discount);
        }
    }
    // The discount and zone charge feed the totals and must be final by now. The delivery charge
    // and channel come from the pending bill, not the cart.
    const BillTotals totals =
        billing::billTotalsFor(settings, {subtotal, discount, zoneCharge, pending.deliveryCharge, pending.channel});
    bill.items = lines;
    bill.subtotal = subtotal;
    waiter::applyTotals(bill, totals);
    bill.zoneCharge = zoneCharge;
    bill.cardBrand = cardBrandForBill(c, method);
    bill.tipAmount = cart.tipAmount;
    bill.discountType = cart.discountType;
    bill.discountValue = cart.discountValue;
    bill.discountReason = cart.discountReason;
    bill.discountAmount = discount;
    bill.paymentMethod = method;
    // An empty or missing phone in the cart leaves the one already on the bill.
    if (cart.loyaltyPhone && !cart.loyaltyPhone->isEmpty()) bill.loyaltyPhone = cart.loyaltyPhone;
    // The stored zone name is replaced only when a zone was found and actually charges something.
    if (zone && zoneCharge > 0) bill.zoneName = zone->name;
    // The parts are divided from the bill's new total, so this must follow the step that applies
    // the totals.
    const SplitParts split = BillingService::splitParts(cart, method, bill.total);
    bill.splitCash = split.cash;
    bill.splitCard = split.card;
    bill.splitCredit = split.credit;
    return bill;
}

// Drops the seat from the cart and has the pending list read again, so the screen stops offering a
// bill that can no longer be settled here.
void refuseStale(state::ProviderContainer &c, const FlowMessenger &m) {
    m.show(kStale);
    c.notifier(currentOrderProvider).clearActiveSeat();
    c.invalidate(pendingBillsProvider);
}

}  // namespace

// The bill id and cart are taken by value and stay valid across the waits, whatever happens to the
// live cart. The container is held by pointer and must outlive the call.
QCoro::Task<> settlePendingFromCart(state::ProviderContainer *c, FlowMessenger m, QString billId, CurrentOrder cart,
                                    bool wantedPaper) {
    if (!cart.paymentMethod || *cart.paymentMethod == QLatin1String("Pending")) {
        m.show(QStringLiteral("Pick how the customer is paying, then bill."));
        co_return;
    }
    const QString method = *cart.paymentMethod;
    // Read fresh from the store, because the bill may have been settled or cancelled since it was
    // loaded into the cart.
    const BillRepository::BillPtr stored = BillRepository().getById(billId);
    if (!stored || stored->isCancelled || stored->paymentMethod != QLatin1String("Pending")) {
        refuseStale(*c, m);
        co_return;
    }
    const RestaurantSettings settings = *c->read(settingsProvider);
    Bill bill;
    try {
        bill = restamped(*c, *stored, cart, settings);
    } catch (const std::exception &e) {
        settleLog(QStringLiteral("FAILED before claim: %1").arg(utils::errorText(e)));
        m.show(QStringLiteral("Could not finish settling — the bill is still pending. Please try again."), 5'000);
        co_return;
    }
    // Refused before anything is claimed or stored: a credit part needs its customer.
    const std::optional<CreditInfo> customer = c->read(orderSideProvider).creditInfo;
    // The margin of 0.005 ignores rounding leftovers: a credit part of 0.004 counts as none, while
    // 0.01 needs a customer. The same limit is used after the claim, so both places agree on what
    // is credit.
    if (bill.creditPortion() > 0.005 && !customer) {
        m.show(QStringLiteral("Customer required for the credit balance"));
        co_return;
    }

    m.show(QStringLiteral("Settling…"));
    auto claiming = FirebaseService::claimPendingSettle(billId, method);
    const bool claimed = co_await claiming;
    m.hideCurrent();
    // A claim that is not granted is treated like a bill found already settled: nothing has been
    // saved, and there is no claim to release.
    if (!claimed) {
        refuseStale(*c, m);
        co_return;
    }

    // A coroutine may not wait inside a catch handler, so the error text is carried out of it and
    // the release is awaited after the block.
    QString failureText;
    try {
        // The customer's phone and the drawer details are set before the save, so the stored,
        // synced and printed bill all carry them.
        if (customer && bill.creditPortion() > 0.005) bill.customerPhone = customer->phone;
        const auto *shift = c->read(dayclose::currentCashSessionProvider).valueOrNull();
        restampSettleDrawer(bill, shift ? *shift : std::nullopt, settings);
        auto saving = BillRepository().save(bill);
        co_await saving;
        // Not awaited: the settlement goes on once the local save is done, without waiting for the
        // push.
        async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
        // The credit is booked once the settlement is stored, never for a bill still pending.
        if (customer && bill.creditPortion() > 0.005) {
            const bool split = method == QLatin1String("Split");
            const QString note = split ? QStringLiteral("Bill #%1 (balance after part payment)").arg(bill.billNumber)
                                       : QStringLiteral("Bill #%1 (pay later)").arg(bill.billNumber);
            // The upsert is an optional callback, so it is called only when one is set. The credit
            // entry below does not depend on it.
            if (const auto upsert = c->read(counterEntriesProvider).upsertCustomer)
                upsert(customer->name, customer->phone, QString());
            const AddCreditForCustomer add = c->read(addCreditForCustomerProvider);
            async::fireAndForget(add(customer->name, customer->phone, note, bill.creditPortion()),
                                 QStringLiteral("credit"));
        }
        const CounterPrinter printer = c->read(counterPrinterProvider);
        const bool ready = printer.canPrint();
        auto &order = c->notifier(currentOrderProvider);
        // The settled bill's lines go first and the parked parcel comes back second. In the other
        // order the clearing would hit the restored parcel.
        order.clearAfterBill();
        if (order.restoreParcelDraftIfAny()) m.show(QStringLiteral("Parked parcel is back in the cart"));
        // Pending bills, the dashboard and the reports are all affected by the settlement, so each
        // is made to load again.
        c->invalidate(pendingBillsProvider);
        c->invalidate(features::dashboard::dashboardDataProvider);
        c->invalidate(features::reports::reportBillsProvider);
        const bool printing = wantedPaper && ready;
        if (printing)
            async::fireAndForget(printer.printBill(bill, settings, ReceiptExtras{}), QStringLiteral("settle"));
        m.overlay({bill.billNumber, printing ? QStringLiteral("Settled · printing…") : QStringLiteral("Settled"),
                   printing, wantedPaper});
        co_return;
    } catch (const std::exception &e) {
        failureText = utils::errorText(e);
    }
    // Reached only through an exception, since the successful path returns inside the try block.
    settleLog(QStringLiteral("FAILED after claim: %1").arg(failureText));
    // Releases with the same bill id and method that were claimed, so the bill can be settled
    // again.
    auto releasing = FirebaseService::releasePendingSettle(billId, method);
    co_await releasing;
    c->invalidate(pendingBillsProvider);
    m.show(QStringLiteral("Could not finish settling — the bill is still pending. Please try again."), 5'000);
}

}  // namespace features::cashier
