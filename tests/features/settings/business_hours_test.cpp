/*
 * Checks how a week of opening hours is read from stored strings, edited on screen and written
 * back. The model tests pass text through the read and write functions, and the screen test closes
 * a day, picks a time in the dialog and saves. Edits reach the screen's week at once, but the
 * record is compared after the save.
 */
#include "features/settings/business_hours_model.h"
#include "features/settings/business_hours_screen.h"
#include "features/settings/time_picker_dialog.h"
#include "page_fixture.h"

#include <QTimeEdit>

namespace {

using namespace features::settings;

// Reading is lenient and writing normalises. "9-17:30" gains its zeros, "10:00" has no closing
// time and gets 22:00, and "12:ab" keeps the hour with minute 0. A closing time before the
// opening, as in "7:5-1:2", is kept, and days missing from the list get the default hours.
TEST(BusinessHoursModel, ReadsStoredDaysAndWritesSevenEntries) {
    struct Case {
        QStringList stored;
        QStringList written;
    } cases[] = {
        {{}, QStringList(7, "09:00-22:00")},
        {{"Closed", " CLOSED ", "9-17:30", "10:00", "", "7:5-1:2", "closed"},
         {"closed", "closed", "09:00-17:30", "10:00-22:00", "09:00-22:00", "07:05-01:02", "closed"}},
        {{"x:y-abc", "12:ab-23:59"}, {"09:00-22:00", "12:00-23:59", "09:00-22:00", "09:00-22:00", "09:00-22:00",
                                      "09:00-22:00", "09:00-22:00"}},
    };
    for (const Case &c : cases) EXPECT_EQ(writeBusinessWeek(readBusinessWeek(c.stored)), c.written) << c.stored.join('|').toStdString();
}

// Stored "closed" carries no times, so such a day reads with the defaults 9:00 and 22:00 behind
// it. Within a session the switch changes just the flag, so 08:30-21:15 survives closing and
// reopening.
TEST(BusinessHoursModel, AClosedDayKeepsItsTimesBehindTheSwitch) {
    BusinessWeek week = readBusinessWeek({"closed", "08:30-21:15"});
    EXPECT_TRUE(week[0].closed);
    EXPECT_EQ(week[0].open, (DayTime{9, 0}));
    EXPECT_EQ(week[0].close, (DayTime{22, 0}));
    week[1].closed = true;
    week[1].closed = false;
    EXPECT_EQ(writeBusinessWeek(week)[1], "08:30-21:15");
    EXPECT_EQ(formatDayTime(parseDayTime("25:70", 9)), "25:70");  // read as it stands
}

class BusinessHoursScreenTest : public settings_test::PageFixture {};

TEST_F(BusinessHoursScreenTest, ClosesADayPicksATimeAndSavesTheWeek) {
    start(RestaurantSettings{.businessHours = {"9-17:30", "closed"}});
    auto *screen = show(new BusinessHoursScreen(*container_));
    ASSERT_NE(find("businessHours.1.open"), nullptr);
    EXPECT_FALSE(find<QAbstractButton>("businessHours.1.open")->isChecked());
    const auto shown = [&](const char *name) {
        QWidget *w = find(name);
        // Visibility is judged relative to the screen, so it does not depend on the screen's own
        // window being shown. A missing widget counts as not shown.
        return w && w->isVisibleTo(screen);
    };
    EXPECT_FALSE(shown("businessHours.1.from"));  // closed: "Closed" instead of the chips
    EXPECT_TRUE(shown("businessHours.0.from"));

    click("businessHours.6.open");  // Sunday off
    EXPECT_FALSE(shown("businessHours.6.from"));

    click("businessHours.0.to");
    ASSERT_EQ(overlays(), 1);
    auto *edit = find<QTimeEdit>("timePicker.time");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->time(), QTime(17, 30));
    edit->setTime(QTime(18, 45));
    click("timePicker.ok");
    EXPECT_EQ(screen->week()[0].close, (DayTime{18, 45}));

    click("businessHours.2.from");
    click("timePicker.cancel");
    // Cancelling the picker leaves the default opening time as it was.
    EXPECT_EQ(screen->week()[2].open, (DayTime{9, 0}));

    click("businessHours.save");
    testing_support::drainEvents();
    // Day 0 carries the picked closing time, day 1 was stored closed, day 6 was switched off, and
    // the rest are defaults because two entries were stored.
    const QStringList expected = {"09:00-18:45", "closed",      "09:00-22:00", "09:00-22:00",
                                  "09:00-22:00", "09:00-22:00", "closed"};
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->businessHours, expected);
    EXPECT_EQ(snackText(), "Business hours saved");
}

}  // namespace
