#pragma once

// "Collect payment" at the door: Cash, Card, or Split (a cash part, the card takes the rest).

#include "core/widgets/widgets_fwd.h"
#include "features/delivery/pickup_settle.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace features::rider {

using delivery::PaymentChoice;

class CollectPaymentSheet : public QWidget {
    Q_OBJECT
public:
    explicit CollectPaymentSheet(double amount);

private:
    void setSplit(bool split);
    void answer(PaymentChoice choice);

    double amount_;
    QWidget *tiles_;
    QWidget *split_;
    QLineEdit *cash_;
    QLabel *card_;
};

// None when dismissed.
QCoro::Task<std::optional<PaymentChoice>> showCollectPaymentSheet(QWidget *from, double amount);

}  // namespace features::rider
