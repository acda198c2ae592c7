/*
 * Sends what the cart owes the kitchen as one time-limited write, then prints the ticket and
 * reports the outcome. sendKot checks the cart and takes the billing guard, and KotSend then works
 * on its own copy of the cart, in a Dining or a parcel branch. Both branches first ask whether an
 * earlier send that timed out has landed after all, so that its lines are not sent again. Dining
 * keeps the cart and records what was sent in the order side state, while a parcel ends with the
 * cart cleared for the next one.
 */
#include "features/cashier/billing/flows/send_kot_flow.h"

#include "core/utils/async.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/flows/billing_guard.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/kitchen_attempts.h"
#include "features/cashier/billing/flows/kitchen_order_document.h"
#include "features/cashier/billing/flows/kitchen_send.h"
#include "features/cashier/order/cashier_log.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;

namespace {

const QString kSendFailed = QStringLiteral("Could not send to kitchen — check your connection");
const QString kSendSlow =
    QStringLiteral("Send is taking long — check Kitchen · live before sending again (it may have gone through)");

// Counts pieces rather than lines: a line with quantity 2 and parcelQty 3 adds 6.
int64_t unitsOf(const std::vector<BillItem> &lines) {
    int64_t n = 0;
    for (const BillItem &line : lines) n += line.quantity * line.parcelQty;
    return n;
}

// Adds quantities key by key on a copy: 2 already sent plus 1 landed gives 3, and a key found only
// in the second map is taken over as it is.
KitchenSent plus(KitchenSent sent, const KitchenSent &more) {
    for (auto it = more.constBegin(); it != more.constEnd(); ++it) sent[it.key()] += it.value();
    return sent;
}

// Turns an order's items into the same keyed form as the side state's sent quantities. Items
// sharing a key are summed, so two entries of 1 and 2 become 3.
KitchenSent linesOf(const WaiterOrder &order) {
    KitchenSent lines;
    for (const WaiterOrderItem &item : order.items) lines[waiterLineKeyOf(item)] += item.quantity;
    return lines;
}

// A blank number counts as none, so a follow-up order does not inherit an empty one.
std::optional<QString> trimmedNumber(const std::optional<QString> &number) {
    if (!number || number->trimmed().isEmpty()) return std::nullopt;
    return number->trimmed();
}

// One send of a kitchen order bounded at 9 s; a time-out leaves the attempt for the next send.
struct Sent {
    bool timedOut = false;
    KitchenSendResult result;
};

QCoro::Task<Sent> sendBounded(state::ProviderContainer *c, CurrentOrder cart, std::optional<QString> customerName,
                              KitchenSendOptions options, QString attemptKey) {
    const std::optional<WaiterOrder> order = buildCashierOrder(*c, cart, customerName, options);
    // With nothing to write, the result has no id and timedOut stays false, so callers report a
    // failed send rather than a slow one.
    if (!order) co_return Sent{};
    auto writing = async::withTimeout(writeCashierOrder(c->read(features::waiter::waiterOrderServiceProvider), *order),
                                      kKitchenSendMs);
    const std::optional<KitchenSendResult> result = co_await writing;
    if (!result) {
        // The write may still reach the kitchen after the limit. The very document that was
        // written is remembered under the key, so the next send with that key can recognise it
        // instead of writing its lines twice.
        rememberAttempt(*c, attemptKey, *order);
        co_return Sent{true, {}};
    }
    co_return Sent{false, *result};
}

void reloadSettings(state::ProviderContainer &c) {
    c.notifier(settingsProvider).reload();
}

class KotSend {
public:
    // The cart is held by value, so edits to the live cart during the write do not change what
    // this send works on.
    KotSend(state::ProviderContainer *c, FlowMessenger m, CurrentOrder cart)
        : c_(c), m_(std::move(m)), cart_(std::move(cart)) {}

