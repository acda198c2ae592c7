// The atomic order writes between two devices of a zerbano-cloud server on loopback.
#include "cloud/server/server_fixture.h"
#include "core/firebase/firebase_service.h"
#include "features/waiter/order/waiter_order_service.h"

using features::waiter::KotClaim;
using features::waiter::WaiterOrderService;
using namespace server_testing;

namespace {

class LoopbackRaceTest : public ::testing::Test {
protected:
    LoopbackRaceTest() : world(Backend::Sqlite) {
        FirebaseService::resetForTests();
        FirebaseService::hooks() = FirebaseHooks();
        FirebaseService::hooks().sessionValue = [](const QString &key) -> std::optional<QVariant> {
            if (key == QLatin1String("uid")) return QVariant(QStringLiteral("u1"));
            return std::nullopt;
        };
        first = world.device(world.tokens->issue("u1"));
        second = world.device(world.tokens->issue("u1"));
    }
    ~LoopbackRaceTest() override {
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("test over"));
        FirebaseService::hooks() = FirebaseHooks();
        FirebaseService::resetForTests();
    }

    void put(const QString &id, const QVariantMap &data) {
        cloud::Firestore::setInstance(first.db);
        testing_support::runTask(first.db.doc("restaurants/u1/waiter_orders/" + id).set(data));
    }
    QVariantMap stored(const QString &id) { return world.stored("restaurants/u1/waiter_orders/" + id).value_or(QVariantMap{}); }

    // Starts one call on each device at once and waits for both answers.
    template <typename T, typename Call>
    std::pair<T, T> race(Call call) {
        auto a = std::make_shared<std::optional<T>>();
        auto b = std::make_shared<std::optional<T>>();
        auto keep = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
            *out = co_await std::move(t);
        };
        cloud::Firestore::setInstance(first.db);
        keep(call(0), a);
        cloud::Firestore::setInstance(second.db);
        keep(call(1), b);
        EXPECT_TRUE(waitUntil([&] { return a->has_value() && b->has_value(); }));
        return {a->value_or(T{}), b->value_or(T{})};
    }

    ServerWorld world;
    NetDevice first;
    NetDevice second;
};

TEST_F(LoopbackRaceTest, ExactlyOneDeviceWinsEachAtomicWrite) {
    put("rider", {{"id", "rider"}, {"orderType", "Delivery"}, {"status", "placed"}});
    const auto [claimA, claimB] = race<QString>([](int device) {
        return WaiterOrderService::claimDelivery("rider", QString("r%1").arg(device), "Rider");
    });
    EXPECT_EQ(QStringList({claimA, claimB}).count("ok"), 1);
    EXPECT_EQ(QStringList({claimA, claimB}).count("taken"), 1);

    put("choice", {{"id", "choice"}, {"orderType", "Delivery"}, {"status", "awaitingAcceptance"}});
    const auto [accepted, rejected] = race<bool>([](int device) {
        return device == 0 ? WaiterOrderService::acceptDeliveryOrder("choice", 30)
                           : WaiterOrderService::rejectDeliveryOrder("choice", "Ravi", "");
    });
    EXPECT_NE(accepted, rejected);
    EXPECT_EQ(stored("choice").value("status"), QVariant(accepted ? "placed" : "cancelled"));

    put("ticket", {{"id", "ticket"}, {"status", "placed"}});
    const auto [ticketA, ticketB] = race<KotClaim>([](int device) {
        return WaiterOrderService::claimKotPrinted("ticket", QString("dev-%1").arg(device));
    });
    EXPECT_EQ((ticketA == KotClaim::held) + (ticketB == KotClaim::held), 1);
    EXPECT_EQ((ticketA == KotClaim::refused) + (ticketB == KotClaim::refused), 1);
    EXPECT_EQ(stored("ticket").value("kotPrintedBy"), QVariant(ticketA == KotClaim::held ? "dev-0" : "dev-1"));
}

}  // namespace
