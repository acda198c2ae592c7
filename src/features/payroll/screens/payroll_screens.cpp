// The attendance and salary pages, the payslip and the pay sheets for zerbano-screens: staff on
// every kind of salary, a fortnight of marks and a few payments.
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/widgets/date_range_picker.h"
#include "features/payroll/attendance_salary_screen.h"
#include "features/payroll/pay_sheet.h"
#include "features/payroll/payroll_providers.h"
#include "features/payroll/payslip_screen.h"
#include "features/payroll/salary_editor_sheet.h"
#include "features/staff/staff_providers.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>

using namespace features::payroll;

namespace {

// The fixture's staff with salaries: monthly, daily, weekly, none, and one who left.
std::vector<StaffMember> payrollStaff(const FixtureRestaurant &r) {
    // The country picks the pay column and the mobile number: AE takes the aed column, any other
    // code falls back to inr, so pay-1 earns 4500 or 30000.
    const bool india = r.country() != QLatin1String("AE");
    std::vector<StaffMember> staff;
    const struct {
        const char *id, *name, *designation;
        double inr, aed;
        const char *type;
        bool active;
    } rows[] = {
        {"pay-1", "Ravi Kumar", "Head Chef", 30000, 4500, "monthly", true},
        {"pay-2", "Meena", "Cleaner", 800, 120, "daily", true},
        {"pay-3", "Salim Khan", "", 5600, 840, "weekly", true},
        {"pay-4", "Anita", "Helper", 0, 0, "monthly", true},
        {"pay-5", "Joseph", "Cashier", 18000, 2700, "monthly", false},
    };
    // The order of the rows matters: writeMarksAndPayments takes the first four by position, so
    // the member who left has to stay last to remain without marks.
    for (const auto &row : rows) {
        StaffMember m;
        m.id = row.id;
        m.name = row.name;
        m.designation = row.designation;
        // A row without a designation becomes a waiter, here pay-3; the others get the role other
        // and carry their title in the designation text.
        m.role = QString(row.designation).isEmpty() ? StaffRole::waiter : StaffRole::other;
        m.mobile = india ? QStringLiteral("9876543210") : QStringLiteral("501234567");
        m.salaryAmount = india ? row.inr : row.aed;
        m.salaryType = row.type;
        m.isActive = row.active;
        staff.push_back(m);
    }
    return staff;
}

// Needs at least four staff, as it indexes staff[0] to staff[3] without a check. The members
// themselves are not stored here: they reach the screens through the provider override in
// withPayroll, so the ids must agree.
void writeMarksAndPayments(FixtureRestaurant &r, const std::vector<StaffMember> &staff) {
    const DateTime now = FixtureRestaurant::now(r.country());
    const QStringList pattern = {"present", "present", "half", "present", "absent", "present", "present"};
    // Starts one day back, so today has no marks from this fixture.
    for (int back = 1; back <= 16; ++back) {
        const DateTime day = now.addDays(-back).startOfDay();
        for (std::size_t s = 0; s < 4; ++s) {
            // The sum runs from 1 to 19, so 9 and 18 are dropped: the first member lacks the mark
            // of nine days back, the third those of 7 and 16 days back.
            if ((back + int(s)) % 9 == 0) continue;  // a few days without a mark
            AttendanceRecord mark;
            mark.staffId = staff[s].id;
            mark.date = day;
            // The id is derived from the member and the day, not counted, so the same two values
            // lead to it again.
            mark.id = AttendanceRecord::idFor(mark.staffId, day);
            // Adding the member's position shifts the cycle for each one: a day back, the four
            // read entries 1 to 4 and get present, half, present, absent.
            mark.status = pattern[(back + int(s)) % pattern.size()];
            // Ten hours after the start of the day.
            mark.markedAt = day.addSeconds(36'000);
            r.runToEnd(DatabaseService::attendanceBox().put(mark.id, mark));
        }
    }
    const bool india = r.country() != QLatin1String("AE");
    const struct {
        const char *id, *staff, *type, *note;
        int daysBack;
        double inr, aed;
    } payments[] = {
        {"sp-1", "pay-1", "advance", "Festival advance", 9, 2000, 300},
        {"sp-2", "pay-1", "salary", "First half", 2, 6000, 900},
        {"sp-3", "pay-2", "salary", "", 1, 4000, 600},
        {"sp-4", "pay-4", "advance", "", 3, 500, 80},
    };
    // pay-1 gets both types, an advance of 2000 and a salary of 6000 (300 and 900 for AE), while
    // pay-3 has no payment at all.
    for (const auto &p : payments) {
        SalaryPayment pay;
        pay.id = p.id;
        pay.staffId = p.staff;
        pay.staffName = p.staff;
        pay.type = p.type;
        pay.note = p.note;
        pay.amount = india ? p.inr : p.aed;
        // Keeps the time of day of now, unlike the marks, whose date is the start of their day.
        pay.dateTime = now.addDays(-p.daysBack);
        r.runToEnd(DatabaseService::salaryPaymentsBox().put(pay.id, pay));
    }
}

// Returns the sign-in step of an entry. Without staff it writes no marks or payments and overrides
// the list with an empty one, which is loaded but has nobody in it.
std::function<void(FixtureRestaurant &)> withPayroll(bool withStaff = true) {
    return [withStaff](FixtureRestaurant &r) {
        const std::vector<StaffMember> staff = withStaff ? payrollStaff(r) : std::vector<StaffMember>{};
        if (withStaff) writeMarksAndPayments(r, staff);
        // The override holds its own copy of the list, because the local vector ends with this
        // step while the provider may be read later.
        r.signIn(r.ownerSession(), {features::staff::staffListProvider.overrideWith([staff](state::Ref &) {
                     return state::Stream<std::vector<StaffMember>>::value(staff);
                 })});
    };
}

screens::Entry page(const QString &name, std::function<void(screens::Context &, QWidget *)> state = {},
                    bool withStaff = true) {
    // build takes nothing from the arguments, so each page entry makes the same screen; the
    // entries differ by their staff and by the state step.
    return screens::Entry{
        .name = name,
        .signIn = withPayroll(withStaff),
        .build = [](screens::Context &c) { return new AttendanceSalaryScreen(c.restaurant.container()); },
        .state = std::move(state)};
}

// Builds the list again instead of reading the provider; the result is equal because it depends on
// the country alone. An unknown id gives a default StaffMember.
StaffMember member(screens::Context &c, const QString &id) {
    for (const StaffMember &m : payrollStaff(c.restaurant))
        if (m.id == id) return m;
    return {};
}

void salaryTab(screens::Context &, QWidget *screen) {
    // The cast is unchecked, so this step fits only entries made by page(), whose build returns an
    // AttendanceSalaryScreen. A payslip entry must not use it.
    static_cast<AttendanceSalaryScreen *>(screen)->showTab(1);
    // Lets the queued events of the tab change run before a caller goes on, such as the steps that
    // open a sheet over the tab.
    QCoreApplication::processEvents();
}

screens::Entry payslip(const QString &name, std::function<void(screens::Context &, QWidget *)> state = {}) {
    return screens::Entry{
        .name = name,
        .signIn = withPayroll(),
        .build =
            [](screens::Context &c) { return new PayslipScreen(QStringLiteral("pay-1"), c.restaurant.container()); },
        .state = std::move(state)};
}

}  // namespace

void registerPayrollScreens(screens::Registry &registry) {
    registerPayrollPages();
    registry.add(page(QStringLiteral("payroll.attendance")));
    registry.add(page(QStringLiteral("payroll.attendanceYesterday"), [](screens::Context &c, QWidget *) {
        // The same expression as the marks' day for one day back, so the chosen date equals the
        // stored one.
        c.restaurant.container().notifier(payrollDateProvider).setState(
            FixtureRestaurant::now(c.restaurant.country()).addDays(-1).startOfDay());
        QCoreApplication::processEvents();
    }));
    registry.add(page(QStringLiteral("payroll.attendanceNoStaff"), {}, false));
    registry.add(page(QStringLiteral("payroll.attendanceDatePicker"), [](screens::Context &c, QWidget *) {
        // The button is found by its object name; if that name changes, the click is skipped
        // without an error and the page appears with no picker.
        if (auto *date = c.window.findChild<QAbstractButton *>(QStringLiteral("attendance.date"))) date->click();
        QCoreApplication::processEvents();
    }));
    registry.add(page(QStringLiteral("payroll.salary"), salaryTab));
    registry.add(page(QStringLiteral("payroll.paySheet"), [](screens::Context &c, QWidget *screen) {
        salaryTab(c, screen);
        // The amount is a fixed figure, not worked out from the marks; its fraction puts decimals
        // in front of the sheet.
        PaySheet::open(screen, c.restaurant.container(), member(c, QStringLiteral("pay-2")), 4500.5, kSalary);
    }));
    registry.add(page(QStringLiteral("payroll.advanceSheet"), [](screens::Context &c, QWidget *screen) {
        salaryTab(c, screen);
        // A negative amount this time, for the member whose salary is 0.
        PaySheet::open(screen, c.restaurant.container(), member(c, QStringLiteral("pay-4")), -1200, kAdvance);
    }));
    registry.add(page(QStringLiteral("payroll.salaryEditor"), [](screens::Context &c, QWidget *screen) {
        salaryTab(c, screen);
        SalaryEditorSheet::open(screen, c.restaurant.container(), member(c, QStringLiteral("pay-3")));
    }));
    registry.add(payslip(QStringLiteral("payroll.payslip")));
    registry.add(payslip(QStringLiteral("payroll.payslipMonth"), [](screens::Context &c, QWidget *) {
        // Sets the provider directly, where the range picker entry below clicks the chip on the
        // screen.
        c.restaurant.container().notifier(payslipRangePresetProvider).setState(PayslipRange::thisMonth);
        QCoreApplication::processEvents();
    }));
    registry.add(payslip(QStringLiteral("payroll.payslipRangePicker"), [](screens::Context &c, QWidget *) {
        if (auto *chip = c.window.findChild<QAbstractButton *>(QStringLiteral("payslip.range.custom"))) chip->click();
        QCoreApplication::processEvents();
    }));
    registry.add(screens::Entry{
        .name = QStringLiteral("payroll.payslipNotFound"), .signIn = withPayroll(), .build = [](screens::Context &c) {
            // No row of payrollStaff has this id. The full staff is still signed in, so the member
            // is missing from a loaded list, not from an empty one.
            return new PayslipScreen(QStringLiteral("gone"), c.restaurant.container());
        }});
}
