/*
 * Takes payment for a stored bill whose method is still "Pending", without going through the cart.
 * settlePendingBill marks the id as running, re-reads the bill, claims it remotely, and lets
 * writeSettle fill in the payment, save and push. A failure after the claim releases it again.
 * Screen refresh and loyalty lines come after the save and cannot change the outcome. The set of
 * running ids is shared with isSettling, so each way out has to remove the id.
 */
#include "features/cashier/billing/pending_settle.h"

#include "core/billing/settle_restamp.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/utils/log_category.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"

#include <QSet>

#include <algorithm>

namespace features::cashier {

namespace {

const utils::LogCategory settleLog("zerbano.cashier.settle", QStringLiteral("settle-sheet"));

// The ids of the bills being settled in this process. It lives in memory only, so it guards
// against a second run here, while the remote claim guards against other tills.
QSet<QString> &settling() {
    static QSet<QString> ids;
    return ids;
}

void refreshAfterSettle(state::ProviderContainer *c) {
    c->invalidate(pendingBillsProvider);
    c->invalidate(features::dashboard::dashboardDataProvider);
    c->invalidate(features::reports::reportBillsProvider);
}

// Steps after the claim: the method and its parts, the credit entry, the drawer, save and push.
QCoro::Task<Bill> writeSettle(state::ProviderContainer *c, Bill bill, QString method, SettleChoice choice) {
    bill.paymentMethod = method;
    if (method == QLatin1String("Split")) {
        bill.splitCash = cashPartOf(choice.typedCash ? choice.typedCash() : QString(), bill.total);
        // The card part is the remainder, so the two parts add up to the total: with a total of
        // 500 and "200" typed, cash is 200 and card 300. Without a typedCash function the whole
        // total goes to card.
        bill.splitCard = bill.total - bill.splitCash;
    }
    if (method == QLatin1String("Credit")) {
        bill.customerPhone = choice.creditPhone;
        const AddCreditForCustomer addCredit = c->read(addCreditForCustomerProvider);
        async::fireAndForget(addCredit(choice.creditName, choice.creditPhone,
                                       QStringLiteral("Bill #%1 (pay later)").arg(bill.billNumber), bill.total),
                             QStringLiteral("settle-sheet"));
    }
    const state::AsyncValue<std::optional<CashSession>> &shift =
        c->read(features::dayclose::currentCashSessionProvider);
    const std::shared_ptr<RestaurantSettings> settings = c->read(settingsProvider);
    // A shift still loading and a shift that is not open both arrive here as no session, and
    // missing settings as the defaults.
    restampSettleDrawer(bill, shift.valueOrNull() ? *shift.valueOrNull() : std::nullopt,
                        settings ? *settings : RestaurantSettings());
    auto saving = BillRepository().save(bill);
    co_await saving;
    // Pushed only after the local save has finished, and not awaited, so a slow network does not
    // hold up the settle.
    async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
    co_return bill;
}

}  // namespace

double cashPartOf(const QString &typed, double total) {
    bool ok = false;
    const double cash = typed.trimmed().toDouble(&ok);
    if (!ok) return 0;
    // With a total of 320, "500" gives 320 and "-5" gives 0. The inner max keeps the upper bound
    // from falling below 0, which std::clamp requires.
    return std::clamp(cash, 0.0, std::max(0.0, total));
}

bool isSettling(const QString &billId) {
    return settling().contains(billId);
}

QCoro::Task<SettleDone> settlePendingBill(state::ProviderContainer *c, QString billId, SettleChoice choice) {
    SettleDone done;
    // No await stands between this check and the insert below, so a second tap cannot slip in
    // between them.
    if (settling().contains(billId)) {
        done.outcome = SettleOutcome::alreadyRunning;
        co_return done;
    }
    settling().insert(billId);
    bool claimed = false;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<Bill> stored = BillRepository().getById(billId);
        // The row that was tapped may be out of date: a bill that is gone, cancelled or already
        // paid ends here, before anything is claimed.
        if (!stored || stored->isCancelled || stored->paymentMethod != QLatin1String("Pending")) {
            done.outcome = SettleOutcome::settledHere;
        } else {
            auto claiming = FirebaseService::claimPendingSettle(billId, choice.method());
            if (!co_await claiming) {
                done.outcome = SettleOutcome::settledElsewhere;
                // Another till holds the claim, so the pending list is re-read to catch up.
                c->invalidate(pendingBillsProvider);
            } else {
                claimed = true;
                // The method is asked for again after the claim's await, so a choice changed in
                // the meantime is the one written.
                done.method = choice.method();
                auto writing = writeSettle(c, *stored, done.method, choice);
                done.bill = co_await writing;
                done.outcome = SettleOutcome::settled;
            }
        }
    } catch (...) {
        // A co_await is not allowed inside a catch handler, so the exception is kept and the
        // release is awaited below.
        failure = std::current_exception();
    }
    if (failure) {
        settleLog(QStringLiteral("FAILED after claim: %1").arg(utils::errorText(failure)));
        // Without a claim there is nothing to release. The outcome is still the default, failed,
        // because it is set to settled only as the last step of the try block.
        if (claimed) {
            auto releasing = FirebaseService::releasePendingSettle(billId, done.method);
            co_await releasing;
            c->invalidate(pendingBillsProvider);
        }
        settling().remove(billId);
        co_return done;
    }
    if (done.outcome == SettleOutcome::settled) {
        // The bill is saved: what follows is logged, never reported as a failed settle.
        try {
            refreshAfterSettle(c);
        } catch (const std::exception &e) {
            settleLog(QStringLiteral("refresh after settling %1 failed: %2").arg(done.bill->billNumber, e.what()));
        }
        try {
            // On an exception loyaltyLines stays empty while the outcome remains settled.
            done.loyaltyLines = features::loyalty::loyaltyLinesForContainer(*c, *done.bill);
        } catch (const std::exception &e) {
            settleLog(QStringLiteral("loyalty lines of %1 failed: %2").arg(done.bill->billNumber, e.what()));
        }
    }
    settling().remove(billId);
    co_return done;
}

}  // namespace features::cashier
