#pragma once

// "Collect payment" for a pickup or an own delivery at the counter: Cash, Card, UPI where the
// region has it, Split (a cash part, the card takes the rest) or Credit (needs a phone).

#include "core/widgets/widgets_fwd.h"
#include "features/delivery/payment_sheet.h"
#include "models/waiter_order.h"

#include <QCoroTask>

#include <optional>

namespace features::delivery {

class PickupPaySheet : public PaymentSheet {
    Q_OBJECT
public:
    PickupPaySheet(const WaiterOrder &order, double amount, bool upi);
};

// The sheet over `from`, with UPI where the region offers it; none when dismissed.
QCoro::Task<std::optional<PaymentChoice>> showPickupPaySheet(QWidget *from, WaiterOrder order, double amount,
                                                             bool upiEnabled);

}  // namespace features::delivery
