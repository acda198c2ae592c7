#pragma once

// "Collect payment" at the door: Cash, Card, or Split (a cash part, the card takes the rest).

#include "core/widgets/widgets_fwd.h"
#include "features/delivery/payment_sheet.h"

#include <QCoroTask>

#include <optional>

namespace features::rider {

using delivery::PaymentChoice;

class CollectPaymentSheet : public delivery::PaymentSheet {
    Q_OBJECT
public:
    explicit CollectPaymentSheet(double amount);
};

// None when dismissed.
QCoro::Task<std::optional<PaymentChoice>> showCollectPaymentSheet(QWidget *from, double amount);

}  // namespace features::rider
