#pragma once

// "Confirm Bill": the total, the discount, the payment and the order type, with "Cancel",
// "Save only" and "Print & Save". Tapping outside bills nothing. Object names in
// panel/object_names.h.

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/billing/flows/flow_messenger.h"

#include <QCoroTask>

namespace features::cashier {

class BillConfirmDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit BillConfirmDialog(const BillConfirmLines &lines, QWidget *parent = nullptr);
};

// Opens the dialog over the window of `from` and answers the choice (cancel when dismissed).
QCoro::Task<BillConfirmChoice> showBillConfirmDialog(QWidget *from, BillConfirmLines lines);

}  // namespace features::cashier
