// A seat's MOVE SEAT and its PAY AT COUNTER from two devices at once, each its own cloud client on
// one engine: exactly one lands, the other changes nothing and shows its failure message.

#include "features/waiter/order/order_world.h"
#include "features/waiter_tablet/bills/seat_bill_actions.h"
#include "features/waiter_tablet/bills/table_bills_model.h"

#include "core/firebase/cloud_client_provider.h"
#include "core/state/provider_container.h"

using namespace order_testing;
using namespace features::waiter_tablet;

namespace {

// The seat as both devices saw it: table 1, seat 2, a first round and a later one.
class SeatRaceTest : public OrderWorld {
protected:
    SeatRaceTest() {
        WaiterOrder first = order("r1", OrderStatus::ready, 1, 2);
        first.createdAt = DateTime::now().addSeconds(-120);
        WaiterOrder later = order("r2", OrderStatus::placed, 1, 2);
        later.parentOrderId = QStringLiteral("r1");
        put(first);
        put(later);
        seat = {first, later};
    }

    // The tablet's MOVE SEAT to table 2, seat 1: its message, as the table bills sheet shows it.
    QCoro::Task<QString> moveToTable2() {
        const utils::Result<> moved = co_await service().moveOrders(seat, 1, 2);
        co_return moveMessage(moved.ok(), 1, 2, 1);
    }
    // PAY AT COUNTER on the device in use, through that device's own container: empty when
    // closed, else the message the seat bill sheet shows.
    QCoro::Task<QString> payAtCounter() {
        state::ProviderContainer device({cloudClientProvider.overrideWithValue(cloud::Firestore::instance())});
        auto closing = closeSeatAtCounter(device.read(seatBillServicesProvider), seat);
        const utils::Result<> closed = co_await closing;
        co_return closed ? QString() : closed.failure().message;
    }

    bool movedWhole() const {
        for (const QString id : {"r1", "r2"}) {
            const QVariantMap o = storedOrder(id);
            if (o.value("tableNumber").toLongLong() != 2 || o.value("seatNumber").toLongLong() != 1 ||
                o.value("status").toString() == QLatin1String("completed"))
                return false;
        }
        return true;
    }
    bool closedWhereSeen() const {
        for (const QString id : {"r1", "r2"}) {
            const QVariantMap o = storedOrder(id);
            if (o.value("tableNumber").toLongLong() != 1 || o.value("seatNumber").toLongLong() != 2 ||
                o.value("status").toString() != QLatin1String("completed") ||
                o.value("closeBatchId").toString() != QLatin1String("r1"))
                return false;
        }
        return true;
    }
    bool untouched() const {
        return storedOrder("r1").value("status") == QVariant("ready") &&
               storedOrder("r2").value("status") == QVariant("placed") &&
               storedOrder("r1").value("tableNumber").toLongLong() == 1 &&
               storedOrder("r2").value("tableNumber").toLongLong() == 1;
    }

    std::vector<WaiterOrder> seat;
};

const QString kMoved = QStringLiteral("Moved to Table 2, seat 1.");
const QString kMoveFailed = QStringLiteral("Could not move. Try again.");

TEST_F(SeatRaceTest, AMoveAndAPayAtCounterStartedTogetherLandOneOfThem) {
    use(tablet);
    auto move = start(moveToTable2());
    use(till);
    auto close = start(payAtCounter());
    settle();
    ASSERT_TRUE(move->has_value() && close->has_value());
    const bool moveWon = **move == kMoved;
    const bool closeWon = (*close)->isEmpty();
    EXPECT_NE(moveWon, closeWon) << "move: " << (*move)->toStdString() << "; close: " << (*close)->toStdString();
    if (moveWon) {
        EXPECT_EQ(**close, kCloseFailed);
        EXPECT_TRUE(movedWhole());
    } else {
        EXPECT_EQ(**move, kMoveFailed);
        EXPECT_TRUE(closedWhereSeen());
    }
}

// The two ways the race can fall when the second device reads after the first has written.
TEST_F(SeatRaceTest, APayAtCounterFromTheSeatAsItWasBeforeAMoveClosesNothing) {
    use(tablet);
    ASSERT_EQ(run(moveToTable2()), kMoved);
    use(till);
    EXPECT_EQ(run(payAtCounter()), kCloseFailed);
    EXPECT_TRUE(movedWhole()) << "the moved rounds belong to table 2 now, open";
}

TEST_F(SeatRaceTest, AMoveFromTheSeatAsItWasBeforeItClosedMovesNothing) {
    use(till);
    ASSERT_EQ(run(payAtCounter()), QString());
    use(tablet);
    EXPECT_EQ(run(moveToTable2()), kMoveFailed);
    EXPECT_TRUE(closedWhereSeen());
}

TEST_F(SeatRaceTest, ASecondMoveFromTheSeatAsItWasMovesNothing) {
    use(tablet);
    ASSERT_EQ(run(moveToTable2()), kMoved);
    use(till);
    const utils::Result<> again = run(service().moveOrders(seat, 1, 3));
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(movedWhole()) << "neither round follows the stale move to table 3";
}

TEST_F(SeatRaceTest, TwoTabletsClosingOneSeatAtOnceMakeOneBatch) {
    const Device other = device();
    use(tablet);
    auto first = start(payAtCounter());
    use(other);
    auto second = start(payAtCounter());
    settle();
    ASSERT_TRUE(first->has_value() && second->has_value());
    EXPECT_NE((*first)->isEmpty(), (*second)->isEmpty());
    EXPECT_EQ((*first)->isEmpty() ? **second : **first, kCloseFailed);
    EXPECT_TRUE(closedWhereSeen());
}

TEST_F(SeatRaceTest, NothingChangesWhenNeitherWriteCanLand) {
    // Both devices offline: the reads fail, nothing is queued over the seat.
    tablet.link->setOnline(false);
    till.link->setOnline(false);
    use(tablet);
    auto move = start(moveToTable2());
    use(till);
    auto close = start(payAtCounter());
    advance(features::waiter::order_bounds::kFetchMs + 100);
    ASSERT_TRUE(move->has_value() && close->has_value());
    EXPECT_EQ(**move, kMoveFailed);
    EXPECT_EQ(**close, kCloseFailed);
    tablet.link->setOnline(true);
    till.link->setOnline(true);
    advance(1000);
    EXPECT_TRUE(untouched());
}

}  // namespace
