/*
 * Carries out what follows a stored bill: tie it to its kitchen order, send food that the kitchen
 * has not seen, print the receipt, and clear or release the waiting orders. startKitchenStamps
 * begins the cloud marks and hands back their tasks, and afterBillSaved takes them along and
 * awaits them last, so the receipt does not wait for them. The steps run one after another and
 * share the bill and the token. The bill stands whatever happens here: problems end in an alarm to
 * the cashier or a log line.
 */
#include "features/cashier/billing/flows/after_bill_saved.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/printer/kot_auto_print.h"
#include "core/utils/async.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/flow_logs.h"
#include "features/cashier/billing/flows/kitchen_send.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;
using features::waiter::order_bounds::kBillRetryPauseMs;
using features::waiter::order_bounds::kBillTryMs;

namespace {

// Blank text counts as none, but text that passes is returned untrimmed.
std::optional<QString> nonEmpty(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text;
}

// The bill names kitchen order `orderId`: stored again and pushed.
QCoro::Task<> tieBill(Bill &bill, QString orderId) {
    // A bill that already names this order is neither saved nor pushed a second time.
    if (bill.kitchenOrderId == orderId) co_return;
    bill.kitchenOrderId = orderId;
    auto saving = BillRepository().save(bill);
    co_await saving;
    async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
}

// Holds the context for the whole run, along with the token and customer that the steps pass on.
// The token starts as the one typed for the parcel, may be filled by the fired parcel or replaced
// by a fresh send, and is read by the receipt.
class AfterSave {
public:
    explicit AfterSave(AfterSaveContext c) : c_(std::move(c)) {
        token_ = c_.parcelInfo ? nonEmpty(c_.parcelInfo->token) : std::nullopt;
        customer_ = c_.parcelInfo ? c_.parcelInfo->customerName : std::nullopt;
    }

    // The order matters: the first two steps settle the token that the receipt prints. Both catch
    // standard exceptions themselves, so a failed mark or send still lets the receipt print. The
    // stamps come last because awaiting the cloud may take long.
    QCoro::Task<> run(KitchenStamps stamps) {
        auto fired = firedParcel();
        co_await fired;
        auto fresh = freshSend();
        co_await fresh;
        auto receipt = printReceipt();
        co_await receipt;
        auto kitchen = kitchenOrders(std::move(stamps));
        co_await kitchen;
    }

private:
    bool isParcel() const { return c_.cart.orderType == QLatin1String("Parcel"); }
    QString number() const { return c_.bill.billNumber; }
    WaiterOrderService orders() const { return c_.container->read(features::waiter::waiterOrderServiceProvider); }

    // A: the fired parcel and its later rounds carry the bill.
    QCoro::Task<> firedParcel() {
        if (!c_.fired) co_return;
        const KotFired fired = *c_.fired;
        // An order that is not a parcel has nothing to mark here, so it starts as paid and raises
        // no alarm.
        bool paid = !isParcel();
        try {
            // A token already given wins; the fired number only fills a gap.
            if (isParcel() && !token_) token_ = fired.number;
            auto tying = tieBill(c_.bill, fired.id);
            co_await tying;
            if (!isParcel()) co_return;
            auto marking = markParcelPaidWithRetries(orders(), fired.id, number(), c_.bill.total, std::nullopt);
            const utils::Result<> marked = co_await marking;
            paid = marked.ok();
            // Later rounds are marked with a total of 0, so the amount is carried once: a bill of
            // 50 with two later rounds is written as 50, 0 and 0. Each gets a single bounded try,
            // and the alarm below follows the first order alone.
            for (const QString &child : c_.firedChildren) {
                auto once = async::withTimeout(orders().markParcelPaid(child, number(), 0), kBillTryMs);
                co_await once;
            }
        } catch (const std::exception &e) {
            finalizeLog(QStringLiteral("fired parcel %1 not marked: %2").arg(fired.id, QString::fromUtf8(e.what())));
        }
        if (!paid)
            c_.messenger.alarm(QStringLiteral("Bill %1 saved but parcel #%2 is NOT marked paid — check internet; it "
                                              "still shows as unbilled in the kitchen lists")
                                   .arg(number(), fired.number));
    }

