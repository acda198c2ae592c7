/*
 * Pins down how a payslip's date range is chosen and how attendance marks and salary payments
 * reach the shared state. The first test calls the range function directly with its own today; the
 * others read and set providers in a container, over a manual clock and local boxes built anew for
 * each test. After a range or preset is set, a flush comes before the next read, so that dependent
 * values are worked out again.
 */
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/payroll/payroll_providers.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace features::payroll;
using testing_support::runTask;

TEST(PayslipRange, PresetsOnEveryKindOfDay) {
    const QDate monday(2025, 6, 2), sunday(2025, 6, 8), first(2025, 7, 1);
    // This week and this month stop at today. A custom range of 12 to 20 June seen on 8 June has
    // its end cut to 8 June; the start now lies after it, so the two are swapped to 8 to 12 June.
    // The custom preset with nothing picked falls back to this week.
    struct Case {
        const char *name;
        PayslipRange preset;
        std::optional<DayRange> custom;
        QDate today;
        DayRange range;
    } cases[] = {
        {"this week on a Monday", PayslipRange::thisWeek, {}, monday, {monday, monday}},
        {"this week on a Sunday", PayslipRange::thisWeek, {}, sunday, {monday, sunday}},
        {"last week on a Sunday", PayslipRange::lastWeek, {}, sunday, {QDate(2025, 5, 26), QDate(2025, 6, 1)}},
        {"last week on a Monday", PayslipRange::lastWeek, {}, monday, {QDate(2025, 5, 26), QDate(2025, 6, 1)}},
        {"this month on the first", PayslipRange::thisMonth, {}, first, {first, first}},
        {"this month later on", PayslipRange::thisMonth, {}, sunday, {QDate(2025, 6, 1), sunday}},
        {"custom within", PayslipRange::custom, DayRange{QDate(2025, 5, 1), QDate(2025, 5, 9)}, sunday,
         {QDate(2025, 5, 1), QDate(2025, 5, 9)}},
        {"custom ending after today", PayslipRange::custom, DayRange{QDate(2025, 6, 3), QDate(2025, 6, 20)}, sunday,
         {QDate(2025, 6, 3), sunday}},
        {"custom starting after the clamped end", PayslipRange::custom, DayRange{QDate(2025, 6, 12), QDate(2025, 6, 20)},
         sunday, {sunday, QDate(2025, 6, 12)}},
        {"custom never picked", PayslipRange::custom, std::nullopt, sunday, {monday, sunday}},
        // Weeks across a year's end.
        {"this week over new year", PayslipRange::thisWeek, {}, QDate(2026, 1, 1), {QDate(2025, 12, 29), QDate(2026, 1, 1)}},
    };
    for (const Case &c : cases) EXPECT_EQ(payslipRangeOn(c.preset, c.custom, c.today), c.range) << c.name;
}

// Members are built in this order and destroyed in reverse, so the clock and boxes exist before
// the container and outlast it.
class PayrollState : public ::testing::Test {
protected:
    // Sunday at 22:30, so three more hours lead into Monday and a new week.
    ScopedManualClock clock{DateTime::local(2025, 6, 8, 22, 30).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
    state::ProviderContainer container;
};

TEST_F(PayrollState, TheRangeIsFixedWhenWorkedOutAndFollowsThePreset) {
    EXPECT_EQ(container.read(payslipRangeProvider), DayRange(QDate(2025, 6, 2), QDate(2025, 6, 8)));
    // Past midnight the range keeps its day until the preset changes.
    clock->advance(3 * 3600 * 1000);
    container.flush();
    EXPECT_EQ(container.read(payslipRangeProvider).second, QDate(2025, 6, 8));
    container.notifier(payslipCustomRangeProvider).setState(DayRange{QDate(2025, 5, 1), QDate(2025, 5, 3)});
    container.flush();
    // Had the custom dates alone reworked the range, it would now end on 9 June, the clock's day.
    EXPECT_EQ(container.read(payslipRangeProvider).second, QDate(2025, 6, 8));  // not custom yet
    container.notifier(payslipRangePresetProvider).setState(PayslipRange::custom);
    container.flush();
    EXPECT_EQ(container.read(payslipRangeProvider), DayRange(QDate(2025, 5, 1), QDate(2025, 5, 3)));
    // Changing the preset reads the clock again: it is 01:30 on Monday 9 June, so this week is one
    // day long.
    container.notifier(payslipRangePresetProvider).setState(PayslipRange::thisWeek);
    container.flush();
    EXPECT_EQ(container.read(payslipRangeProvider), DayRange(QDate(2025, 6, 9), QDate(2025, 6, 9)));
}

TEST_F(PayrollState, AMarkSetTwiceIsOneRecordWithTheLastStatusAndPaymentsReload) {
    EXPECT_EQ(container.read(payrollDateProvider), DateTime::local(2025, 6, 8));
    auto &attendance = container.notifier(attendanceProvider);
    // The two marks differ in hour but share person and day, so the second replaces the first.
    runTask(attendance.setAttendance("s1", DateTime::local(2025, 6, 8, 9), "present"));
    runTask(attendance.setAttendance("s1", DateTime::local(2025, 6, 8, 18), "half"));
    ASSERT_EQ(container.read(attendanceProvider).size(), 1u);
    EXPECT_EQ(container.read(attendanceProvider)[0]->status, "half");

    SalaryPayment p;
    p.id = "p1";
    p.staffId = "s1";
    p.amount = 2000;
    p.dateTime = DateTime::now();
    runTask(container.notifier(salaryPaymentsProvider).addPayment(p));
    ASSERT_EQ(container.read(salaryPaymentsProvider).size(), 1u);
    // What a restore or another desk put into the box shows after a reload.
    p.id = "p2";
    // Writing to the box directly goes past the notifier, whose list stays at one payment until it
    // reloads.
    runTask(DatabaseService::salaryPaymentsBox().put(p.id, p));
    EXPECT_EQ(container.read(salaryPaymentsProvider).size(), 1u);
    EXPECT_EQ(container.notifier(salaryPaymentsProvider).reload().size(), 2u);
}

}  // namespace
