/*
 * Leads a void through its questions one co_await at a time and then carries it out. Up to the
 * confirmation each wait is tied to the screen by widgets::bound, and nothing has been changed
 * yet, so stopping there needs no cleanup. The void itself is awaited without that tie, so the
 * refresh after it also runs when the screen has closed. The container is used until the end and
 * must therefore outlive the flow, not just the screen.
 */
#include "features/dashboard/bill_void_flow.h"

#include "core/state/provider_container.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_task.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/void_confirm/void_confirm_dialog.h"

#include <QPointer>
#include <QWidget>

namespace features::dashboard {

namespace {

void showSnack(QWidget *screen, const QString &text) {
    if (!screen || !screen->isVisible()) return;
    showSnackBar(screen, {.text = text, .icon = Icon::block});
}

}  // namespace

QCoro::Task<bool> isBillShiftClosed(QWidget *screen, state::ProviderContainer &container, QString shiftId) {
    const auto &session = container.read(features::dayclose::currentCashSessionProvider);
    const std::optional<CashSession> *open = session.valueOrNull();
    // Closed here covers three cases: no session value available, no open session, or one with
    // another id. A bill of shift "A" while "B" is open counts as closed.
    const bool closedHere = !open || !*open || (*open)->sessionId != shiftId;
    if (!closedHere) co_return false;
    // With a single counter no other device can hold the shift open, so the local answer is final
    // and no request is made.
    if (!container.read(features::dayclose::activeCounterProvider).enabled) co_return true;
    const DashboardServices services = container.read(dashboardServicesProvider);
    auto asking = services.isShiftOpen(shiftId);
    const bool openElsewhere = co_await widgets::bound(screen, std::move(asking));
    co_return !openElsewhere;
}

QCoro::Task<> voidBillFlow(QWidget *screen, state::ProviderContainer &container, Bill bill) {
    // A bill without a shift id, or with a blank one, has nothing to compare and goes straight to
    // the confirmation.
    const QString shiftId = bill.sessionId.value_or(QString()).trimmed();
    if (!shiftId.isEmpty()) {
        auto judging = isBillShiftClosed(screen, container, shiftId);
        const bool closed = co_await widgets::bound(screen, std::move(judging));
        if (closed) {
            ConfirmText text;
            text.title = QStringLiteral("That shift is already closed");
            text.message = closedShiftMessage(bill.billNumber, PriceText::format(bill.total));
            text.confirmLabel = QStringLiteral("Void anyway");
            text.destructive = true;
            auto asking = showConfirmDialog(screen, text);
            const bool goOn = co_await widgets::bound(screen, std::move(asking));
            if (!goOn) co_return;
        }
    }
    auto confirming = features::void_confirm::showVoidConfirm(screen, container, QStringLiteral("VOID BILL"),
                                                              QStringLiteral("Void Bill %1?").arg(bill.billNumber));
    const std::optional<features::void_confirm::VoidConfirmResult> confirmed =
        co_await widgets::bound(screen, std::move(confirming));
    if (!confirmed) co_return;

    // The screen may be deleted during the unbound wait below, so it is reached through a QPointer
    // from then on.
    const QPointer<QWidget> alive(screen);
    const BillRepository repository = container.read(dashboardBillRepoProvider);
    VoidOptions options;
    options.cancelOrder = container.read(kitchenOrderCancelProvider);
    auto voiding = repository.voidBill(bill.id, confirmed->confirmedBy, confirmed->reason, std::move(options));
    co_await std::move(voiding);
    // Made stale only after the void has finished, so that the next read does not fetch the bill
    // as it was before.
    container.invalidate(dashboardDataProvider);
    container.invalidate(voidedBillsProvider);
    const BillListInvalidations lists = container.read(billListInvalidationsProvider);
    // Either hook may be unset, and calling an empty std::function would throw.
    if (lists.reportBills) lists.reportBills(container);
    if (lists.counterReport) lists.counterReport(container);
    if (alive) showSnack(alive, voidedMessage(bill.billNumber));
}

}  // namespace features::dashboard
