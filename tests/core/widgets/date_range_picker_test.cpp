/*
 * Tests picking a date range in two layers. DateRangeSelection is fed taps or an earlier range
 * with no window, and must keep what it holds inside the limits. The dialog is then opened through
 * the pickDateRange coroutine, whose answer is read once a button or Escape has closed it and the
 * events are drained.
 */
#include "core/widgets/app_button.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/overlay_host.h"
#include "support/test_support.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::drainEvents;

// The year is fixed at 2026, so cases that need 2025 spell out their QDate.
QDate d(int month, int day) { return QDate(2026, month, day); }

// 1 January to 30 June 2026, at most 31 days at once.
const DateRangeLimits kLimits{d(1, 1), d(6, 30), 31};

// range is what the selection holds after the taps, finished whether it counts as whole. The two
// differ for a single tap, which already gives a one-day range but leaves the end open.
struct TapCase {
    const char *name;
    std::vector<QDate> taps;
    std::optional<DateRange> range;
    bool finished;
};

TEST(DateRangeSelection, TapsPickARangeWithinTheLimits) {
    // Both ends count towards the 31 days: 1 to 31 March is exactly 31 and is kept, while 1 April
    // would make 32, so that tap becomes a new start.
    const std::vector<TapCase> cases = {
        {"nothing tapped", {}, std::nullopt, false},
        {"a start alone is one day", {d(3, 5)}, DateRange{d(3, 5), d(3, 5)}, false},
        {"start then end", {d(3, 5), d(3, 9)}, DateRange{d(3, 5), d(3, 9)}, true},
        {"the same day twice", {d(3, 5), d(3, 5)}, DateRange{d(3, 5), d(3, 5)}, true},
        {"an earlier second day starts again", {d(3, 9), d(3, 5)}, DateRange{d(3, 5), d(3, 5)}, false},
        {"a tap after a whole range starts a new one", {d(3, 5), d(3, 9), d(4, 2)}, DateRange{d(4, 2), d(4, 2)}, false},
        {"exactly the longest range", {d(3, 1), d(3, 31)}, DateRange{d(3, 1), d(3, 31)}, true},
        {"one day past the longest starts again", {d(3, 1), d(4, 1)}, DateRange{d(4, 1), d(4, 1)}, false},
        {"a day before the earliest is ignored", {d(1, 1).addDays(-1)}, std::nullopt, false},
        {"a day after the latest is ignored", {d(6, 25), d(7, 1)}, DateRange{d(6, 25), d(6, 25)}, false},
        {"the edges themselves", {d(1, 1), d(1, 31)}, DateRange{d(1, 1), d(1, 31)}, true},
    };
    for (const TapCase &c : cases) {
        DateRangeSelection s(kLimits);
        for (const QDate &day : c.taps) s.tap(day);
        EXPECT_EQ(s.range(), c.range) << c.name;
        EXPECT_EQ(s.isFinished(), c.finished) << c.name;
    }
}

