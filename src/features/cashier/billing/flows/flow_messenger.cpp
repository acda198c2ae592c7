/*
 * Passes a flow's messages and questions on to the sink's callbacks, provided the starting screen
 * still shows. That is asked anew at each call, and an unset callback is treated like a closed
 * screen. Messages are then dropped, while questions answer with nothing or cancel, so the flow
 * awaiting them still resumes.
 */
#include "features/cashier/billing/flows/flow_messenger.h"

#include "models/bill.h"

namespace features::cashier {

void FlowMessenger::show(const QString &text, int64_t durationMs, SnackBarMessage::Tone tone) const {
    // Calling an empty std::function would throw, hence the second test.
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
    // The screen is not checked again after the dialog answers, so the answer counts even if the
    // screen closed meanwhile.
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
