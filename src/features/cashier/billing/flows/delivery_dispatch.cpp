/*
 * Sends a delivery cart to the kitchen and bills it in the same run. The kitchen order comes
 * first, either written now or recovered from an earlier try, and the bill is minted with that
 * order's id and number. A failure before the bill exists leaves the cart in place, and an attempt
 * that may have landed is remembered under the cart's key so that a retry does not send the food
 * twice. Once the bill is minted the direction turns: the cart is cleared even if a later step
 * throws, because the sale is already recorded.
 */
#include "features/cashier/billing/flows/delivery_dispatch.h"

#include "core/database/repositories/bill_repository.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/billing_guard.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/finalise_flow.h"
#include "features/cashier/billing/flows/flow_logs.h"
#include "features/cashier/billing/flows/kitchen_attempts.h"
#include "features/cashier/billing/flows/kitchen_send.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;

namespace {

const QString kSendFailed = QStringLiteral("Could not send — check your connection");

}  // namespace

QCoro::Task<> sendDeliveryCod(state::ProviderContainer *c, FlowMessenger m, CurrentOrder cart) {
    if (!requireOpenShift(*c, m)) co_return;
    const bool partner = cart.isAggregatorOrder();
    if (partner) {
        const QString channel = cart.channel.value_or(QString());
        const QString ref = cart.aggregatorRef.value_or(QString());
        // A partner's order is refused when its channel and reference already have a bill. This
        // runs before the guard is taken, so a refusal has nothing to give back.
        if (const auto billed = BillRepository().findByAggregatorRef(channel, ref, DateTime::now())) {
            m.show(QStringLiteral("%1 ref %2 already billed today as %3")
                       .arg(OrderChannel::label(channel), ref, billed->billNumber),
                   4'000, SnackBarMessage::Tone::error);
            co_return;
        }
    }
    // Held until the coroutine ends, whichever return is taken. A second tap in the meantime
    // leaves silently on the next line.
    GuardHold hold(*c, GuardHold::Kind::dispatch);
    if (!hold.held()) co_return;
    deliveryLog(QStringLiteral("send start"));

    // Partner orders carry no customer from the side state, so further down they get no delivery
    // block on the bill and no customer entry.
    const std::optional<DeliveryInfo> customer = partner ? std::nullopt : c->read(orderSideProvider).deliveryInfo;
    const QString attemptKey = attemptKeyOf(cart, std::nullopt);
    KitchenSendResult sent;
    try {
        // Asked before building a new order: the key ties this cart to an earlier attempt, and a
        // hit skips the kitchen write altogether.
        if (const auto landed = takeLandedAttempt(*c, attemptKey, cart)) {
            // The last dispatch ran out of time but its order reached the kitchen: bill that one.
            sent = KitchenSendResult{landed->id, landed->displayOrderNumber(), *landed};
        } else {
            KitchenSendOptions options;
            options.delivery = customer;
            const std::optional<WaiterOrder> order = buildCashierOrder(*c, cart, std::nullopt, options);
            if (order) {
                // An empty result means the time ran out, not that the write failed. The order may
                // still arrive, so it is remembered and the cashier is told to look before sending
                // again.
                auto writing = async::withTimeout(
                    writeCashierOrder(c->read(features::waiter::waiterOrderServiceProvider), *order), kKitchenSendMs);
                const std::optional<KitchenSendResult> result = co_await writing;
                if (!result) {
                    rememberAttempt(*c, attemptKey, *order);
                    deliveryLog(
                        QStringLiteral("send FAILED: kitchen order %1 not confirmed within 9 s").arg(order->id));
                    m.show(
                        QStringLiteral("Send is taking long — check Kitchen · live before sending again (it may "
                                       "have gone through)"));
                    co_return;
                }
                sent = *result;
            }
        }
    } catch (const std::exception &e) {
        // The exception goes no further: `sent` is still empty, so the check below shows the
        // message and stops.
        deliveryLog(QStringLiteral("send FAILED: %1").arg(QString::fromUtf8(e.what())));
    }
    // Also covers an order that could not be built and a write that answered without an id or an
    // order.
    if (!sent.id || !sent.order) {
        // Nothing reached the kitchen: no bill either.
        m.show(kSendFailed);
        co_return;
    }
    deliveryLog(QStringLiteral("kitchen order created (%1)").arg(*sent.id));
    // The number comes from the send result and is copied into the order, so the ticket printed
    // below carries the same number as the bill.
    const WaiterOrder order = sent.order->copyWith({.orderNumber = sent.number});

    const RestaurantSettings settings = *c->read(settingsProvider);
    const CounterPrinter printer = c->read(counterPrinterProvider);
    if (printer.canPrint()) printTicketUnderClaim(*c, m, order, settings);

    GenerateBillOptions options;
    if (customer) options.delivery = BillDelivery{customer->address, customer->name, customer->phone};
    options.orderId = sent.number;
    // The flat charge applies to the restaurant's own deliveries; a partner order is billed with
    // none.
    options.deliveryCharge = partner ? 0 : settings.deliveryFlatCharge;
    options.paymentMethodOverride = QStringLiteral("COD");
    options.kitchenOrderId = sent.id;
    options.deliveryOtp = order.deliveryOtp;
    std::optional<utils::Result<Bill>> minted;
    {
        // The inner block ends the cart lock as soon as minting has answered, before the cart is
        // reset below.
        MintingScope minting(*c);
        auto generating = c->read(billingServiceProvider)->generateBill(cart, options);
        minted = co_await generating;
    }
    if (!*minted) {
        // The kitchen has the order: the next try bills it instead of sending another.
        rememberAttempt(*c, attemptKey, order);
        deliveryLog(QStringLiteral("send FAILED: %1").arg(minted->failure().cause));
        m.show(kSendFailed);
        co_return;
    }
    const Bill bill = std::move(*minted).value();

    // Tells the handler below whether the cart was already cleared, so a throw after that point
    // does not clear it a second time.
    bool cartReset = false;
    try {
        // Not awaited: the cashier does not wait for the paid stamp, which is given up after 10 s.
        async::fireAndForget(async::withTimeout(c->read(features::waiter::waiterOrderServiceProvider)
                                                    .markParcelPaid(*sent.id, bill.billNumber, bill.total),
                                                kCodStampMs),
                             QStringLiteral("delivery"));
        // A customer without a phone number, or with blanks in its place, is not entered.
        if (customer && !customer->phone.trimmed().isEmpty())
            if (const auto upsert = c->read(counterEntriesProvider).upsertCustomer)
                upsert(customer->name, customer->phone, customer->address);
        const bool printing = printer.canPrint();
        if (printing)
            async::fireAndForget(
                printer.printBill(bill, settings, ReceiptExtras{features::loyalty::loyaltyLinesForContainer(*c, bill)}),
                QStringLiteral("delivery"));
        auto &current = c->notifier(currentOrderProvider);
        current.clearAfterBill();
        cartReset = true;
        if (current.restoreParcelDraftIfAny()) m.show(QStringLiteral("Parked parcel is back in the cart"));
        deliveryLog(QStringLiteral("bill %1 minted").arg(bill.billNumber));
        c->notifier(settingsProvider).reload();
        c->invalidate(features::dashboard::dashboardDataProvider);
        // The overlay is headed by the kitchen number, or by "Delivery" when that number is
        // missing or empty.
        m.overlay({sent.number && !sent.number->isEmpty() ? *sent.number : QStringLiteral("Delivery"),
                   QStringLiteral("Delivery order sent to kitchen · COD"), printing, true});
        deliveryLog(QStringLiteral("send done"));
    } catch (...) {
        // From here the bill exists, so the message names its number instead of saying that the
        // send failed, and the cart is emptied so it is not billed again.
        deliveryLog(QStringLiteral("send FAILED: %1").arg(utils::currentCause()));
        if (!cartReset) c->notifier(currentOrderProvider).clearAfterBill();
        m.show(afterSaveFailed(bill.billNumber));
    }
}

}  // namespace features::cashier