TEST(DateRangeSelection, AnEarlierRangeIsShownWithinTodaysLimits) {
    struct Case {
        const char *name;
        std::optional<DateRange> initial;
        std::optional<DateRange> shown;
    };
    // A range is cut to the limits, and an overlong one loses its end: 1 February plus 30 days is
    // 3 March, the 31st day. With no day inside the limits nothing is shown.
    const std::vector<Case> cases = {
        {"inside", DateRange{d(2, 1), d(2, 10)}, DateRange{d(2, 1), d(2, 10)}},
        {"given back to front", DateRange{d(2, 10), d(2, 1)}, DateRange{d(2, 1), d(2, 10)}},
        {"starting before the earliest", DateRange{QDate(2025, 12, 20), d(1, 5)}, DateRange{d(1, 1), d(1, 5)}},
        {"ending after the latest", DateRange{d(6, 20), d(7, 20)}, DateRange{d(6, 20), d(6, 30)}},
        {"longer than allowed keeps its start", DateRange{d(2, 1), d(5, 1)}, DateRange{d(2, 1), d(3, 3)}},
        {"wholly before the earliest", DateRange{QDate(2025, 10, 1), QDate(2025, 10, 9)}, std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(DateRangeSelection(kLimits, c.initial).range(), c.shown) << c.name;
}

TEST(DateRangeSelection, AnyLengthWithoutALongestRange) {
    // A longest length of 0 means no bound, so the whole span can be taken: 31 + 28 + 31 + 30 + 31
    // + 30 = 181 days, both ends counted.
    DateRangeSelection s({d(1, 1), d(6, 30), 0});
    s.tap(d(1, 1));
    s.tap(d(6, 30));
    EXPECT_EQ(s.range(), (DateRange{d(1, 1), d(6, 30)}));
    EXPECT_EQ(s.range()->days(), 181);
    EXPECT_EQ(s.summary(), QStringLiteral("1 Jan – 30 Jun 2026"));
}

struct Picker : ::testing::Test {
    QMainWindow window;
    void SetUp() override {
        window.setCentralWidget(new QLabel(QStringLiteral("page")));
        window.resize(1000, 700);
        window.show();
    }
    // The picker on top (a closed one may linger until its deletion runs).
    DateRangePickerDialog *dialog() { return qobject_cast<DateRangePickerDialog *>(OverlayHost::of(&window)->top()); }
    AppButton *button(const char *name) { return dialog()->findChild<AppButton *>(QString::fromLatin1(name)); }
};

TEST_F(Picker, SaveAnswersTheTappedRangeAndCancelAnswersNothing) {
    // Two layers of optional: the outer one is empty until the coroutine has finished, the inner
    // one is empty when no range was chosen.
    std::optional<std::optional<DateRange>> answer;
    // The coroutine runs up to its co_await and returns, so the test goes on with the dialog open.
    // It reaches answer through the lambda's captures, so the lambda must stay alive until the
    // answer is in.
    auto pick = [&](std::optional<DateRange> initial) -> QCoro::Task<void> {
        answer = co_await pickDateRange(&window, kLimits, initial);
    };
    pick(std::nullopt);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(button("dateRangePicker.save")->isEnabled());  // nothing picked yet
    dialog()->tapDay(d(5, 4));
    dialog()->tapDay(d(5, 10));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("dateRangePicker.summary"))->text(),
              QStringLiteral("4 May – 10 May 2026"));
    QTest::mouseClick(button("dateRangePicker.save"), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (DateRange{d(5, 4), d(5, 10)}));

    // Emptied so that the check below proves a second answer came, not the first one left over.
    answer.reset();
    pick(DateRange{d(2, 1), d(2, 3)});
    EXPECT_EQ(dialog()->selection().range(), (DateRange{d(2, 1), d(2, 3)}));
    dialog()->tapDay(d(2, 20));
    QTest::mouseClick(button("dateRangePicker.cancel"), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST_F(Picker, TheCalendarOffersOnlyTheLimitsAndClicksPickDays) {
    std::optional<std::optional<DateRange>> answer;
    auto pick = [&]() -> QCoro::Task<void> { answer = co_await pickDateRange(&window, kLimits); };
    pick();
    QCalendarWidget *calendar = dialog()->calendar();
    EXPECT_EQ(calendar->minimumDate(), d(1, 1));
    EXPECT_EQ(calendar->maximumDate(), d(6, 30));
    // The signal is raised directly in place of a click on a day cell; 30 June is the last allowed
    // day and must still count.
    emit calendar->clicked(d(6, 29));
    emit calendar->clicked(d(6, 30));
    EXPECT_EQ(dialog()->selection().range(), (DateRange{d(6, 29), d(6, 30)}));
    QTest::keyClick(dialog(), Qt::Key_Escape);  // dismissed: nothing
    drainEvents();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

}  // namespace
