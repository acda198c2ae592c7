/*
 * Builds a FlowMessenger whose sink turns a counter flow's messages and questions into UI around
 * one widget. Snack bars go to the host found for that widget, while overlays and dialogs open
 * over the widget itself through callbacks taken from the container. The lambdas hold the widget
 * and the host as QPointers and test them before use, so a flow can outlive its screen: messages
 * are then dropped and questions come back as unanswered or cancelled.
 */
#include "features/cashier/panel/counter_messenger.h"

#include "core/state/provider_container.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/panel/bill_confirm_dialog.h"
#include "models/bill.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace features::cashier {

FlowMessenger counterMessenger(QWidget *from, state::ProviderContainer &container) {
    QPointer<QWidget> screen(from);
    // Read once and shared by the lambdas, so none of them keeps a reference to the container
    // after this function returns.
    const auto entries = std::make_shared<const CounterEntries>(container.read(counterEntriesProvider));
    // The window's host, taken now: the screen may be gone when a message comes.
    QPointer<SnackBarHost> host(SnackBarHost::of(from));
    FlowMessenger::Sink sink;
    sink.shown = [screen] { return screen && screen->isVisible(); };
    sink.show = [host](const SnackBarMessage &message) {
        if (host) host->show(message);
    };
    sink.hideCurrent = [host] {
        if (host) host->hideCurrent();
    };
    sink.overlay = [screen, entries](const SuccessNotice &o) {
        if (const auto &entry = entries->showSuccessOverlay)
            entry(screen, o.title, o.message, o.printed, o.paperWanted);
    };
    sink.upi = [screen, entries](const Bill &bill, const QString &upiId) {
        if (const auto &entry = entries->showUpiDialog) entry(screen, bill, upiId);
    };
    sink.askCreditCustomer = [screen, entries]() -> QCoro::Task<std::optional<CreditInfo>> {
        const auto &entry = entries->askCreditCustomer;
        // An unset entry or a destroyed screen gives the same nullopt as a dialog left without an
        // answer, so the flow cannot tell these cases apart.
        if (!entry || !screen) co_return std::nullopt;
        auto asking = entry(screen);
        // Past this point only the local answer is read; the captures are used before the wait.
        const auto answer = co_await asking;
        if (!answer) co_return std::nullopt;
        co_return CreditInfo{answer->first, answer->second};
    };
    sink.askDeliveryDetails =
        [screen, entries](std::optional<DeliveryInfo> current) -> QCoro::Task<std::optional<DeliveryInfo>> {
        const auto &entry = entries->askDeliveryDetails;
        if (!entry || !screen) co_return std::nullopt;
        // Missing details become a default DeliveryInfo. The fields go out as address, name, phone
        // and are read back by index in that order, so both lists must change together.
        const DeliveryInfo now = current.value_or(DeliveryInfo{});
        auto asking = entry(screen, {now.address, now.name, now.phone});
        const auto answer = co_await asking;
        if (!answer) co_return std::nullopt;
        co_return DeliveryInfo{(*answer)[0], (*answer)[1], (*answer)[2]};
    };
    sink.confirmBill = [screen](BillConfirmLines lines) -> QCoro::Task<BillConfirmChoice> {
        if (!screen) co_return BillConfirmChoice::cancel;
        auto asking = showBillConfirmDialog(screen, lines);
        co_return co_await asking;
    };
    return FlowMessenger(std::move(sink));
}

}  // namespace features::cashier
