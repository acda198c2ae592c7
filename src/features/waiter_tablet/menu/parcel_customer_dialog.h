#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>

#include <optional>

namespace features::waiter_tablet {

// "Parcel — Customer Name": the name the kitchen calls out. SAVE NAME or Enter answers the
// trimmed text, SKIP the empty text, a tap outside nothing.
class ParcelCustomerDialog : public DialogRoute {
    Q_OBJECT
public:
    ParcelCustomerDialog();
    static QCoro::Task<std::optional<QString>> show(QWidget *from);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *field_;
};

}  // namespace features::waiter_tablet
