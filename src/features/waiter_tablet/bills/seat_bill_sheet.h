#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class RegionConfig;
namespace features::waiter_tablet {

class MessageLine;

class BillReceiptCard;

// "Close seat · <amount>": PAY AT COUNTER answers true, Cancel or a tap outside nothing.
class ClosePaymentDialog : public DialogRoute {
    Q_OBJECT
public:
    // `region`: the rules the amount is shown in.
    ClosePaymentDialog(double amount, const RegionConfig &region);
    static QCoro::Task<bool> show(QWidget *from, double amount, const RegionConfig *region);
};

// One seat's bill: the receipt card, CLOSE, PRINT BILL and PAY AT COUNTER. A print or close
// that outlives the sheet still lands; only its message is dropped.
class SeatBillSheet : public DialogRoute {
    Q_OBJECT
public:
    SeatBillSheet(state::ProviderContainer &container, std::vector<WaiterOrder> orders, int64_t table, int64_t seat);
    static SeatBillSheet *open(QWidget *from, state::ProviderContainer &container, std::vector<WaiterOrder> orders,
                               int64_t table, int64_t seat);
    const QString &message() const { return message_; }
    void print();
    void payAtCounter();

private:
    void setMessage(const QString &message);
    void refreshButtons();

    state::ProviderContainer &container_;
    std::vector<WaiterOrder> orders_;
    int64_t table_;
    int64_t seat_;
    bool printing_ = false;
    bool closing_ = false;
    QString message_;
    AppButton *close_;
    AppButton *print_;
    AppButton *pay_;
    MessageLine *messageLine_;
};

}  // namespace features::waiter_tablet