    // B: a parcel or delivery that never went to the kitchen goes now, marked paid.
    QCoro::Task<> freshSend() {
        // Any existing kitchen order rules this out: a held parcel, linked seat orders or a fired
        // ticket. Sending again would have the food cooked twice.
        const bool fresh = !c_.parcelOrderId && c_.linkedIds.isEmpty() && !c_.fired &&
                           (isParcel() || c_.cart.orderType == QLatin1String("Delivery"));
        if (!fresh) co_return;
        // Stays false when no order could be built, the write ran out of time or it brought back
        // no id; all of these lead to the alarm below.
        bool sent = false;
        try {
            KitchenSendOptions options;
            options.delivery = c_.delivery;
            const std::optional<WaiterOrder> order = buildCashierOrder(*c_.container, c_.cart, customer_, options);
            if (order) {
                auto writing = async::withTimeout(writeCashierOrder(orders(), *order), kKitchenSendMs);
                const std::optional<KitchenSendResult> r = co_await writing;
                if (r && r->id) {
                    // Set before the bill is tied, so an error in tying is logged without telling
                    // the cashier that the kitchen got nothing.
                    sent = true;
                    if (const auto n = nonEmpty(r->number)) token_ = n;
                    auto tying = tieBill(c_.bill, *r->id);
                    co_await tying;
                    // Started, not awaited: the receipt needs only the kitchen's number, and
                    // offline the mark stays queued until the cloud acknowledges it.
                    if (isParcel()) {
                        async::fireAndForget(
                            async::withTimeout(orders().markParcelPaid(*r->id, number(), c_.bill.total), kBillTryMs),
                            QStringLiteral("markParcelPaid"));
                    }
                    // Prints here only while automatic kitchen printing is off. The ticket is a
                    // copy that carries the number the write returned, so paper and receipt show
                    // the same one.
                    if (!c_.settings.autoPrintKot && c_.canPrint && r->order) {
                        WaiterOrder ticket = r->order->copyWith({.orderNumber = r->number});
                        const CounterPrinter printer = c_.container->read(counterPrinterProvider);
                        async::fireAndForget(
                            printer.printKot(ticket, c_.settings, ticketZoneName(*c_.container, ticket)),
                            QStringLiteral("KOT"));
                    }
                }
            }
        } catch (const std::exception &e) {
            finalizeLog(QStringLiteral("fresh kitchen send failed: %1").arg(QString::fromUtf8(e.what())));
        }
        if (!sent)
            c_.messenger.alarm(QStringLiteral("Bill %1 saved but NOT sent to kitchen — check internet, then tell the "
                                              "kitchen or send it again")
                                   .arg(number()));
    }

    // C: the receipt, with the kitchen's number as the parcel token.
    QCoro::Task<> printReceipt() {
        if (!c_.printReceipt || !c_.canPrint) co_return;
        const CounterPrinter printer = c_.container->read(counterPrinterProvider);
        ReceiptExtras extras{features::loyalty::loyaltyLinesForContainer(*c_.container, c_.bill), customer_, token_,
                             false};
        auto printing = printer.printBill(c_.bill, c_.settings, std::move(extras));
        const utils::Result<> printed = co_await printing;
        // A receipt that fails to print is logged and the run goes on to the kitchen orders.
        if (!printed) finalizeLog(QStringLiteral("receipt of %1 not printed").arg(number()));
    }