    QCoro::Task<> run() {
        // Settings and printer state are read once before any wait, so the ticket decision and the
        // overlay text agree even if the printer comes or goes during the write.
        settings_ = *c_->read(settingsProvider);
        canPrintAtStart_ = c_->read(counterPrinterProvider).canPrint();
        if (cart_.orderType == QLatin1String("Dining")) {
            auto dining = runDining();
            co_await dining;
        } else {
            auto parcel = runParcel();
            co_await parcel;
        }
    }

private:
    QCoro::Task<> runDining() {
        const QString key = attemptKeyOf(cart_, std::nullopt);
        KitchenSent sent = c_->read(orderSideProvider).kitchenSent;
        QStringList linked = c_->read(orderSideProvider).linkedWaiterOrders;
        // Must come before the unsent lines are worked out, otherwise a send that landed late
        // would go to the kitchen a second time.
        const auto landed = takeLandedAttempt(*c_, key, cart_);
        if (landed) {
            // The last send ran out of time but reached the kitchen: it counts as sent.
            if (!linked.contains(landed->id)) linked.append(landed->id);
            sent = plus(sent, linesOf(*landed));
            // Stored right away, before the new write, so the landed round stays counted even if
            // the write below fails or times out.
            setOrderSide(c_->notifier(orderSideProvider), &OrderSide::linkedWaiterOrders, linked);
            setOrderSide(c_->notifier(orderSideProvider), &OrderSide::kitchenSent, sent);
            cashierLog(QStringLiteral("SEND KOT: adopted %1 after its time-out").arg(landed->id));
        }
        const std::vector<BillItem> unsent = unsentItems(cart_, sent);
        if (unsent.empty()) {
            // Without a landed attempt there is nothing to do, and the Dining branch ends without
            // a message.
            if (!landed) co_return;
            // Nothing more to send: the landed attempt was this send.
            const KitchenSendResult adopted{landed->id, landed->displayOrderNumber(), *landed};
            printTicket(adopted);
            int64_t units = 0;
            for (const WaiterOrderItem &item : landed->items) units += item.quantity;
            m_.show(QStringLiteral("%1 item(s) sent to kitchen · #%2").arg(units).arg(*adopted.number));
            co_return;
        }

        KitchenSendOptions options;
        options.itemsOverride = unsent;
        // A root order with a usable number makes this a later round that carries the root's id
        // and number. With no root, or one whose number is blank, the three options keep their
        // defaults and the order goes out on its own.
        const auto root =
            c_->read(features::waiter::waiterOrderServiceProvider).runningRootFor(linked, activeOrdersNow(*c_));
        if (const auto number = root ? trimmedNumber(root->orderNumber) : std::nullopt) {
            options.parentOrderId = root->id;
            options.inheritNumber = number;
            options.runningOrder = true;
        }
        auto sending = sendBounded(c_, cart_, std::nullopt, options, key);
        const Sent outcome = co_await sending;
        // Nothing is marked as sent after a time-out, since the outcome is unknown. The remembered
        // attempt settles it on the next send.
        if (outcome.timedOut) {
            m_.show(kSendSlow);
            co_return;
        }
        const KitchenSendResult &r = outcome.result;
        if (!r.id || !r.number) {
            m_.show(kSendFailed);
            co_return;
        }
        // Only what went out counts as sent; the seat may have changed meanwhile.
        if (c_->read(currentOrderProvider).seatKey() == key) {
            // The side state is read again instead of reusing the values from before the write, so
            // changes made during the wait are kept and this round is added on top.
            QStringList nowLinked = c_->read(orderSideProvider).linkedWaiterOrders;
            nowLinked.append(*r.id);
            setOrderSide(c_->notifier(orderSideProvider), &OrderSide::linkedWaiterOrders, nowLinked);
            setOrderSide(c_->notifier(orderSideProvider), &OrderSide::kitchenSent,
                         plus(c_->read(orderSideProvider).kitchenSent, sentMapOf(unsent)));
        }
        printTicket(r);
        reloadSettings(*c_);
        m_.show(QStringLiteral("%1 item(s) sent to kitchen · #%2").arg(unitsOf(unsent)).arg(*r.number));
    }

