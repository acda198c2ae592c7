/*
 * Checks the payroll calculations and labels without any page or box: the attendance list and its
 * date bar, the salary figures, the salary card and the day count. Members, attendance marks and
 * payments are built by small helpers and passed straight to the functions. salaryFigures turns
 * them into earned and paid sums per member, and salaryCard turns such a sum into text, colour and
 * a pay button state.
 */
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "features/payroll/payroll_model.h"

#include <gtest/gtest.h>

namespace {

using namespace features::payroll;

// The defaults give an active monthly member with no salary set, so a test names just what matters
// to it.
StaffMember member(const QString &id, double salary = 0, const QString &type = "monthly", bool active = true) {
    StaffMember m;
    m.id = id;
    m.name = "Member " + id;
    m.salaryAmount = salary;
    m.salaryType = type;
    m.isActive = active;
    return m;
}

// The day is a day of June 2025; the month is the same for each mark.
PayrollRepository::AttendancePtr mark(const QString &staffId, int day, const QString &status) {
    auto r = std::make_shared<AttendanceRecord>();
    r->staffId = staffId;
    r->date = DateTime::local(2025, 6, day);
    r->status = status;
    return r;
}

PayrollRepository::PaymentPtr paid(const QString &staffId, double amount) {
    auto p = std::make_shared<SalaryPayment>();
    p->staffId = staffId;
    p->amount = amount;
    return p;
}

TEST(AttendanceTab, AnUnmarkedMemberShowsAbsentAndHalfDaysAreNotPresent) {
    const auto active = activeStaff({member("a"), member("b"), member("gone", 0, "monthly", false), member("c")});
    ASSERT_EQ(active.size(), 3u);
    const AttendanceView view = attendanceView(active, {{"a", "present"}, {"b", "half"}, {"gone", "present"}});
    // Of the three active members one is present: the half day does not count, and the mark of the
    // inactive member is ignored.
    EXPECT_EQ(view.presentLine, "1 / 3 present");
    EXPECT_EQ(view.rows[2].status, "absent");
}

TEST(AttendanceTab, TheDateBar) {
    const QDate today(2025, 6, 5);
    EXPECT_EQ(dateBarLabel(today, today), "Today");
    EXPECT_EQ(dateBarLabel(today.addDays(-1), today), "Yesterday");
    EXPECT_EQ(dateBarLabel(today.addDays(-2), today), "3 Jun 2025");
    EXPECT_FALSE(canStepForward(today, today));
    EXPECT_TRUE(canStepForward(today.addDays(-1), today));
    // Calendar days across the end of March (no daylight saving change is in the way).
    EXPECT_EQ(dateBarLabel(QDate(2025, 3, 31), QDate(2025, 4, 1)), "Yesterday");
}

TEST(SalaryTab, FiguresFromEveryMarkAndPaymentAtTodaysRate) {
    // Daily rates behind the figures: 15000 / 30 = 500 monthly, 700 daily, 7000 / 7 = 1000 weekly,
    // and 3000 / 30 = 100 for the unknown period.
    const std::vector<StaffMember> staff = {member("a", 15000), member("b", 700, "daily"), member("c", 7000, "weekly"),
                                            member("d", 3000, "fortnightly")};
    AttendanceRecords marks;
    for (int d = 1; d <= 10; ++d) marks.push_back(mark("a", d, "present"));
    marks.push_back(mark("b", 1, "half"));
    marks.push_back(mark("b", 2, "absent"));
    marks.push_back(mark("c", 1, "present"));
    marks.push_back(mark("d", 1, "present"));
    // A mark for someone outside the staff list must not disturb the others' figures.
    marks.push_back(mark("stranger", 1, "present"));
    const auto figures = salaryFigures(staff, marks, {paid("a", 1000), paid("a", 500), paid("b", 400)});
    // Ten present days at 500 make 5000.
    EXPECT_DOUBLE_EQ(figures["a"].earned, 5000);
    EXPECT_DOUBLE_EQ(figures["a"].paid, 1500);
    // Half of 700 for the half day, and nothing for the absent one.
    EXPECT_DOUBLE_EQ(figures["b"].earned, 350);
    EXPECT_DOUBLE_EQ(figures["c"].earned, 1000);
    EXPECT_DOUBLE_EQ(figures["d"].earned, 100);  // an unknown period is priced as monthly
    // A raise re-prices every marked day.
    EXPECT_DOUBLE_EQ(salaryFigures({member("a", 18000)}, marks, {})["a"].earned, 6000);
}

TEST(SalaryTab, TheCardsThirdFigureAndItsActions) {
    const RegionConfig &india = RegionConfig::india();
    // The third figure is earned minus paid. 5000 - 1500 = 3500 is pending, exactly 0 is still
    // labelled "Pending" but in green, and 0 - 300 is shown as an advance of 300 without a sign.
    // Paying depends on a salary being set, not on the balance, so the settled member can still be
    // paid.
    struct Case {
        StaffMember m;
        SalaryFigures f;
        QString line, label, third;
        QColor colour;
        bool canPay;
    } cases[] = {
        {member("a", 15000), {5000, 1500}, "₹15,000 / monthly", "Pending", "₹3,500", colors::pendingOrange(), true},
        {member("b", 15000), {5000, 5000}, "₹15,000 / monthly", "Pending", "₹0", AppColors::neonGreen(), true},
        {member("c"), {0, 300}, "No salary set", "Advance", "₹300", colors::advanceBlue(), false},
    };
    for (const Case &c : cases) {
        const SalaryCardView card = salaryCard(c.m, c.f, india);
        EXPECT_EQ(card.salaryLine, c.line) << c.m.id.toStdString();
        EXPECT_EQ(card.thirdLabel, c.label) << c.m.id.toStdString();
        EXPECT_EQ(card.third, c.third) << c.m.id.toStdString();
        EXPECT_EQ(card.thirdColor, c.colour) << c.m.id.toStdString();
        EXPECT_EQ(card.canPaySalary, c.canPay) << c.m.id.toStdString();
        EXPECT_DOUBLE_EQ(card.pending, c.f.balance());
    }
}

TEST(SalaryTab, DaysLabels) {
    EXPECT_EQ(daysLabel(1), "1 days");
    EXPECT_EQ(daysLabel(2.5), "2.5 days");
    EXPECT_EQ(daysLabel(0), "0 days");
    // 1000 / 7 has no exact binary value, so a day count got by dividing money by the rate may
    // land a hair off a whole number. The label must still show a whole 3.
    EXPECT_EQ(daysLabel(3 * (1000.0 / 7) / (1000.0 / 7)), "3 days");
    EXPECT_EQ(daysLabel(2.9999999999999996), "3 days");
}

}  // namespace
