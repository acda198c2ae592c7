#pragma once

// Where a flow's messages go: the snack bars, the success overlay and the UPI dialog of the
// screen that started it, only while that screen still shows. Taken when the flow starts, so a
// bill sheet closed meanwhile drops the messages and nothing else. The screens make one for a
// widget (counterMessenger, panel/counter_messenger.h).

#include "core/widgets/snack_bar_message.h"
#include "features/cashier/order/cashier_side_state.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

struct Bill;

namespace features::cashier {

// The success overlay: the title (bill or order number), its line, and its two flags.
struct SuccessNotice {
    QString title;
    QString message;
    bool printed = false;
    bool paperWanted = true;
};

// The choice of the "Confirm Bill" dialog.
enum class BillConfirmChoice { cancel, saveOnly, printAndSave };

// The lines of the "Confirm Bill" dialog.
struct BillConfirmLines {
    QString total;                    // "Total: <total>", in the accent colour
    std::optional<QString> discount;  // in amber
    QString payment;
    QString type;
    bool operator==(const BillConfirmLines &) const = default;
};

class FlowMessenger {
public:
    struct Sink {
        std::function<bool()> shown;
        std::function<void(const SnackBarMessage &)> show;
        std::function<void()> hideCurrent;
        std::function<void(const SuccessNotice &)> overlay;
        std::function<void(const Bill &bill, const QString &upiId)> upi;
        std::function<QCoro::Task<std::optional<CreditInfo>>()> askCreditCustomer;
        std::function<QCoro::Task<std::optional<DeliveryInfo>>(std::optional<DeliveryInfo> current)> askDeliveryDetails;
        std::function<QCoro::Task<BillConfirmChoice>(BillConfirmLines lines)> confirmBill;
    };

    FlowMessenger() = default;
    explicit FlowMessenger(Sink sink) : sink_(std::move(sink)) {}

    // The starting screen still shows.
    bool shown() const { return sink_.shown && sink_.shown(); }
    void show(const QString &text, int64_t durationMs = 4'000,
              SnackBarMessage::Tone tone = SnackBarMessage::Tone::normal) const;
    // Strong red for 8 s: something the cashier must act on.
    void alarm(const QString &text, int64_t durationMs = 8'000) const {
        show(text, durationMs, SnackBarMessage::Tone::error);
    }
    void hideCurrent() const;
    void overlay(const SuccessNotice &overlay) const;
    void upi(const Bill &bill, const QString &upiId) const;

    // The dialogs a flow asks through; none (or cancel) when the screen is gone or has none.
    QCoro::Task<std::optional<CreditInfo>> askCreditCustomer() const;
    QCoro::Task<std::optional<DeliveryInfo>> askDeliveryDetails(std::optional<DeliveryInfo> current) const;
    QCoro::Task<BillConfirmChoice> confirmBill(BillConfirmLines lines) const;

private:
    Sink sink_;
};

}  // namespace features::cashier
