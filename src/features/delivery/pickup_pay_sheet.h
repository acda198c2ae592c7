#pragma once

// "Collect payment" for a pickup or an own delivery at the counter: Cash, Card, UPI where the
// region has it, Split (a cash part, the card takes the rest) or Credit (needs a phone).

#include "core/widgets/widgets_fwd.h"
#include "features/delivery/pickup_settle.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace features::delivery {

class PickupPaySheet : public QWidget {
    Q_OBJECT
public:
    PickupPaySheet(const WaiterOrder &order, double amount, bool upi, QString (*money)(double));

private:
    void setSplit(bool split);
    void answer(PaymentChoice choice);

    double amount_;
    QString (*money_)(double);
    QWidget *methods_;
    QWidget *split_;
    QLineEdit *cash_;
    QLabel *card_;
};

// The sheet over `from`, with UPI where the region offers it; none when dismissed.
QCoro::Task<std::optional<PaymentChoice>> showPickupPaySheet(QWidget *from, WaiterOrder order, double amount,
                                                             bool upiEnabled);

}  // namespace features::delivery
