/*
 * Settles delivery desk orders, from the payment question to a stored bill and an order marked
 * delivered. `settleSelfHandled` updates the bill this device already has, or hands over to
 * `collectPickup`, which makes a new one. A process-wide set and a provider hold the orders in
 * progress, so one order is not settled twice here, and a cloud claim guards against other
 * devices. Each wait lets other work run, so the checks are repeated after it and bills are read
 * again before they are changed.
 */
#include "features/delivery/pickup_settle.h"

#include "core/billing/settle_restamp.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/printer/printer_providers.h"
#include "core/utils/async.h"
#include "core/utils/optional_text.h"
#include "core/utils/result.h"
#include "features/credit/parties_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/delivery/delivery_bill_syncs.h"
#include "features/delivery/delivery_log.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"

#include <QSet>

namespace features::delivery {

using utils::trimmed;

using Claim = FirebaseService::CloseBatchClaim;

namespace {

// Created on first use and shared by both settle paths. This set is what `settleRunning` tests;
// the provider's set carries the same ids to whoever watches it.
QSet<QString> &pickupSettling() {
    static QSet<QString> settling;
    return settling;
}

// Holds one order in both sets from its making (a test and a take with no await between) until
// it is destroyed, on every path.
class SettleGuard {
public:
    // The caller must test `settleRunning` first, as inserting an id already held changes nothing
    // and the first guard to go would free the order for both.
    SettleGuard(state::ProviderContainer *c, QString orderId) : c_(c), id_(std::move(orderId)) {
        pickupSettling().insert(id_);
        QSet<QString> next = c_->read(deliverySettleInFlightProvider);
        next.insert(id_);
        c_->notifier(deliverySettleInFlightProvider).setState(next);
    }
    ~SettleGuard() { release(); }
    SettleGuard(const SettleGuard &) = delete;
    SettleGuard &operator=(const SettleGuard &) = delete;
    // Safe to run twice: the flag makes the second call do nothing. The provider's set is read
    // afresh, so orders added by other settles since then are kept.
    void release() {
        if (released_) return;
        released_ = true;
        pickupSettling().remove(id_);
        QSet<QString> next = c_->read(deliverySettleInFlightProvider);
        next.remove(id_);
        c_->notifier(deliverySettleInFlightProvider).setState(next);
    }

private:
    state::ProviderContainer *c_;
    QString id_;
    bool released_ = false;
};

// The shift that takes the money of a bill settled here, or none.
QCoro::Task<std::optional<CashSession>> settlingShift(state::ProviderContainer *c, const Bill &bill) {
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    // With fewer than two billing counters there is no choice of drawer, so the bill keeps the
    // shift it has.
    if (!settings || settings->billingCounters < 2) co_return std::nullopt;
    const auto *current = c->read(dayclose::currentCashSessionProvider).valueOrNull();
    // Two kinds of absence: the provider may have no value yet, or its value may say that no shift
    // is open.
    if (!current || !*current) co_return std::nullopt;
    const std::optional<CashSession> shift = *current;
    const dayclose::CashSessionService shifts = c->read(dayclose::cashSessionServiceProvider);
    const QString billSession = trimmed(bill.sessionId);
    // A bill from another shift moves to the current one while its own shift is still open. A bill
    // without a session, or already in this shift, needs no such question.
    if (!billSession.isEmpty() && billSession != shift->sessionId) {
        auto asking = shifts.isShiftOpen(billSession);
        if (!co_await asking) co_return std::nullopt;  // a closed shift keeps its bill
    }
    co_return shift;
}

// Stays silent when the screen is gone or gave no message callback, so a settle can finish after
// its row has closed.
void say(const SettleUi &ui, const QString &text, int64_t ms = 4'000, bool error = false) {
    if (ui.mounted && ui.mounted() && ui.message) ui.message(text, ms, error);
}

}  // namespace

QString billedElsewhereText(const QString &billNumber) {
    return QStringLiteral("Another till billed this order as %1, and that bill has not reached this device yet.\n\n"
                          "Billing again creates a SECOND invoice for the same order.")
        .arg(billNumber);
}

bool settleRunning(const QString &orderId) {
    return pickupSettling().contains(orderId);
}

// For 500 split with 200 in cash, collected is 500, cash 200 and card 300. Credit collects 0, and
// for methods other than Split the cash and card parts keep their defaults.
PaymentParts paymentParts(const PaymentChoice &choice, double amount) {
    PaymentParts parts;
    parts.collected = choice.method == QLatin1String("Credit") ? 0 : amount;
    if (choice.method == QLatin1String("Split")) {
        parts.cash = choice.cash;
        parts.card = amount - choice.cash;
    }
    return parts;
}

double cashPartOf(const QString &typed, double amount) {
    bool ok = false;
    double cash = typed.trimmed().toDouble(&ok);
    if (!ok) cash = 0;
    // The inner maximum keeps the upper bound from falling below the lower one, which `std::clamp`
    // does not allow. For an amount of 500, "700" gives 500, "-5" gives 0, and text that is not a
    // number gives 0.
    return std::clamp(cash, 0.0, std::max(amount, 0.0));
}

// Marks the order delivered first and touches the bill after that, so a failed write leaves the
// stored bill as it was.
QCoro::Task<> settleSelfHandled(state::ProviderContainer &container, SettleUi ui, WaiterOrder order, double amount) {
    state::ProviderContainer *c = &container;
    auto asking = ui.askPayment();
    const std::optional<PaymentChoice> choice = co_await asking;
    // Tested after the answer because another settle of this order can start while the sheet is
    // open. Nothing is awaited between this test and the guard, so no other settle slips in
    // between.
    if (!choice || settleRunning(order.id)) co_return;
    auto guard = std::make_unique<SettleGuard>(c, order.id);
    const BillRepository bills;
    const BillRepository::BillPtr found = bills.getByKitchenOrderId(order.id);
    if (!found) {
        // The guard has to go first: `collectPickup` refuses an order that `settleRunning`
        // reports. The choice is passed along so the cashier is not asked twice.
        guard.reset();
        if (ui.mounted()) {
            auto billing = collectPickup(container, ui, order, amount, choice);
            co_await billing;
        }
        co_return;
    }
    auto finding = settlingShift(c, *found);
    // The shift is settled on before anything is written, as finding it may itself have to wait.
    const std::optional<CashSession> shift = co_await finding;
    const PaymentParts parts = paymentParts(*choice, amount);
    const DeliveryOrderCalls calls = c->read(deliveryOrderCallsProvider);
    auto marking = calls.markDelivered(order.id, choice->method, parts.collected, parts.card, parts.cash, std::nullopt,
                                       std::nullopt);
    if (!co_await marking) {
        say(ui, QStringLiteral("Could not save — check your connection and try again."), 4'000, true);
        co_return;
    }
    if (choice->method == QLatin1String("Credit")) {
        const BillRepository::BillPtr credit = bills.getByKitchenOrderId(order.id);
        // The customer's debt is the bill's total, not the `amount` passed in, and a bill of zero
        // adds none. The entry is started without waiting for it.
        if (credit && credit->total > 0) {
            const QString name = trimmed(order.customerName);
            async::fireAndForget(
                c->notifier(credit::partiesProvider)
                    .addCreditForCustomer(name.isEmpty() ? QStringLiteral("Customer") : name,
                                          QStringLiteral("Delivery #") + order.displayOrderNumber(),
                                          trimmed(order.customerPhone), credit->total, c->read(regionProvider)),
                QStringLiteral("deliveryDesk"));
        }
    }
    // Read again because the copy found earlier may be out of date after the waits. The changes go
    // to a local copy and reach the store through `save`.
    if (const BillRepository::BillPtr stored = bills.getByKitchenOrderId(order.id)) {
        Bill bill = *stored;
        const bool methodChanged = bill.paymentMethod != choice->method;
        if (methodChanged) {
            bill.paymentMethod = choice->method;
            if (choice->method == QLatin1String("Split")) {
                bill.splitCash = parts.cash;
                bill.splitCard = amount - parts.cash;
            }
            bill.isPickup = order.isPickup;
        }
        const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
        const bool severalCounters = settings && settings->billingCounters >= 2;
        // A bill is restamped when its session differs from the shift's or, with two or more
        // counters, when its counter differs. A bill in the right session but on counter A is thus
        // restamped when the shift sits on counter B. Without a shift nothing is.
        const bool restamp = shift && (trimmed(bill.sessionId) != shift->sessionId ||
                                       (severalCounters && bill.counterId.value_or(QString()) != shift->effectiveCounterId()));
        if (restamp && settings) restampSettleDrawer(bill, shift, *settings);
        if (methodChanged || restamp) {
            // The local save is finished before the cloud copy is started, and the sync is not
            // waited for.
            auto saving = bills.save(bill);
            co_await saving;
            async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
        }
    }
    billsChanged(*c);
    say(ui, QStringLiteral("Delivery #%1 closed — %2 %3.")
                .arg(order.displayOrderNumber(), choice->method, c->read(regionProvider)->money(amount)));
}

// Asks and checks first, then takes the guard, then the cloud claim, and makes the bill last.
// Leaving early at any step before billing therefore creates no invoice.
QCoro::Task<> collectPickup(state::ProviderContainer &container, SettleUi ui, WaiterOrder order, double amount,
                            std::optional<PaymentChoice> preset) {
    state::ProviderContainer *c = &container;
    std::optional<PaymentChoice> choice = preset;
    if (!choice) {
        auto asking = ui.askPayment();
        choice = co_await asking;
    }
    // `ui` belongs to a screen that may close during a wait, so `mounted` is asked again before
    // more questions are put.
    if (!choice || !ui.mounted()) co_return;
    bool billAgain = false;
    const QString otherTill = trimmed(order.billNumber);
    // The order carries a bill number from elsewhere, so the cashier must agree to a second
    // invoice.
    if (!otherTill.isEmpty()) {
        auto confirming = ui.confirmBillAgain(otherTill);
        if (!co_await confirming || !ui.mounted()) co_return;
        billAgain = true;
    }
    if (!ui.requireOpenShift()) co_return;
    const BillRepository bills;
    const QString busy = QStringLiteral("This order is already being billed.");
    // The questions above can take a while, so this looks for both a running settle and a bill
    // already stored here. The guard follows with no wait in between.
    if (settleRunning(order.id) || bills.getByKitchenOrderId(order.id)) {
        say(ui, busy, 4'000, true);
        co_return;
    }
    auto guard = std::make_unique<SettleGuard>(c, order.id);

    // Across devices: the claim is taken before a number is.
    bool holdsClaim = false;
    // After agreeing to bill again no claim is asked for, since the order is already known to be
    // billed; `holdsClaim` then stays false.
    if (!billAgain) {
        auto claiming = FirebaseService::claimDeliveryBill(order.id);
        const FirebaseService::BillClaim claim = co_await claiming;
        if (claim.outcome == Claim::granted) {
            // From here on the claim has to be either recorded with the bill number or released,
            // and the branches below do so just when this is set.
            holdsClaim = true;
        } else if (claim.outcome == Claim::unavailable) {
            // An unreachable cloud does not stop the till: it bills without a claim, and there is
            // none to record or release later.
            deliveryDeskLog(QStringLiteral("bill claim unreachable — billing %1 here").arg(order.id));
        } else if (claim.billNumber.isEmpty()) {
            say(ui, busy, 4'000, true);
            co_return;
        } else {
            // The order is let go while the question is open, so it does not show as being
            // settled. That lets another settle start, which is why the checks are made again
            // before a new guard is taken.
            guard.reset();
            auto confirming = ui.confirmBillAgain(claim.billNumber);
            if (!co_await confirming || !ui.mounted()) co_return;
            if (settleRunning(order.id) || bills.getByKitchenOrderId(order.id)) {
                say(ui, busy, 4'000, true);
                co_return;
            }
            guard = std::make_unique<SettleGuard>(c, order.id);
        }
    }

    const PaymentParts parts = paymentParts(*choice, amount);
    try {
        const DeliveryDeskServices services = c->read(deliveryDeskServicesProvider);
        // Thrown inside the try block, so a missing service takes the same way out as failed
        // billing: log, release the claim, tell the cashier.
        if (!services.billOrder) throw std::runtime_error("the billing service is not connected");
        DeliveryBillRequest request;
        request.methodOverride = choice->method;
        request.splitCash = choice->cash;
        if (choice->method == QLatin1String("Credit")) {
            const QString name = trimmed(order.customerName);
            // The name falls back to "Pickup" when blank; the trimmed phone goes with it.
            request.creditCustomer = std::make_pair(name.isEmpty() ? QStringLiteral("Pickup") : name,
                                                    trimmed(order.customerPhone));
        }
        auto billing = services.billOrder(order, request);
        // The bill exists from this point on, before the order is marked delivered, so a failed
        // marking has to undo it.
        const Bill bill = co_await billing;
        const DeliveryOrderCalls calls = c->read(deliveryOrderCallsProvider);
        auto marking = calls.markDelivered(order.id, choice->method, parts.collected, parts.card, parts.cash,
                                           std::nullopt, std::nullopt);
        if (co_await marking) {
            // Puts the bill number on the claim, which lets another till name this invoice when it
            // asks. Like the printing below, it is not waited for.
            if (holdsClaim) async::fireAndForget(FirebaseService::recordDeliveryBill(order.id, bill.billNumber),
                                                 QStringLiteral("deliveryDesk"));
            if (c->read(printerServiceProvider).hasAnyPrinter())
                async::fireAndForget(c->notifier(printerServiceProvider).printBill(bill, *c->read(settingsProvider)),
                                     QStringLiteral("deliveryDesk"));
            billsChanged(*c);
            say(ui, QStringLiteral("Pickup billed · %1 (%2)").arg(bill.billNumber, choice->method));
        } else {
            // The order was not marked delivered, so the new bill is voided, with the cascade to
            // the order switched off. The claim is released after the void has finished; released
            // earlier, another till could bill while this invoice still stood.
            VoidOptions options;
            options.cascadeToOrder = false;
            auto voiding = bills.voidBill(bill.id, QStringLiteral("System"), QStringLiteral("Pickup collect failed"),
                                          options);
            co_await voiding;
            if (holdsClaim) {
                auto releasing = FirebaseService::releaseDeliveryBill(order.id);
                co_await releasing;
            }
            say(ui, QStringLiteral("Could not finalize — try again."), 4'000, true);
        }
    } catch (const std::exception &e) {
        deliveryDeskLog(QStringLiteral("pickup billing failed for %1: %2").arg(order.id, utils::errorText(e)));
        // C++ does not allow `co_await` inside a catch block, so the release is started here
        // without waiting, unlike in the branch above.
        if (holdsClaim) async::fireAndForget(FirebaseService::releaseDeliveryBill(order.id), QStringLiteral("deliveryDesk"));
        say(ui, QStringLiteral("Billing failed — try again."), 4'000, true);
    }
}

}  // namespace features::delivery
