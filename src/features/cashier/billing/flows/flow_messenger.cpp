#include "features/cashier/billing/flows/flow_messenger.h"

#include "core/state/provider_container.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/billing/flows/bill_confirm_dialog.h"
#include "models/bill.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace features::cashier {

FlowMessenger FlowMessenger::of(QWidget *from, state::ProviderContainer &container) {
    QPointer<QWidget> screen(from);
    const auto entries = std::make_shared<const CounterEntries>(container.read(counterEntriesProvider));
    // The window's host, taken now: the screen may be gone when a message comes.
    QPointer<SnackBarHost> host(SnackBarHost::of(from));
    Sink sink;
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
        if (!entry || !screen) co_return std::nullopt;
        auto asking = entry(screen);
        const auto answer = co_await asking;
        if (!answer) co_return std::nullopt;
        co_return CreditInfo{answer->first, answer->second};
    };
    sink.askDeliveryDetails =
        [screen, entries](std::optional<DeliveryInfo> current) -> QCoro::Task<std::optional<DeliveryInfo>> {
        const auto &entry = entries->askDeliveryDetails;
        if (!entry || !screen) co_return std::nullopt;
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

void FlowMessenger::show(const QString &text, int64_t durationMs, SnackBarMessage::Tone tone) const {
    if (!shown() || !sink_.show) return;
    SnackBarMessage message;
    message.text = text;
    message.durationMs = durationMs;
    message.tone = tone;
    sink_.show(message);
}

void FlowMessenger::hideCurrent() const {
    if (shown() && sink_.hideCurrent) sink_.hideCurrent();
}

void FlowMessenger::overlay(const SuccessNotice &overlay) const {
    if (shown() && sink_.overlay) sink_.overlay(overlay);
}

QCoro::Task<std::optional<CreditInfo>> FlowMessenger::askCreditCustomer() const {
    if (!shown() || !sink_.askCreditCustomer) co_return std::nullopt;
    auto asking = sink_.askCreditCustomer();
    co_return co_await asking;
}

QCoro::Task<std::optional<DeliveryInfo>> FlowMessenger::askDeliveryDetails(std::optional<DeliveryInfo> current) const {
    if (!shown() || !sink_.askDeliveryDetails) co_return std::nullopt;
    auto asking = sink_.askDeliveryDetails(std::move(current));
    co_return co_await asking;
}

QCoro::Task<BillConfirmChoice> FlowMessenger::confirmBill(BillConfirmLines lines) const {
    if (!shown() || !sink_.confirmBill) co_return BillConfirmChoice::cancel;
    auto asking = sink_.confirmBill(std::move(lines));
    co_return co_await asking;
}

void FlowMessenger::upi(const Bill &bill, const QString &upiId) const {
    if (shown() && sink_.upi) sink_.upi(bill, upiId);
}

}  // namespace features::cashier
