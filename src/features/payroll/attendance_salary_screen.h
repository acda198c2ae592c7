#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::payroll {

class AttendanceTab;
class SalaryTab;

// "Attendance & Salary" at "/attendance": the day's marks and the salary cards, as two tabs; it
// opens on "Attendance" and keeps no state of its own.
class AttendanceSalaryScreen : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceSalaryScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    void showTab(int index);

private:
    SegmentedSwitch *tabs_;
    QStackedWidget *pages_;
};

inline const QString kAttendancePath = QStringLiteral("/attendance");

// Attaches the page to its route (once, at start-up); the dashboard's tile appears with it.
void registerPayrollPages();

}  // namespace features::payroll