    QCoro::Task<> runParcel() {
        const auto info = c_->read(orderSideProvider).parcelInfo;
        const std::optional<QString> customer = info ? info->customerName : std::nullopt;
        const auto fired = c_->read(orderSideProvider).kotFired;
        // A first send passes no order id and an addition passes the fired order's id, so the key
        // is built from different input in the two cases.
        const QString key = attemptKeyOf(cart_, fired ? std::optional<QString>(fired->id) : std::nullopt);
        const auto landed = takeLandedAttempt(*c_, key, cart_);

        if (!fired) {
            KitchenSendResult r;
            if (landed) {
                // The landed attempt stands in for this send: nothing new is written, and its
                // ticket, pre-bill and overlay follow as after a fresh write.
                r = KitchenSendResult{landed->id, landed->displayOrderNumber(), *landed};
            } else {
                // Default options carry no item override, so the whole cart is sent.
                auto sending = sendBounded(c_, cart_, customer, {}, key);
                const Sent outcome = co_await sending;
                if (outcome.timedOut) {
                    m_.show(kSendSlow);
                    co_return;
                }
                r = outcome.result;
            }
            if (!r.id || !r.number) {
                m_.show(kSendFailed);
                co_return;
            }
            finishParcel(r, *r.number, customer);
            m_.overlay({*r.number,
                        canPrintAtStart_ ? QStringLiteral("KOT printing… · added to PENDING BILLS")
                                         : QStringLiteral("Sent to kitchen · added to PENDING BILLS"),
                        canPrintAtStart_, true});
            co_return;
        }

        KitchenSent sent = c_->read(orderSideProvider).kitchenSent;
        if (landed) sent = plus(sent, linesOf(*landed));
        const std::vector<BillItem> unsent = unsentItems(cart_, sent);
        KitchenSendResult r;
        int64_t units = 0;
        // Everything in the cart is covered and part of it came from the landed attempt, so that
        // attempt is reported as this send, with units counted from its own items.
        if (unsent.empty() && landed) {
            r = KitchenSendResult{landed->id, landed->displayOrderNumber(), *landed};
            for (const WaiterOrderItem &item : landed->items) units += item.quantity;
        } else {
            if (unsent.empty()) {
                m_.show(QStringLiteral("No new items to send"));
                co_return;
            }
            KitchenSendOptions options;
            options.itemsOverride = unsent;
            // The parent link and the running flag are set in every case. The number is inherited
            // only while the fired order is in the live list and has one that is not blank.
            options.parentOrderId = fired->id;
            if (const auto order = activeOrderById(*c_, fired->id))
                options.inheritNumber = trimmedNumber(order->orderNumber);
            options.runningOrder = true;
            auto sending = sendBounded(c_, cart_, customer, options, key);
            const Sent outcome = co_await sending;
            if (outcome.timedOut) {
                m_.show(kSendSlow);
                co_return;
            }
            r = outcome.result;
            units = unitsOf(unsent);
        }
        if (!r.id || !r.number) {
            m_.show(kSendFailed);
            co_return;
        }
        // The pre-bill and the overlay carry the number of the first fire, not the added order's,
        // so the parcel keeps one token. The kitchen ticket uses the number in the result.
        finishParcel(r, fired->number, customer);
        m_.overlay({QStringLiteral("#") + fired->number,
                    QStringLiteral("%1 added item(s) sent · in PENDING BILLS").arg(units), canPrintAtStart_, true});
    }

    // The ticket, the pre-bill, and the cart back to a fresh parcel.
    void finishParcel(const KitchenSendResult &r, const QString &token, const std::optional<QString> &customer) {
        printTicket(r);
        const CounterPrinter printer = c_->read(counterPrinterProvider);
        if (settings_.parcelPreBill && printer.canPrint()) {
            // Built from this send's own copy of the cart, so clearing the live cart below takes
            // nothing away from the pre-bill.
            const Bill proforma = c_->read(billingServiceProvider)->buildProformaBill(cart_);
            async::fireAndForget(printer.printBill(proforma, settings_, ReceiptExtras{{}, customer, token, true}),
                                 QStringLiteral("pre-bill"));
        }
        auto &cart = c_->notifier(currentOrderProvider);
        cart.clearActiveSeat();
        cart.clearParcelDraft();
        reloadSettings(*c_);
    }

    void printTicket(const KitchenSendResult &r) {
        if (!canPrintAtStart_ || !r.order || !r.id) return;
        // The document was built before the write returned a number, so the number is put on a
        // copy here for the ticket to show.
        WaiterOrder order = r.order->copyWith({.orderNumber = r.number});
        printTicketUnderClaim(*c_, m_, std::move(order), settings_);
    }

    state::ProviderContainer *c_;
    FlowMessenger m_;
    CurrentOrder cart_;
    RestaurantSettings settings_;
    bool canPrintAtStart_ = false;
};

}  // namespace

QCoro::Task<> sendKot(state::ProviderContainer *container, FlowMessenger messenger) {
    const CurrentOrder cart = container->read(currentOrderProvider);
    if (cart.isEmpty()) co_return;
    // Checked before the guard is taken, so a missing table or seat does not hold up other billing
    // work.
    if (cart.orderType == QLatin1String("Dining") && (!cart.tableNumber || !cart.seatNumber)) {
        messenger.show(QStringLiteral("Please select a table and seat for dining"));
        co_return;
    }
    // The hold is a local of this coroutine and so lasts across the wait below, until the send has
    // finished. A send that does not get it ends without a message.
    GuardHold hold(*container, GuardHold::Kind::sendKot);
    if (!hold.held()) co_return;
    try {
        // run() is a member coroutine that keeps using the object after each wait, so the object
        // must live until run() is done. This frame owns it for that time.
        auto send = std::make_shared<KotSend>(container, messenger, cart);
        auto running = send->run();
        co_await running;
    } catch (const std::exception &e) {
        cashierLog(QStringLiteral("SEND KOT failed: %1").arg(QString::fromUtf8(e.what())));
        messenger.show(kSendFailed);
    }
}

}  // namespace features::cashier
