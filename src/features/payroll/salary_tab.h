#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/payroll/payroll_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <vector>

namespace features::payroll {

class StaffGate;

// A salary card per active member: earned from every mark at today's rate, paid, and what is
// pending or paid ahead; pay, advance, edit the salary, and the payslip on a tap.
class SalaryTab : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit SalaryTab(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    struct Card {
        StaffMember member;
        double pending = 0;
        AppCard *card;
        QLabel *name;
        QLabel *role;
        QPushButton *salaryLine;
        QLabel *earned;
        QLabel *paid;
        QLabel *thirdLabel;
        QLabel *third;
        AppButton *pay;
    };
    void refresh() override;
    void showCards(const std::vector<StaffMember> &active);
    Card makeCard(const StaffMember &member);

    StaffGate *gate_;
    QVBoxLayout *cards_;
    std::vector<Card> shown_;
};

}  // namespace features::payroll
