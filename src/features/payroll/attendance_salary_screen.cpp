/*
 * Stacks a page bar, a two-way switch and two pages, with one index shared by the switch and the
 * stack. A tap on the switch reaches the stack through currentChanged, while showTab sets both
 * from code and picks the first page at the end of construction. The container received from the
 * route is passed on to both tabs.
 */
#include "features/payroll/attendance_salary_screen.h"

#include "core/router/screen_builders.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/scroll_page.h"
#include "features/payroll/attendance_tab.h"
#include "features/payroll/object_names.h"
#include "features/payroll/salary_tab.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::payroll {

AttendanceSalaryScreen::AttendanceSalaryScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      tabs_(new SegmentedSwitch({QStringLiteral("Attendance"), QStringLiteral("Salary")})),
      pages_(new QStackedWidget) {
    setObjectName(names::screen);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageBar(QStringLiteral("Attendance & Salary"), names::screen));
    tabs_->setObjectName(names::tabs);
    tabs_->segment(0)->setObjectName(names::tabAttendance);
    tabs_->segment(1)->setObjectName(names::tabSalary);
    auto *tabRow = new QVBoxLayout;
    tabRow->setContentsMargins(12, 10, 12, 0);
    tabRow->addWidget(inPageColumn(tabs_));
    outer->addLayout(tabRow);
    // Pages are added in the order of the switch's segments, because the switch's index is used
    // unchanged as the page index.
    pages_->addWidget(new AttendanceTab(container));
    pages_->addWidget(new SalaryTab(container));
    outer->addWidget(pages_, 1);
    connect(tabs_, &SegmentedSwitch::currentChanged, this, [this](int index) { pages_->setCurrentIndex(index); });
    showTab(0);
}

// Sets the stack directly as well, so the page does not depend on the switch emitting its signal.
void AttendanceSalaryScreen::showTab(int index) {
    tabs_->setCurrentIndex(index);
    pages_->setCurrentIndex(index);
}

void registerPayrollPages() {
    registerScreen(kAttendancePath, [](const Location &, state::ProviderContainer &container) {
        return new AttendanceSalaryScreen(container);
    });
}

}  // namespace features::payroll
