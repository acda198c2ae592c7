/*
 * Exercises the plain functions and small value types behind the expenses screen, its form and the
 * day book, with no database, cloud or widgets. The reference time is passed in as an argument, so
 * the expected texts and dates do not hang on the real clock. The form test follows one form state
 * from opening, through a change of payment method, to the expense it saves. Days and months are
 * marked by local midnights, and the date bar test fixes its zone because the days it steps over
 * differ in length.
 */
#include "features/expenses/expenses_model.h"
#include "features/expenses/day_book_model.h"
#include "features/expenses/expense_category_icon.h"

#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::expenses;

namespace {

// The id doubles as the title, and the Rent and Cash defaults are what the subtitle check below
// reads back. The till session stays unset, so a test that needs a till expense must set it.
std::shared_ptr<Expense> expense(const QString &id, double amount, const DateTime &at,
                                 const QString &category = "Rent") {
    auto e = std::make_shared<Expense>();
    e->id = id;
    e->title = id;
    e->amount = amount;
    e->category = category;
    e->paymentMethod = QStringLiteral("Cash");
    e->dateTime = at;
    return e;
}

TEST(ExpenseDateBarTest, LabelsAndStepsFollowCalendarDaysAcrossClockChanges) {
    testing_support::ZoneScope zone("Europe/London");  // clocks went forward on 29 Mar 2026
    const DateTime now = DateTime::local(2026, 3, 30, 8, 15);
    struct Case {
        DateTime day;
        const char *label;
    } cases[] = {
        {DateTime::local(2026, 3, 30), "Today"},
        {DateTime::local(2026, 3, 29), "Yesterday"},
        {DateTime::local(2026, 3, 28), "28 Mar 2026"},
        {DateTime::local(2026, 1, 5), "5 Jan 2026"},
    };
    for (const auto &c : cases) EXPECT_EQ(expenseDayLabel(c.day, now), QString::fromUtf8(c.label)) << c.label;
    // A day of 23 hours: stepping by calendar days lands on midnight each time.
    EXPECT_EQ(stepDay(DateTime::local(2026, 3, 30), -1), DateTime::local(2026, 3, 29));
    // Steps must count dates, not 24 hours: 24 hours before midnight on 30 March is 23:00 on 28
    // March, because the 29th has only 23 hours.
    EXPECT_EQ(stepDay(DateTime::local(2026, 3, 29), -1), DateTime::local(2026, 3, 28));
    EXPECT_EQ(stepDay(DateTime::local(2026, 3, 28), 1), DateTime::local(2026, 3, 29));
    // Adding 24 hours here would give 23:00, still on 25 October.
    EXPECT_EQ(stepDay(DateTime::local(2026, 10, 25), 1), DateTime::local(2026, 10, 26)) << "a day of 25 hours";
    EXPECT_FALSE(canStepForward(DateTime::local(2026, 3, 30), now));
    EXPECT_TRUE(canStepForward(DateTime::local(2026, 3, 29), now));
    // The earliest day is 1 January three years before the current year: 2026 gives 2023.
    EXPECT_EQ(firstPickableDay(now), DateTime::local(2023, 1, 1));
}

TEST(ExpensesModelTest, TheDaysListTotalAndLines) {
    const DateTime day = DateTime::local(2026, 3, 10);
    // Newest first, as the list is held.
    const ExpensesRepository::Expenses all = {expense("next", 99, DateTime::local(2026, 3, 11, 0, 0)),
                                              expense("late", 20, DateTime::local(2026, 3, 10, 23, 59)),
                                              expense("early", 5.5, DateTime::local(2026, 3, 10, 0, 0)),
                                              expense("before", 7, DateTime::local(2026, 3, 9, 23, 59))};
    // The day runs from its own midnight, included, up to the next midnight, excluded. So 00:00
    // and 23:59 on the 10th are kept, while 23:59 on the 9th and 00:00 on the 11th are dropped.
    const auto shown = expensesOnDay(all, day);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->id, QStringLiteral("late"));
    // 20 + 5.5; both have exact binary values, so plain equality holds.
    EXPECT_EQ(expensesTotal(shown), 25.5);
    EXPECT_EQ(entriesText(1), QStringLiteral("1 entries"));
    struct TimeCase {
        int hour, minute;
        const char *text;
    } times[] = {{0, 5, "12:05 AM"}, {9, 5, "9:05 AM"}, {12, 0, "12:00 PM"}, {13, 30, "1:30 PM"}, {23, 59, "11:59 PM"}};
    // Hour 0 and hour 12 both print as 12, and only the minutes are padded to two digits.
    for (const auto &t : times)
        EXPECT_EQ(expenseTimeText(DateTime::local(2026, 3, 10, t.hour, t.minute)), QString::fromUtf8(t.text));
    EXPECT_EQ(expenseSubtitle(*all[1]), QStringLiteral("Rent · Cash · 11:59 PM"));
    // The built-in categories come first in a fixed order. Stored ones follow in the order given,
    // and Rent is not repeated because it is already built in.
    EXPECT_EQ(categoryChips({"Water", "Rent", "Gas advance"}),
              (QStringList{"Ingredients", "Salary", "Rent", "Electricity", "Gas", "Maintenance", "Other", "Water",
                           "Gas advance"}));
    EXPECT_EQ(paymentChips(true), (QStringList{"Cash", "UPI", "Card"}));
    EXPECT_EQ(paymentChips(false), (QStringList{"Cash", "Card"}));
    EXPECT_EQ(expenseCategoryIcon("Gas"), Icon::localFireDepartment);
    EXPECT_EQ(expenseCategoryIcon("Maintenance"), Icon::build);
    EXPECT_EQ(expenseCategoryIcon("Water"), Icon::category) << "a category of the owner's gets the generic mark";
    EXPECT_EQ(expenseCategoryIcon("gas"), expenseCategoryIcon("Water")) << "by exact name";
}

