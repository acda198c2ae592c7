/*
 * Takes a cart from the bill button to a saved bill. Both buttons run the same checks, which may
 * ask for a credit customer or a delivery address, or hand the cart to the delivery dispatch; what
 * passes goes to `finalizeBill`. There the order of steps matters: the guard, then the claim on
 * the seat's rounds, then minting, then the cart reset, and last the slower work, which runs on
 * without being awaited. Before minting succeeds a failure keeps the cart and gives the claim
 * back; afterwards the cart is cleared whatever happens. Side state such as the parcel, the fired
 * order and the customer is read before that reset.
 */
#include "features/cashier/billing/flows/finalise_flow.h"

#include "core/region/current/current_region.h"
#include "core/utils/async.h"
#include "core/utils/money.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/after_bill_saved.h"
#include "features/cashier/billing/flows/bill_confirm_lines.h"
#include "features/cashier/billing/flows/billing_guard.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/delivery_dispatch.h"
#include "features/cashier/billing/flows/flow_logs.h"
#include "features/cashier/billing/flows/kitchen_send.h"
#include "features/cashier/billing/flows/seat_bill_claim.h"
#include "features/cashier/billing/flows/settle_flow.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/shift_gate_model.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"

#include <QSet>

#include <algorithm>

namespace features::cashier {

namespace {

// The verdict of the checks: `stop` ends the flow, `delivery` sends the cart through the dispatch
// instead, and `finalise` lets the caller go on to the bill.
enum class Next { stop, finalise, delivery };

const QString kCreditRequired = QStringLiteral("Customer required for the credit balance");
const QString kSeatOrderGone = QStringLiteral("The seat's order changed on another device — nothing was billed.");

// The checks both bill buttons run, in order.
QCoro::Task<Next> billChecks(state::ProviderContainer *c, FlowMessenger m, bool quick) {
    const CurrentOrder cart = c->read(currentOrderProvider);
    if (quick && cart.isEmpty()) co_return Next::stop;
    // A cart that settles a pending bill skips the seat check and the delivery branch, because
    // `finalizeBill` sends it to the settle flow.
    const bool settling = c->read(orderSideProvider).settlingPendingBill.has_value();
    if (!settling && cart.orderType == QLatin1String("Dining") && (!cart.tableNumber || !cart.seatNumber)) {
        m.show(QStringLiteral("Please select a table and seat for dining"));
        co_return Next::stop;
    }
    if (!cart.aggregatorReady()) {
        m.show(QStringLiteral("Enter the %1 order ref").arg(OrderChannel::label(cart.channel.value_or(QString()))));
        co_return Next::stop;
    }
    // Amounts up to 0.005 count as no credit, which absorbs rounding in doubles: 0.004 passes
    // without a question, 12.50 asks for a customer.
    if (cart.paymentMethod == QLatin1String("Split") && cart.splitCredit > 0.005) {
        auto ensuring = ensureCreditCustomer(c, m, cart.splitCredit);
        if (!co_await ensuring || !m.shown()) co_return Next::stop;
    }
    if (!settling && cart.orderType == QLatin1String("Delivery")) {
        const auto info = c->read(orderSideProvider).deliveryInfo;
        // Details already entered are offered again as the starting value when just the address is
        // missing. Partner orders are not asked.
        if (!cart.isAggregatorOrder() && (!info || info->address.isEmpty())) {
            auto asking = m.askDeliveryDetails(info);
            const std::optional<DeliveryInfo> answer = co_await asking;
            if (!answer || answer->address.isEmpty()) {
                m.show(QStringLiteral("Delivery address required"));
                co_return Next::stop;
            }
            setOrderSide(c->notifier(orderSideProvider), &OrderSide::deliveryInfo, answer);
        }
        // The question may have been open for a while, so the screen is checked again before
        // anything is sent.
        co_return m.shown() ? Next::delivery : Next::stop;
    }
    co_return Next::finalise;
}

// The checks, and the delivery dispatch when they hand over to it: true when finalising goes on.
QCoro::Task<bool> passChecks(state::ProviderContainer *c, FlowMessenger m, bool quick) {
    auto checking = billChecks(c, m, quick);
    const Next next = co_await checking;
    if (next == Next::delivery) {
        // The cart is read afresh here, since the dialogs awaited in the checks leave time for it
        // to change. After the dispatch the result is false, so the caller does not bill the sale
        // a second time.
        auto dispatching = sendDeliveryCod(c, m, c->read(currentOrderProvider));
        co_await dispatching;
    }
    co_return next == Next::finalise;
}

// The credit the bill will carry, before it is minted.
double creditPartOf(const CurrentOrder &cart) {
    // With a subtotal of 100 and a discount of 10, a Credit cart carries 90. A Split cart carries
    // just its credit part, and other methods carry nothing.
    if (cart.paymentMethod == QLatin1String("Credit")) {
        const double subtotal = cart.subtotal();
        return subtotal - cart.discountAmountFor(subtotal);
    }
    if (cart.paymentMethod == QLatin1String("Split")) return cart.splitCredit;
    return 0;
}

// Later rounds point to the fired order through `parentOrderId`; one that already has a bill
// number is left out, so it is not marked for this bill as well.
QStringList firedChildrenOf(state::ProviderContainer &c, const QString &firedId) {
    QStringList ids;
    for (const WaiterOrder &order : activeOrdersNow(c))
        if (order.parentOrderId == firedId && order.billNumber.value_or(QString()).isEmpty()) ids << order.id;
    return ids;
}

// The customer is entered without an address, and the credit entry runs unawaited under the
// "credit" label, so the counter does not wait for it.
void startCreditEntry(state::ProviderContainer &c, const CreditInfo &customer, const QString &note, double amount) {
    if (const auto &upsert = c.read(counterEntriesProvider).upsertCustomer) upsert(customer.name, customer.phone, QString());
    const AddCreditForCustomer add = c.read(addCreditForCustomerProvider);
    async::fireAndForget(add(customer.name, customer.phone, note, amount), QStringLiteral("credit"));
}

void confirmBill(const FlowMessenger &m, const Bill &bill, bool printReceipt, bool canPrint,
                 const RestaurantSettings &settings) {
    const QString upiId = settings.upiId.trimmed();
    // The UPI view replaces the overlay when the region has UPI, an id is set and there is money
    // to collect. A bill of 0 or a Pending one falls through to the plain confirmation.
    if (region::of(settings).upiEnabled && !upiId.isEmpty() && bill.total > 0 &&
        bill.paymentMethod != QLatin1String("Pending")) {
        m.upi(bill, upiId);
        return;
    }
    if (printReceipt && canPrint) {
        m.overlay({bill.billNumber, QStringLiteral("Bill saved · printing…"), true, true});
    } else {
        // The last argument passes on that a receipt was wanted, which tells "save only" apart
        // from a receipt this device cannot print.
        m.overlay({bill.billNumber, QStringLiteral("Bill saved"), false, printReceipt});
    }
}

}  // namespace

QString afterSaveFailed(const QString &billNumber) {
    return QStringLiteral("Bill %1 saved — Error: the steps after saving did not finish").arg(billNumber);
}

// Returns true just when a shift allows billing; on a refusal the cashier has already been told
// why, so callers simply return.
bool requireOpenShift(state::ProviderContainer &container, const FlowMessenger &messenger) {
    const dayclose::ShiftRefusal refusal =
        dayclose::shiftRefusalOf(container.read(dayclose::currentCashSessionProvider));
    if (refusal == dayclose::ShiftRefusal::none) return true;
    messenger.show(dayclose::refusalText(refusal, *container.read(regionProvider)));
    return false;
}

std::optional<QString> cardBrandForBill(state::ProviderContainer &container, const std::optional<QString> &method) {
    // An empty method differs from both texts and leaves here too, which is why `*method` below
    // needs no check of its own.
    if (method != QLatin1String("Card") && method != QLatin1String("Split")) return std::nullopt;
    if (const auto &entry = container.read(counterEntriesProvider).cardBrandForBill) return entry(*method);
    return container.read(orderSideProvider).cardBrand;
}

// Collects the ids of the linked, held and fired orders and the fired order's later rounds, then
// looks up their display numbers among the active orders. Ids that are no longer active are
// skipped, and no number at all gives no value. Orders 9 and 14 become "14, 9".
std::optional<QString> linkedOrderIds(state::ProviderContainer &c) {
    QStringList ids = c.read(orderSideProvider).linkedWaiterOrders;
    if (const auto parcel = c.read(orderSideProvider).parcelOrderId) ids << *parcel;
    const auto fired = c.read(orderSideProvider).kotFired;
    if (fired) ids << fired->id;
    const std::vector<WaiterOrder> active = activeOrdersNow(c);
    if (fired)
        for (const WaiterOrder &order : active)
            if (order.parentOrderId == fired->id) ids << order.id;
    // The same order can arrive by two ways, for instance as a linked order and as a round of the
    // fired one.
    ids.removeDuplicates();
    if (ids.isEmpty()) return std::nullopt;
    QStringList numbers;
    for (const QString &id : ids) {
        const auto found = std::find_if(active.begin(), active.end(), [&](const WaiterOrder &o) { return o.id == id; });
        if (found == active.end()) continue;
        const QString number = found->displayOrderNumber().trimmed();
        if (!number.isEmpty() && !numbers.contains(number)) numbers << number;
    }
    if (numbers.isEmpty()) return std::nullopt;
    std::sort(numbers.begin(), numbers.end());  // as text: "14" before "9"
    return numbers.join(QStringLiteral(", "));
}

QCoro::Task<utils::Result<>> ensureCreditCustomer(state::ProviderContainer *c, FlowMessenger m, double amount) {
    // Success without a question when there is no real credit or a customer is already chosen.
    // Written as a negation, the test also lets a NaN amount out here.
    if (!(amount > 0.005) || c->read(orderSideProvider).creditInfo) co_return utils::Result<>();
    auto asking = m.askCreditCustomer();
    const std::optional<CreditInfo> customer = co_await asking;
    if (!customer) {
        m.show(kCreditRequired);
        co_return utils::Failure{kCreditRequired, QStringLiteral("no credit customer given")};
    }
    // The answer is stored before the screen is checked: if the counter closed meanwhile the flow
    // still stops, but the customer is kept in the side state.
    setOrderSide(c->notifier(orderSideProvider), &OrderSide::creditInfo, customer);
    if (!m.shown()) co_return utils::Failure{kCreditRequired, QStringLiteral("the counter screen closed")};
    co_return utils::Result<>();
}

QCoro::Task<> printBill(state::ProviderContainer *c, FlowMessenger m, double total) {
    // The checks come before the cart is read, because they can change the side state and take as
    // long as the cashier needs.
    auto checking = passChecks(c, m, false);
    if (!co_await checking) co_return;
    const CurrentOrder cart = c->read(currentOrderProvider);
    // Unlike the quick button, which falls back to Cash, this path insists on a chosen method.
    if (!cart.paymentMethod) {
        m.show(QStringLiteral("Please select a payment method"));
        co_return;
    }
    // The rounds the cashier confirms: billed on another counter while the dialog is up, they leave
    // this cart as it follows the kitchen, and the claim must still name them.
    const QStringList confirmedRounds = c->read(orderSideProvider).linkedWaiterOrders;
    auto asking = m.confirmBill(billConfirmLines(cart, total, *c->read(regionProvider)));
    const BillConfirmChoice choice = co_await asking;
    if (choice == BillConfirmChoice::cancel) co_return;
    auto finalising = finalizeBill(c, m, choice == BillConfirmChoice::printAndSave, confirmedRounds);
    co_await finalising;
}

QCoro::Task<> quickBill(state::ProviderContainer *c, FlowMessenger m, bool printReceipt) {
    auto checking = passChecks(c, m, true);
    if (!co_await checking) co_return;
    // Set after the checks have passed, so a refused quick bill leaves the payment method as it
    // was.
    if (!c->read(currentOrderProvider).paymentMethod)
        c->notifier(currentOrderProvider).setPaymentMethod(QStringLiteral("Cash"));
    auto finalising = finalizeBill(c, m, printReceipt);
    co_await finalising;
}

QCoro::Task<> finalizeBill(state::ProviderContainer *c, FlowMessenger m, bool printReceipt,
                           QStringList confirmedRounds) {
    if (!requireOpenShift(*c, m)) co_return;
    // A second tap finds the guard taken and returns without a message. The hold is given back at
    // each return below, or early once the slow work has been started.
    GuardHold hold(*c, GuardHold::Kind::finalise);
    if (!hold.held()) co_return;
    // A copy, on purpose: minting and the work after the save use this cart even after the live
    // one has been cleared.
    const CurrentOrder cart = c->read(currentOrderProvider);

    // Settling a pending bill ends here, before any claim on the seat or any new bill number.
    if (const auto settling = c->read(orderSideProvider).settlingPendingBill) {
        auto settle = settlePendingFromCart(c, m, *settling, cart, printReceipt);
        co_await settle;
        co_return;
    }

    std::optional<Zone> zone;
    // A missing table or a number below 1 has no zone, and neither has a table absent from the
    // map; `zone` then stays empty.
    if (cart.tableNumber && *cart.tableNumber >= 1) {
        const auto &zones = c->read(features::waiter::tableNumberToZoneProvider);
        if (const auto found = zones.constFind(*cart.tableNumber); found != zones.constEnd()) zone = *found;
    }
    const bool credit = cart.paymentMethod == QLatin1String("Credit") || cart.splitCredit > 0.005;
    const std::optional<CreditInfo> customer = credit ? c->read(orderSideProvider).creditInfo : std::nullopt;
    // The earlier checks ask for a customer on Split alone, so a Credit cart without one is
    // stopped here. A Credit cart discounted to 0 carries no credit and passes.
    if (creditPartOf(cart) > 0.005 && !customer) {
        m.show(kCreditRequired);
        co_return;
    }
    std::optional<BillDelivery> delivery;
    if (cart.orderType == QLatin1String("Delivery")) {
        if (const auto info = c->read(orderSideProvider).deliveryInfo)
            delivery = BillDelivery{info->address, info->name, info->phone};
    } else if (customer) {
        // A credit sale that is not a delivery still names its customer on the bill, with an empty
        // address.
        delivery = BillDelivery{QString(), customer->name, customer->phone};
    }
    const auto parcelOrderId = c->read(orderSideProvider).parcelOrderId;
    const auto fired = c->read(orderSideProvider).kotFired;
    // Another counter may be billing this seat's rounds at this moment: one of them bills them.
    QStringList rounds = c->read(orderSideProvider).linkedWaiterOrders;
    // Joins the confirmed rounds to the current ones without repeats: confirmed a and b with
    // linked b and c gives b, c, a.
    for (const QString &id : confirmedRounds)
        if (!rounds.contains(id)) rounds << id;
    // A held or fired parcel has no seat to compete for, so it claims an empty list.
    auto claiming = claimSeatBill(parcelOrderId || fired ? QStringList() : rounds);
    const SeatBillClaim seatClaim = co_await claiming;
    // Another counter has these rounds: the seat is cleared here and nothing is minted.
    if (seatClaim.refused) {
        c->notifier(currentOrderProvider).clearActiveSeat();
        m.show(kSeatBilledElsewhere);
        co_return;
    }
    // Checked after the claim, because the cart can empty while the claim is awaited too. The
    // claim has to be given back, or the rounds would stay reserved for a bill that never came.
    if (cart.isEmpty()) {
        // Its rounds left the cart while the bill was confirmed: an empty bill would burn a number.
        async::fireAndForget(releaseSeatBill(seatClaim), QStringLiteral("releaseSeatBill"));
        m.show(kSeatOrderGone);
        co_return;
    }

    GenerateBillOptions options;
    options.chargeZone = zone;
    options.delivery = delivery;
    if (const auto buyer = c->read(orderSideProvider).b2bInfo)
        options.buyer = BillBuyer{buyer->address, buyer->name, buyer->trn};
    options.orderId = linkedOrderIds(*c);
    options.cardBrand = cardBrandForBill(*c, cart.paymentMethod);
    // The bill names the held or fired parcel's order from its first save, so a till restarted
    // before the work after the save never offers that parcel for billing again.
    if (parcelOrderId)
        options.kitchenOrderId = parcelOrderId;
    else if (fired)
        options.kitchenOrderId = fired->id;

    std::optional<utils::Result<Bill>> minted;
    {
        // The cart is locked for the minting alone; the block ends before the reset further down.
        MintingScope minting(*c);
        auto minting_ = c->read(billingServiceProvider)->generateBill(cart, options);
        minted = co_await minting_;
    }
    if (!*minted) {
        // Nothing was saved, or the number only: the cart stays for another try.
        finalizeLog(QStringLiteral("FAILED: %1").arg(minted->failure().cause));
        async::fireAndForget(releaseSeatBill(seatClaim), QStringLiteral("releaseSeatBill"));
        m.show(QStringLiteral("Error: %1").arg(minted->message()));
        co_return;
    }
    const Bill bill = std::move(*minted).value();

    // Ties the claim to the number of the saved bill. Its outcome is not awaited, so a slow answer
    // does not hold up the counter.
    async::fireAndForget(recordSeatBill(seatClaim, bill.billNumber), QStringLiteral("recordSeatBill"));
    bool cartReset = false;
    try {
        const RestaurantSettings settings = *c->read(settingsProvider);
        // Filled from the side state and the copied cart before `clearAfterBill` runs, because the
        // work it feeds goes on after the reset.
        AfterSaveContext after;
        after.container = c;
        after.messenger = m;
        after.bill = bill;
        after.cart = cart;
        after.printReceipt = printReceipt;
        after.canPrint = c->read(counterPrinterProvider).canPrint();
        after.settings = settings;
        after.parcelInfo = c->read(orderSideProvider).parcelInfo;
        after.parcelOrderId = parcelOrderId;
        after.linkedIds = c->read(orderSideProvider).linkedWaiterOrders;
        after.fired = fired;
        if (fired) after.firedChildren = firedChildrenOf(*c, fired->id);
        if (cart.orderType == QLatin1String("Delivery"))
            after.delivery = c->read(orderSideProvider).deliveryInfo;
        else if (customer)
            after.delivery = DeliveryInfo{QString(), customer->name, customer->phone};
        // Needs the finished context, with the bill, the parcel, the linked ids and the fired
        // rounds in place.
        KitchenStamps stamps = startKitchenStamps(after);

        // The amount comes from the saved bill, not from the cart's estimate used in the check
        // above, so the customer's balance matches what was billed.
        if (customer && bill.creditPortion() > 0.005) {
            const QString note = bill.paymentMethod == QLatin1String("Split")
                                     ? QStringLiteral("Bill #%1 (balance after part payment)").arg(bill.billNumber)
                                     : QStringLiteral("Bill #%1").arg(bill.billNumber);
            startCreditEntry(*c, *customer, note, bill.creditPortion());
        }

        auto &order = c->notifier(currentOrderProvider);
        order.clearAfterBill();
        cartReset = true;
        // A parcel billed straight from the cart was itself the draft, so the draft is dropped. In
        // the other cases a parcel parked earlier is put back into the now empty cart.
        if (cart.orderType == QLatin1String("Parcel") && !parcelOrderId) {
            order.clearParcelDraft();
        } else if (order.restoreParcelDraftIfAny()) {
            m.show(QStringLiteral("Parked parcel is back in the cart"));
        }
        // Makes readers fetch again what this bill changed: the settings, the dashboard, the
        // pending bills and the fired parcels still to be billed.
        c->notifier(settingsProvider).reload();
        c->invalidate(features::dashboard::dashboardDataProvider);
        c->invalidate(pendingBillsProvider);
        c->invalidate(firedUnbilledParcelsProvider);

        // Must stay ahead of the next statement, which moves `after` away; `after.canPrint` is
        // read here.
        confirmBill(m, bill, printReceipt, after.canPrint, settings);
        async::fireAndForget(afterBillSaved(std::move(after), std::move(stamps)), QStringLiteral("finalize"));
        // Given back early so the next sale can start while the stamps and the receipt are still
        // under way. The destructor then finds nothing left to release.
        hold.release();
    } catch (...) {
        // The bill is saved: the cart must not invite a second bill for the same sale.
        finalizeLog(QStringLiteral("FAILED: %1").arg(utils::currentCause()));
        // Skipped when the reset had already happened, since a parked parcel may be back in the
        // cart by then and would be wiped.
        if (!cartReset) c->notifier(currentOrderProvider).clearAfterBill();
        m.show(afterSaveFailed(bill.billNumber));
    }
}

}  // namespace features::cashier
