#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/staff.h"

#include <QWidget>

namespace features::payroll {

// Sets a member's salary and its period in the staff roster; a failed save keeps the sheet open
// with the roster's message. Controls: "salaryEditor.amount", ".type.<type>", ".save".
class SalaryEditorSheet : public QWidget {
    Q_OBJECT
public:
    explicit SalaryEditorSheet(StaffMember member, state::ProviderContainer &container, QWidget *parent = nullptr);
    static void open(QWidget *from, state::ProviderContainer &container, StaffMember member);

private:
    void choose(const QString &type);
    void save();

    state::ProviderWatcher *watcher_;
    StaffMember member_;
    QString type_;
    AppTextField *amount_;
    std::vector<QPushButton *> chips_;
    AppButton *save_;
    bool saving_ = false;
};

}  // namespace features::payroll
