// The atomic order writes between two devices of a zerbano-cloud server on loopback.
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/loopback_world.h"

using features::waiter::KotClaim;
using testing_support::succeeded;
using features::waiter::WaiterOrderService;

namespace {

// Puts two clients of one server side by side, so a race is settled by the server and not within
// one client.
class LoopbackRaceTest : public testing_support::LoopbackWorld {
protected:
    void put(const QString &id, const QVariantMap &data) {
        testing_support::runTask(first.db.doc("restaurants/u1/waiter_orders/" + id).set(data));
    }
    // A missing document reads as an empty map, so a check on its fields fails instead of
    // crashing.
    QVariantMap stored(const QString &id) { return world.stored("restaurants/u1/waiter_orders/" + id).value_or(QVariantMap{}); }
    // Each device's order service, on its own client.
    const WaiterOrderService &on(int device) const { return device == 0 ? firstOrders : secondOrders; }

    // Built from the base class's clients, which exist before these members do.
    const WaiterOrderService firstOrders = features::waiter::deviceOrderService(first.db);
    const WaiterOrderService secondOrders = features::waiter::deviceOrderService(second.db);
};

TEST_F(LoopbackRaceTest, ExactlyOneDeviceWinsEachAtomicWrite) {
    // Two riders' claims race in the server's claimDelivery (tests/cloud/functions).
    put("choice", {{"id", "choice"}, {"orderType", "Delivery"}, {"status", "awaitingAcceptance"}});
    // Device 0 accepts while device 1 rejects the same waiting order. Just one may succeed, and
    // the stored status must be that one's: a late write by the loser would show up below.
    const auto [accepted, rejected] = race<bool>([this](int device) {
        return succeeded(device == 0 ? on(0).acceptDeliveryOrder("choice", 30)
                                     : on(1).rejectDeliveryOrder("choice", "Ravi", ""));
    });
    EXPECT_NE(accepted, rejected);
    EXPECT_EQ(stored("choice").value("status"), QVariant(accepted ? "placed" : "cancelled"));

    put("ticket", {{"id", "ticket"}, {"status", "placed"}});
    const auto [ticketA, ticketB] = race<KotClaim>(
        [this](int device) { return on(device).claimKotPrinted("ticket", QString("dev-%1").arg(device)); });
    // The comparisons add up as 0 or 1. One held and one refused leaves no room for a third answer
    // such as assumed.
    EXPECT_EQ((ticketA == KotClaim::held) + (ticketB == KotClaim::held), 1);
    EXPECT_EQ((ticketA == KotClaim::refused) + (ticketB == KotClaim::refused), 1);
    EXPECT_EQ(stored("ticket").value("kotPrintedBy"), QVariant(ticketA == KotClaim::held ? "dev-0" : "dev-1"));
}

}  // namespace
