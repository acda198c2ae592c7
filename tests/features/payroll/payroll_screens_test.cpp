/*
 * Drives the attendance, salary and payslip pages through their widgets over local boxes, with a
 * fixed roster and a manual clock. Attendance marks go through the real notifier, and the pages
 * turn them into counts, earnings and statements. Paying from the salary tab writes both a payment
 * and an expense, which the tests read back. Roster saves go to a fake that records the member and
 * answers with success or a chosen message.
 */
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/snack_bar.h"
#include "features/expenses/expenses_providers.h"
#include "features/payroll/attendance_salary_screen.h"
#include "features/payroll/object_names.h"
#include "features/payroll/payroll_providers.h"
#include "features/payroll/payslip_screen.h"
#include "features/settings/settings_notifier.h"
#include "features/staff/staff_providers.h"
#include "platform/external_links.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace features::payroll;
namespace names = features::payroll::names;

// Members built here are monthly, so a day is worth a thirtieth of the salary: 30000 gives 1000 a
// day.
StaffMember member(const QString &id, const QString &name, double salary, bool active = true) {
    StaffMember m;
    m.id = id;
    m.name = name;
    m.mobile = "9876543210";
    m.salaryAmount = salary;
    m.salaryType = "monthly";
    m.isActive = active;
    return m;
}

// The payroll pages over a fixed roster, India, Saturday 14 March 2026 at 13:05.
class PayrollScreens : public ::testing::Test, public testing_support::ScreenHarness {
protected:
    void SetUp() override {
        testing_support::runTask(DatabaseService::settingsBox().put(
            box::Key("restaurant_settings"), RestaurantSettings{.restaurantName = "Spice", .country = "IN"}));
        // The roster override reads roster_ when it runs, not when it is set up, so a test can
        // swap the roster before showing its first page.
        container_ = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            features::staff::staffListProvider.overrideWith(
                [this](state::Ref &) { return state::Stream<std::vector<StaffMember>>::value(roster_); }),
            features::staff::staffWritesProvider.overrideWithValue(
                features::staff::StaffWrites{[this](StaffMember m) -> QCoro::Task<utils::Result<>> {
                                                 // The member is recorded before the answer is
                                                 // chosen, so refused saves are counted too. An empty
                                                 // staffAnswer_ means success; otherwise its text
                                                 // becomes the failure message.
                                                 savedStaff_.push_back(m);
                                                 if (!staffAnswer_) co_return utils::Result<>();
                                                 co_return utils::Failure{*staffAnswer_, *staffAnswer_};
                                             },
                                             [](QString) -> QCoro::Task<utils::Result<>> {
                                                 co_return utils::Failure{QStringLiteral("no"), QStringLiteral("no")};
                                             }})});
    }
    // The opener may refer to a test's local variables, so it is cleared first. The window closes
    // before the container goes, because the pages were given a reference to it.
    void TearDown() override {
        platform::setExternalLinkOpener({});
        closeWindow();
        container_.reset();
    }
    // Marks go through the notifier rather than straight into the box, so a page that is already
    // open shows them.
    void markDay(const QString &staffId, const DateTime &day, const QString &status) {
        testing_support::runTask(container_->notifier(attendanceProvider).setAttendance(staffId, day, status));
    }

    testing_support::LocalBoxes boxes_;
    ScopedManualClock clock_{DateTime::local(2026, 3, 14, 13, 5).microsecondsSinceEpoch()};
    std::vector<StaffMember> roster_ = {member("a", "Asha", 30000), member("b", "Bala", 0),
                                        member("c", "Chitra", 15000), member("x", "Xavier", 9000, false)};
    std::vector<StaffMember> savedStaff_;
    std::optional<QString> staffAnswer_;
    std::unique_ptr<state::ProviderContainer> container_;
};

