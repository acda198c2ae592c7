// The rider's order alert on a manual clock: a chime at once and every 2.5 s, the countdown from
// 30, false at its end, and one answer only.
#include "features/rider/new_order_alert.h"
#include "features/rider/widgets/countdown_ring.h"

#include "core/sound/win_chime.h"
#include "core/utils/clock.h"
#include "core/widgets/overlay_host.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace features::rider;

namespace {

class NewOrderAlertTest : public ::testing::Test {
protected:
    NewOrderAlertTest() {
        // Set before the alert opens, because the first chime sounds at once.
        setChimePlayer([this] { ++chimes; });
        window.resize(393, 851);
        window.show();
        WaiterOrder order;
        order.id = QStringLiteral("WO-1");
        order.orderNumber = QStringLiteral("41");
        order.orderType = QStringLiteral("Delivery");
        // Everything is passed as a parameter and nothing captured: parameters are copied into the
        // coroutine's frame, while captures would die with this temporary lambda at the end of the
        // statement, with the alert still open.
        answer = [](QWidget *from, WaiterOrder o, RestaurantSettings s,
                    std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await showNewOrderAlert(from, o, s, false);
        }(&window, order, RestaurantSettings(), result);
        testing_support::drainEvents();
    }
    // The player points into this fixture, so it is taken out before the fixture goes.
    ~NewOrderAlertTest() override { setChimePlayer({}); }

    // The number is the first line of the label's text; the result is empty once the label is
    // gone.
    QString seconds() const {
        auto *label = window.findChild<QLabel *>(QStringLiteral("riderAlert.seconds"));
        return label ? label->text().section(QLatin1Char('\n'), 0, 0) : QString();
    }
    void advance(int64_t ms) {
        clock->advance(ms);
        testing_support::drainEvents();
    }

    // Declared first and so destroyed last: the window and the pending answer go while the manual
    // clock is still in place.
    ScopedManualClock clock;
    QMainWindow window;
    int chimes = 0;
    // Shared with the alert's caller: an alert still open when the test ends answers as its
    // window goes, after the fixture.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    QCoro::Task<> answer;
};

}  // namespace

TEST_F(NewOrderAlertTest, ChimesEveryTwoAndAHalfSecondsAndAnswersNoAtTheEnd) {
    EXPECT_EQ(chimes, 1);
    EXPECT_EQ(seconds(), QStringLiteral("30"));
    advance(2'499);
    EXPECT_EQ(chimes, 1);
    advance(1);
    EXPECT_EQ(chimes, 2);
    // 27.5 s are left, and the display rounds up.
    EXPECT_EQ(seconds(), QStringLiteral("28"));
    // 2,500 + 27,500 ms is exactly the full 30 s, so the alert closes itself with a no.
    advance(27'500);
    EXPECT_EQ(*result, std::optional<bool>(false));
    const int rung = chimes;
    advance(10'000);
    EXPECT_EQ(chimes, rung) << "no chime after the close";
}

TEST_F(NewOrderAlertTest, ATapJustAsTheCountdownEndsGivesOneAnswer) {
    // Leaves 100 ms. The next advance runs past the end of the countdown, whose no must not
    // replace the yes already given.
    advance(29'900);
    auto *accept = window.findChild<QAbstractButton *>(QStringLiteral("riderAlert.yes"));
    ASSERT_NE(accept, nullptr);
    accept->click();
    advance(1'000);
    testing_support::drainEvents();
    EXPECT_EQ(*result, std::optional<bool>(true));
}

// Rounding up keeps 1 on show until the last millisecond, so 0 appears only when the time is
// really over: 1 ms in, 29.999 s still reads 30.
TEST(AlertSecondsTest, TheCeilingOfWhatIsLeft) {
    EXPECT_EQ(secondsLeft(0), 30);
    EXPECT_EQ(secondsLeft(1), 30);
    EXPECT_EQ(secondsLeft(1'000), 29);
    EXPECT_EQ(secondsLeft(29'999), 1);
    EXPECT_EQ(secondsLeft(30'000), 0);
}

TEST_F(NewOrderAlertTest, TheRingsArcShrinksWithTheTimeLeft) {
    auto *ring = window.findChild<CountdownRing *>(QStringLiteral("riderAlert.ring"));
    ASSERT_NE(ring, nullptr);
    EXPECT_DOUBLE_EQ(ring->remaining(), 1.0);
    advance(15'000);
    EXPECT_NEAR(ring->remaining(), 0.5, 0.01);
    EXPECT_EQ(seconds(), QStringLiteral("15"));
    // Now 29.9 s in: 0.1 / 30 is about 0.003, within the tolerance of zero while the alert is
    // still open.
    advance(14'900);
    EXPECT_NEAR(ring->remaining(), 0.0, 0.01);
}

// The share left is (30,000 - 7,500) / 30,000 = 0.75. At 45,000 ms the same sum would give -0.5,
// so it is held at zero.
TEST(AlertShareTest, FromOneDownToZeroAndNoFurther) {
    EXPECT_DOUBLE_EQ(remainingShare(0), 1.0);
    EXPECT_DOUBLE_EQ(remainingShare(7'500), 0.75);
    EXPECT_DOUBLE_EQ(remainingShare(30'000), 0.0);
    EXPECT_DOUBLE_EQ(remainingShare(45'000), 0.0);
}
