// The counter's new-order alert on a manual clock: seeding, the chime, the snack bar, one sheet
// at a time and the 8-second reminder of at most 7 chimes.
#include "features/delivery/delivery_order_alert.h"

#include "core/utils/clock.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace features::delivery;

namespace {

WaiterOrder waiting(const char *id) {
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderNumber = QString::fromLatin1(id).toUpper();
    o.orderType = QStringLiteral("Delivery");
    o.status = OrderStatus::awaitingAcceptance;
    return o;
}

class AlertTest : public ::testing::Test {
protected:
    AlertTest() : alert(hooks()) {}

    DeliveryOrderAlert::Hooks hooks() {
        DeliveryOrderAlert::Hooks h;
        h.deskRole = [this] { return desk; };
        h.chime = [this] { ++chimes; };
        h.snackBar = [this](QString text) { snacks << text; };
        h.openSheet = [this](WaiterOrder order) -> std::optional<QCoro::Task<>> {
            sheets << order.id;
            return [](testing_support::Gate *gate) -> QCoro::Task<> { co_await gate->wait(); }(&sheetGate);
        };
        return h;
    }
    void list(std::vector<WaiterOrder> orders) { alert.onList(&orders); }
    void advance(int64_t ms) { clock->advance(ms); }

    ScopedManualClock clock;
    bool desk = true;
    int chimes = 0;
    QStringList snacks;
    QStringList sheets;
    testing_support::Gate sheetGate;
    DeliveryOrderAlert alert;
};

}  // namespace

TEST_F(AlertTest, OrdersWaitingAtStartChimeOnceThenSevenReminders) {
    list({waiting("a"), waiting("b")});
    EXPECT_EQ(chimes, 1);
    EXPECT_TRUE(snacks.isEmpty());
    EXPECT_TRUE(sheets.isEmpty());
    advance(7'999);
    EXPECT_EQ(chimes, 1);
    advance(1);
    EXPECT_EQ(chimes, 2);
    advance(8'000 * 10);
    EXPECT_EQ(chimes, 8) << "the arrival's chime and at most 7 reminders";
    EXPECT_FALSE(alert.nagRunning());
    list({waiting("a"), waiting("b")});  // the same orders do not restart a used-up reminder
    advance(8'000 * 3);
    EXPECT_EQ(chimes, 8);
}

TEST_F(AlertTest, TheNewestNewOrderGetsTheSheetAndLaterOnesOnlyChime) {
    list({});
    EXPECT_EQ(chimes, 0);
    list({waiting("a"), waiting("b")});
    EXPECT_EQ(chimes, 1);
    EXPECT_EQ(snacks, QStringList{QStringLiteral("New delivery order · #B")});
    EXPECT_EQ(sheets, QStringList{QStringLiteral("b")});
    EXPECT_TRUE(alert.sheetOpen());
    advance(8'000);
    EXPECT_EQ(chimes, 2);
    list({waiting("a"), waiting("b"), waiting("c")});
    EXPECT_EQ(chimes, 3);
    EXPECT_EQ(snacks.size(), 2);
    EXPECT_EQ(sheets.size(), 1) << "one alert sheet at a time";
    advance(7'999);
    EXPECT_EQ(chimes, 3) << "the reminder started again from zero";
    advance(1);
    EXPECT_EQ(chimes, 4);
    sheetGate.release();
    testing_support::drainEvents();
    EXPECT_FALSE(alert.sheetOpen());
}

TEST_F(AlertTest, AcceptingTheOnlyOrderStopsTheReminder) {
    list({});
    list({waiting("a")});
    EXPECT_TRUE(alert.nagRunning());
    list({});
    EXPECT_FALSE(alert.nagRunning());
    advance(8'000 * 3);
    EXPECT_EQ(chimes, 1);
}

TEST_F(AlertTest, NotADeskDeviceStillSeedsButShowsNothing) {
    desk = false;
    list({waiting("a")});
    list({waiting("a"), waiting("b")});
    advance(8'000 * 3);
    EXPECT_EQ(chimes, 0);
    EXPECT_TRUE(snacks.isEmpty());
    EXPECT_TRUE(sheets.isEmpty());
    desk = true;  // the role is read at every event: "b" was seen already
    list({waiting("a"), waiting("b")});
    EXPECT_TRUE(sheets.isEmpty());
    EXPECT_TRUE(alert.nagRunning());
}

// A web order lands before the cloud numbers it: the chime sounds at once, the snack bar and the
// sheet wait for the number (or the order number wait), so the counter never sees two numbers.
TEST_F(AlertTest, AnUnnumberedOrderIsAnnouncedWithTheNumberItGetsNext) {
    constexpr int64_t kWait = features::waiter::order_bounds::kNumberWaitMs;
    const auto unnumbered = [](const char *id) {
        WaiterOrder o = waiting(id);
        o.orderNumber.reset();
        return o;
    };
    list({});
    list({unnumbered("WO-1766812345678")});
    EXPECT_EQ(chimes, 1);
    EXPECT_TRUE(snacks.isEmpty());
    EXPECT_TRUE(sheets.isEmpty());
    WaiterOrder numbered = unnumbered("WO-1766812345678");
    numbered.orderNumber = QStringLiteral("0001");
    list({numbered});
    EXPECT_EQ(snacks, QStringList{QStringLiteral("New delivery order · #0001")});
    EXPECT_EQ(sheets, QStringList{QStringLiteral("WO-1766812345678")});
    sheetGate.release();
    testing_support::drainEvents();

    // No number within the wait: announced as it stands.
    list({numbered, unnumbered("WO-1766812349999")});
    advance(kWait - 1);
    EXPECT_EQ(snacks.size(), 1);
    advance(1);
    EXPECT_EQ(snacks.last(), QStringLiteral("New delivery order · #9999"));
    EXPECT_EQ(sheets.last(), QStringLiteral("WO-1766812349999"));
    sheetGate.release();
    testing_support::drainEvents();

    // Taken at another till before its number came: the snack bar, but no sheet to open.
    const int shown = sheets.size();
    list({numbered, unnumbered("WO-1766812347777")});
    list({numbered});
    EXPECT_EQ(snacks.last(), QStringLiteral("New delivery order · #7777"));
    EXPECT_EQ(sheets.size(), shown);
    advance(kWait);
    EXPECT_EQ(snacks.size(), 3);
}