TEST_F(PayrollScreens, MarkingADayStoresOnlyWhatWasTapped) {
    show(new AttendanceSalaryScreen(*container_));
    markDay("a", DateTime::local(2026, 3, 14), "present");
    markDay("b", DateTime::local(2026, 3, 14), "half");
    // One of three: the half day is not counted as present, and the inactive member is not in the
    // total.
    EXPECT_EQ(text(names::presentLine), "1 / 3 present");
    EXPECT_TRUE(find<QAbstractButton>(names::mark("c", "absent"))->isChecked());
    EXPECT_EQ(find(names::mark("x", "absent")), nullptr);  // the inactive member is not listed
    // "Absent" is what the page displays for a member without a mark; displaying it must not write
    // a record.
    EXPECT_EQ(DatabaseService::attendanceBox().values().size(), 2u);  // nothing stored for Chitra

    click(names::mark("c", "absent"));  // the shown choice, tapped, is stored
    EXPECT_EQ(DatabaseService::attendanceBox().values().size(), 3u);
    // The same member and day again, so the absent mark is changed to present and the count rises
    // to two.
    click(names::mark("c", "present"));
    EXPECT_EQ(text(names::presentLine), "2 / 3 present");

    // Today is the last day that can be marked, so the step forward is closed until the page goes
    // back a day.
    EXPECT_FALSE(find<QAbstractButton>(names::nextDay)->isEnabled());
    click(names::prevDay);
    EXPECT_EQ(find<QAbstractButton>(names::date)->text(), "Yesterday");
    // Marks belong to their own day, so those of the 14th do not appear on the 13th.
    EXPECT_EQ(text(names::presentLine), "0 / 3 present");
    click(names::prevDay);
    EXPECT_EQ(find<QAbstractButton>(names::date)->text(), "12 Mar 2026");
    click(names::nextDay);
    click(names::nextDay);
    EXPECT_EQ(find<QAbstractButton>(names::date)->text(), "Today");
}