    // D: the seat's orders billed, or the held parcel released and its ticket printed.
    QCoro::Task<> kitchenOrders(KitchenStamps stamps) {
        if (!c_.parcelOrderId) {
            // No task means no seat orders were linked to the bill, so there is nothing to wait
            // for.
            if (!stamps.billed) co_return;
            // Holds the ids that could not be marked: if 2 of 5 fail, the alarm speaks of 2
            // tickets.
            const QStringList failed = co_await std::move(*stamps.billed);
            if (!failed.isEmpty())
                c_.messenger.alarm(QStringLiteral("%1 kitchen ticket(s) did not clear — the bill is saved. Clear them "
                                                  "from End of Day, or check your connection and reopen the table.")
                                       .arg(failed.size()));
            co_return;
        }
        const QString id = *c_.parcelOrderId;
        bool released = false;
        if (stamps.released) {
            const utils::Result<> release = co_await std::move(*stamps.released);
            released = release.ok();
        }
        // A release that failed and one that was never started end alike: the cashier is told and
        // no ticket prints, since the kitchen should not cook from paper for an order still held.
        if (!released) {
            c_.messenger.alarm(
                QStringLiteral("Bill saved but parcel NOT sent to kitchen — check internet, then tap it "
                               "in Pending parcels to release"));
            co_return;
        }
        // A ticket that is already claimed is left alone, which keeps the kitchen from getting the
        // same order on paper twice.
        if (!c_.container->read(counterPrinterProvider).canPrint() || kot_claims::kotAlreadyClaimed(id)) co_return;
        if (const auto order = activeOrderById(*c_.container, id))
            printTicketUnderClaim(*c_.container, c_.messenger, *order, c_.settings);
    }

    AfterSaveContext c_;
    std::optional<QString> token_;
    std::optional<QString> customer_;
};

}  // namespace

// Tries until one mark succeeds, pausing between tries but not before the first: 3 attempts mean
// at most 3 tries and 2 pauses. Otherwise it returns the last failure, which for attempts of 0
// still says "not tried". The arguments are taken by value, because the task goes on after the
// caller's own variables may be gone.
QCoro::Task<utils::Result<>> markParcelPaidWithRetries(WaiterOrderService orders, QString orderId, QString billNumber,
                                                       double total, std::optional<OrderStatus> releaseTo,
                                                       int attempts) {
    utils::Failure last{QStringLiteral("Could not mark the parcel paid."), QStringLiteral("not tried")};
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) co_await async::delay(kBillRetryPauseMs);
        try {
            auto marking = async::withTimeout(orders.markParcelPaid(orderId, billNumber, total, releaseTo), kBillTryMs);
            const auto marked = co_await marking;
            // Two layers: the outer one is empty when the time ran out, the inner one tells
            // whether the write itself succeeded.
            if (marked && *marked) co_return utils::Result<>();
            last.cause = marked ? marked->failure().cause : QStringLiteral("timed out");
        } catch (...) {
            // An exception becomes a cause like any other failure, so it uses up one try instead
            // of ending the loop.
            last.cause = utils::currentCause();
        }
        finalizeLog(QStringLiteral("mark paid %1 try %2 failed: %3").arg(orderId).arg(attempt + 1).arg(last.cause));
    }
    co_return last;
}

// A QCoro task starts running when it is created, so the marks are under way on return. A held
// parcel takes precedence over linked orders and is set to placed along with the payment; at most
// one of the two tasks is filled.
KitchenStamps startKitchenStamps(const AfterSaveContext &c) {
    KitchenStamps stamps;
    const WaiterOrderService orders = c.container->read(features::waiter::waiterOrderServiceProvider);
    if (c.parcelOrderId) {
        stamps.released =
            markParcelPaidWithRetries(orders, *c.parcelOrderId, c.bill.billNumber, c.bill.total, OrderStatus::placed);
    } else if (!c.linkedIds.isEmpty()) {
        stamps.billed = orders.markBilledAll(c.linkedIds, c.bill.billNumber, c.bill.total);
    }
    return stamps;
}

QCoro::Task<> afterBillSaved(AfterSaveContext context, KitchenStamps stamps) {
    // The coroutine frame holds the object until the last step is done, so the members that the
    // steps use across their waits stay alive.
    auto work = std::make_shared<AfterSave>(std::move(context));
    try {
        auto running = work->run(std::move(stamps));
        co_await running;
    } catch (const std::exception &e) {
        finalizeLog(QStringLiteral("after-save work failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace features::cashier
