#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/payroll/pay_flow.h"

#include <QWidget>

#include <memory>

namespace features::payroll {

// Pays a salary or gives an advance: the payment and its cash "Salary" expense. "Payment
// recorded" closes it once both are stored; otherwise the error stays in the sheet and "Pay &
// record" writes only what is missing. Controls: "paySheet.amount", ".note", ".save", ".error".
class PaySheet : public QWidget {
    Q_OBJECT
public:
    PaySheet(StaffMember member, double pending, QString type, state::ProviderContainer &container,
             QWidget *parent = nullptr);
    static void open(QWidget *from, state::ProviderContainer &container, StaffMember member, double pending,
                     QString type);

private:
    void save();

    state::ProviderWatcher *watcher_;
    StaffMember member_;
    QString type_;
    AppTextField *amount_;
    AppTextField *note_;
    QLabel *error_;
    AppButton *save_;
    std::shared_ptr<PayAttempt> attempt_;  // kept across a retry
    bool saving_ = false;
};

}  // namespace features::payroll