TEST_F(PayrollScreens, TheSalaryTabAndItsPaySheetWriteThePaymentAndTheExpense) {
    auto *screen = show(new AttendanceSalaryScreen(*container_));
    screen->showTab(1);
    // Three present days at 30000 / 30 = 1000 give the 3000 shown as earned and, with nothing paid
    // yet, as pending.
    for (int d = 1; d <= 3; ++d) markDay("a", DateTime::local(2026, 3, d), "present");
    EXPECT_EQ(text(names::salaryCard("a") + ".earned"), "₹3,000");
    EXPECT_EQ(text(names::salaryCard("a") + ".third"), "₹3,000");
    EXPECT_FALSE(find<AppButton>(names::salaryCard("b") + ".pay")->isEnabled());  // no salary set
    // An advance needs no salary, so its button stays open where the pay button is closed.
    EXPECT_TRUE(find<AppButton>(names::salaryCard("b") + ".advance")->isEnabled());

    find<AppButton>(names::salaryCard("a") + ".pay")->click();
    settle();
    auto *amount = find<AppTextField>(names::payAmount);
    ASSERT_NE(amount, nullptr);
    // The sheet opens with the pending sum already filled in, written without a currency sign or
    // grouping.
    EXPECT_EQ(amount->text(), "3000");
    // Zero is refused before either record is written, and the sheet stays open for another try.
    amount->setText("0");
    click(names::paySave);
    EXPECT_EQ(snackText(), "Enter a valid amount");
    EXPECT_TRUE(DatabaseService::salaryPaymentsBox().values().empty());

    clock_->advance(4'500);  // the first message goes
    amount->setText("2500");
    find<AppTextField>(names::payNote)->setText("March");
    click(names::paySave);
    EXPECT_EQ(snackText(), "Payment recorded");
    EXPECT_EQ(find(names::paySheet), nullptr);
    const auto payments = DatabaseService::salaryPaymentsBox().values();
    ASSERT_EQ(payments.size(), 1u);
    const auto &expenses = container_->read(features::expenses::expensesProvider);
    ASSERT_EQ(expenses.size(), 1u);
    EXPECT_EQ(expenses[0]->title, "Salary — Asha");
    EXPECT_EQ(expenses[0]->amount, 2500);
    // Payment and expense carry the same time, which is how the two records of one payment agree.
    EXPECT_EQ(expenses[0]->dateTime, payments[0]->dateTime);
    // 3000 earned less 2500 paid leaves 500 pending.
    EXPECT_EQ(text(names::salaryCard("a") + ".third"), "₹500");
}

TEST_F(PayrollScreens, ThePayslipSendsItsStatementAndPicksACustomRange) {
    QStringList opened;
    platform::setExternalLinkOpener([&](const QString &link) {
        opened << link;
        return true;
    });
    // 9 March 2026 is the Monday of the current week, so both marks fall in the payslip's first
    // range. One full and one half day make 1.5 days, or 1000 + 500 = 1500.
    markDay("a", DateTime::local(2026, 3, 9), "present");
    markDay("a", DateTime::local(2026, 3, 10), "half");
    show(new PayslipScreen("a", *container_));
    // The range starts on Monday and ends today, the 14th, not at the end of the week.
    EXPECT_EQ(text(names::payslipRangeLine), "9 Mar – 14 Mar 2026  ·  1.5 days present");
    EXPECT_EQ(text(names::payslipTotalsRight), "To pay ₹1,500");
    EXPECT_TRUE(find<AppButton>(names::payslipPay)->isVisible());
    EXPECT_TRUE(find(names::payslipNoPayments)->isVisible());

    click(names::payslipWhatsApp);
    ASSERT_EQ(opened.size(), 1);
    // The statement sits in the link's text parameter and has to be decoded first. Its amounts are
    // ungrouped, ₹1500, unlike ₹1,500 on the page.
    const QString statement = QUrlQuery(QUrl(opened[0])).queryItemValue("text", QUrl::FullyDecoded);
    EXPECT_TRUE(statement.startsWith("🧾 Salary statement — Asha\n9 Mar – 14 Mar 2026\n----------------\n"
                                     "9 Mar (Mon) — Present — ₹1000\n10 Mar (Tue) — Half day — ₹500\n"))
        << statement.toStdString();
    EXPECT_TRUE(statement.endsWith("Earned: ₹1500\nPaid: ₹0\nBalance to pay: ₹1500\n- Zerbano POS"));

    // Cancelling the picker keeps the week; a picked range becomes the custom preset.
    click(names::rangeChip("custom"));
    auto *picker = find<DateRangePickerDialog>("dateRangePicker");
    ASSERT_NE(picker, nullptr);
    // The picker reaches back 183 days from today and no further.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2026, 3, 14).addDays(-183));
    click("dateRangePicker.cancel");
    // Opening the picker alone must not change the preset; that happens when a range is saved.
    EXPECT_EQ(container_->read(payslipRangePresetProvider), PayslipRange::thisWeek);
    click(names::rangeChip("custom"));
    // The first tap sets the start of the range and the second its end.
    find<DateRangePickerDialog>("dateRangePicker")->tapDay(QDate(2026, 3, 10));
    find<DateRangePickerDialog>("dateRangePicker")->tapDay(QDate(2026, 3, 11));
    click("dateRangePicker.save");
    EXPECT_EQ(container_->read(payslipRangePresetProvider), PayslipRange::custom);
    // The half day on the 10th counts 0.5, and the unmarked 11th adds nothing.
    EXPECT_EQ(text(names::payslipRangeLine), "10 Mar – 11 Mar 2026  ·  0.5 days present");
}

TEST_F(PayrollScreens, TheSalaryEditorSavesThroughTheRosterAndStaysOpenOnItsMessage) {
    auto *screen = show(new AttendanceSalaryScreen(*container_));
    screen->showTab(1);
    click(names::salaryCard("a") + ".line");
    auto *amount = find<AppTextField>(names::salaryEditorAmount);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), "30000");
    // Set before the save is clicked, so that the fake refuses this attempt with exactly this
    // text.
    staffAnswer_ = "Permission denied. Sign in as admin and try again.";
    amount->setText("");
    click(names::salaryType("weekly"));
    click(names::salaryEditorSave);
    EXPECT_EQ(snackText(), "Permission denied. Sign in as admin and try again.");
    // After a refusal the editor stays open, keeping what was typed for another try.
    ASSERT_NE(find(names::salaryEditor), nullptr);
    ASSERT_EQ(savedStaff_.size(), 1u);
    EXPECT_EQ(savedStaff_[0].salaryAmount, 0);  // an empty amount clears the salary
    EXPECT_EQ(savedStaff_[0].salaryType, "weekly");
    // The whole member is sent, so fields the editor does not show, such as the name, must come
    // through unchanged.
    EXPECT_EQ(savedStaff_[0].name, "Asha");
    // With no message set the fake reports success, and the same unsaved input goes through on the
    // second click.
    staffAnswer_.reset();
    click(names::salaryEditorSave);
    EXPECT_EQ(find(names::salaryEditor), nullptr);
    // Two saves were attempted: the refused one and the accepted one.
    EXPECT_EQ(savedStaff_.size(), 2u);
}

TEST_F(PayrollScreens, NoActiveStaffAndAnUnknownMember) {
    // Replaced before the first page is shown, so the roster is read with its single inactive
    // member and the attendance tab has nobody to list.
    roster_ = {member("x", "Xavier", 9000, false)};
    show(new AttendanceSalaryScreen(*container_));
    EXPECT_TRUE(find(names::attendanceTab + ".empty")->isVisible());
    // An id that is not in the roster must lead to the not-found view instead of an empty payslip.
    auto *slip = show(new PayslipScreen("gone", *container_));
    EXPECT_TRUE(slip->findChild<QWidget *>(names::payslipNotFound)->isVisible());
}

}  // namespace