TEST(ExpensesModelTest, TheFormStartsSavesAndKeepsItsShift) {
    const DateTime now = DateTime::local(2026, 3, 10, 15, 7);
    // A new expense on today's date takes the current time; on another day it takes noon, as the
    // next line shows for 8 March.
    EXPECT_EQ(expenseFormFor(std::nullopt, DateTime::local(2026, 3, 10), now).date, now);
    EXPECT_EQ(expenseFormFor(std::nullopt, DateTime::local(2026, 3, 8), now).date, DateTime::local(2026, 3, 8, 12));

    Expense tillExpense = *expense("e1", 12.5, DateTime::local(2026, 3, 2, 9));
    tillExpense.tillSessionId = QStringLiteral("old-shift");
    // The day on view is the 10th, yet an edited expense keeps its own date, the 2nd.
    ExpenseFormState form = expenseFormFor(tillExpense, DateTime::local(2026, 3, 10), now);
    EXPECT_EQ(form.amount, QStringLiteral("12.50"));
    EXPECT_TRUE(form.fromTill);
    EXPECT_EQ(form.date, tillExpense.dateTime);
    EXPECT_TRUE(tillRowVisible(form, false)) << "an edited till expense keeps its row without a shift";
    // Editing keeps the id and the shift the expense was first paid from, so neither the open
    // shift nor the fresh id passed here is used.
    auto saved = expenseToSave(form, tillExpense, QStringLiteral("new-shift"), "unused");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tillSessionId, QStringLiteral("old-shift"));
    EXPECT_EQ(saved->id, QStringLiteral("e1"));
    EXPECT_EQ(saved->dateTime, tillExpense.dateTime);

    form = withPaymentMethod(form, QStringLiteral("Card"));
    EXPECT_FALSE(form.fromTill);
    EXPECT_FALSE(tillRowVisible(form, true));
    // Paying by card clears the till flag, and saving then drops the old shift too, so the money
    // no longer counts against a till.
    EXPECT_EQ(expenseToSave(form, tillExpense, QStringLiteral("new-shift"), "x")->tillSessionId, QString());

    ExpenseFormState fresh;
    fresh.amount = QStringLiteral("500");
    fresh.category = QStringLiteral("Gas");
    fresh.fromTill = true;
    EXPECT_FALSE(tillRowVisible({}, false));
    EXPECT_TRUE(tillRowVisible({}, true));
    saved = expenseToSave(fresh, std::nullopt, QStringLiteral("s9"), "new-id");
    EXPECT_EQ(saved->title, QStringLiteral("Gas")) << "an empty title takes the category";
    EXPECT_EQ(saved->tillSessionId, QStringLiteral("s9"));
    EXPECT_EQ(saved->id, QStringLiteral("new-id"));
    // The till flag is still set, but with no open shift there is nothing to link to and the
    // session id stays empty.
    EXPECT_EQ(expenseToSave(fresh, std::nullopt, std::nullopt, "x")->tillSessionId, QString());
    for (const char *bad : {"", "0", "abc", "."}) {
        fresh.amount = QString::fromLatin1(bad);
        EXPECT_FALSE(expenseToSave(fresh, std::nullopt, std::nullopt, "x")) << bad;
    }
    // Whole amounts fill the field without decimals, while 12.5 above became 12.50.
    EXPECT_EQ(expenseFormFor(*expense("w", 500, now), now, now).amount, QStringLiteral("500"));
}

TEST(ExpensesModelTest, ReportPeriodsCoverTheWholeDayOrCalendarMonth) {
    const DayBookFigures loss = dayBookFigures(0, 300, 0, {});
    EXPECT_FALSE(loss.isProfit());
    EXPECT_EQ(loss.net(), -300);
    EXPECT_TRUE(dayBookFigures(0, 0, 0, {}).isProfit()) << "nothing at all is a profit of 0";
    // Net is sales less expenses less the third figure: 1000 - 300 - 50 = 650. The breakdown
    // arrives unsorted and comes out largest first.
    const DayBookFigures day = dayBookFigures(1000, 300, 50, {{"Rent", 100}, {"Gas", 150}, {"Salary", 50}});
    EXPECT_EQ(day.net(), 650);
    EXPECT_EQ(day.breakdown.front().first, QStringLiteral("Gas"));
    EXPECT_EQ(day.breakdown.back().first, QStringLiteral("Salary"));
    EXPECT_EQ(breakdownShare(150, 300), 0.5);
    // With a zero total the share is 0, not the result of dividing by zero.
    EXPECT_EQ(breakdownShare(150, 0), 0);

    // The last day is inclusive and held as its midnight. A leap year shows that the month's
    // length comes from the calendar.
    const ReportPeriod feb = monthPeriod(DateTime::local(2028, 2, 3, 14));
    EXPECT_EQ(feb.first, DateTime::local(2028, 2, 1));
    EXPECT_EQ(feb.last, DateTime::local(2028, 2, 29));
    EXPECT_EQ(feb.label, QStringLiteral("February 2028"));
    const ReportPeriod dec = monthPeriod(DateTime::local(2026, 12, 31));
    EXPECT_EQ(dec.last, DateTime::local(2026, 12, 31));
    const ReportPeriod one = dayPeriod(DateTime::local(2025, 3, 5, 18));
    EXPECT_EQ(one.first, DateTime::local(2025, 3, 5));
    EXPECT_EQ(one.label, QStringLiteral("5 Mar 2025"));
    EXPECT_EQ(deleteExpenseText(*expense("Milk", 40, DateTime::now()), "₹40"),
              QStringLiteral("“Milk” — ₹40 will be removed."));
}

}  // namespace
