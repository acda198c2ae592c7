// The gateway over the cloud client library: two devices, each a client with its own link to
// one in-process engine.
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/memory_storage.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/inventory_gateway.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "gateway_fixture.h"
#include "models/inventory.h"
#include "models/menu.h"
#include "support/test_support.h"

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// Each device has a link of its own, so one can go offline while the other stays connected.
struct Device {
    std::shared_ptr<cloud::InProcessTransport> link;
    std::unique_ptr<firebase::ClientCloudStore> store;
};

// Both devices act for the same owner, u1, and share nothing but the engine. The service is static
// and talks to one store at a time, so a test plays the other device by calling use().
class ClientGatewayTest : public ::testing::Test {
protected:
    ClientGatewayTest()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())) {
        FirebaseService::resetForTests();
        till = device();
        owner = device();
        use(till);
    }
    ~ClientGatewayTest() override {
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }
    Device device() {
        Device d;
        d.link = std::make_shared<cloud::InProcessTransport>(engine);
        d.store = std::make_unique<firebase::ClientCloudStore>(cloud::Firestore::connect(d.link),
                                                               [] { return std::optional<QString>("u1"); });
        return d;
    }
    // Only the pointer is handed over; the device must outlive its use, which is why the
    // destructor takes it back first.
    void use(Device &d) { FirebaseService::setStore(d.store.get()); }
    // Looks into the engine itself, so a write still queued in a client does not show up here.
    std::optional<QVariantMap> stored(const QString &path) const {
        auto doc = engine->storage().get(path);
        if (!doc || !doc->exists) return std::nullopt;
        return doc->data;
    }

    ScopedManualClock clock;
    std::shared_ptr<cloud::engine::Engine> engine;
    Device till;
    Device owner;
    testing_support::TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};
    LogCapture log;
};

// The owner's stream is opened before the service is switched to the till. The subscription stays
// with the owner's store, so the item must travel from the till through the engine to arrive.
TEST_F(ClientGatewayTest, MenuPushedOnOneDeviceReachesTheOthersStream) {
    use(owner);
    std::vector<QStringList> seen;
    auto sub = FirebaseService::menuItemsStream().listen([&](const CloudList<MenuItem> &list) {
        QStringList names;
        for (const MenuItem &m : list.items) names << m.name;
        seen.push_back(names);
    });
    drainEvents();
    use(till);
    MenuItem item;
    item.id = "m1";
    item.name = "Tea";
    runTask(FirebaseService::syncMenuItem(item));
    drainEvents();
    ASSERT_FALSE(seen.empty());
    // Only the last list is compared, since the stream may report an empty one before the push.
    EXPECT_EQ(seen.back(), QStringList{"Tea"});
    EXPECT_EQ(stored("restaurants/u1/menu_items/m1")->value("name"), QVariant("Tea"));
}

// A reading never falls back on what this device already knows: offline it is {false, 0}, although
// 3 has just been pushed and read. A push that returns false is merely unconfirmed. It gives up
// waiting after 8 seconds, yet the 5 stays queued and reaches the engine once the link is back.
TEST_F(ClientGatewayTest, CountersAreReadOnlyFromTheServer) {
    EXPECT_TRUE(runTask(FirebaseService::pushBillingCounters(3)));
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{true, 3}));

    till.link->setOnline(false);
    drainEvents();
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{false, 0}));

    // Started without waiting for its end; runTask could not finish, because the deadline passes
    // only when the clock is advanced below.
    auto pushed = startValue(FirebaseService::pushBillingCounters(5));
    drainEvents();
    clock->advance(8'000);
    drainEvents();
    ASSERT_TRUE(pushed->has_value());
    EXPECT_FALSE(**pushed);
    EXPECT_TRUE(log.contains("pushBillingCounters failed: deadline-exceeded"));
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{false, 0}));

    till.link->setOnline(true);
    drainEvents();
    EXPECT_EQ(stored("restaurants/u1")->value("billingCounters"), QVariant(qlonglong(5)));
    EXPECT_EQ(runTask(FirebaseService::readBillingCounters()), (BillingCountersReading{true, 5}));
}

// After 15 seconds without an answer the batch is reported as queued, not failed. The engine has
// nothing until the link returns; then the owner's stream shows the one request.
TEST_F(ClientGatewayTest, RequestBatchQueuedOfflineReachesTheOwner) {
    till.link->setOnline(false);
    drainEvents();
    InventoryRequest r;
    r.id = "r1";
    r.itemName = "Rice";
    r.qty = 2;
    r.status = "pending";
    auto done = startValue(firebase::stock::submitRequests({r}));
    drainEvents();
    clock->advance(15'000);
    drainEvents();
    EXPECT_EQ(*done, firebase::stock::RequestsSent::queued);
    EXPECT_TRUE(log.contains("submitInventoryRequests: no answer within 15000 ms; queued offline"));
    EXPECT_FALSE(stored("restaurants/u1/inventory_requests/r1"));

    use(owner);
    std::vector<std::size_t> sizes;
    auto sub = FirebaseService::streamInventoryRequests().listen(
        [&](const std::vector<InventoryRequest> &list) { sizes.push_back(list.size()); });
    till.link->setOnline(true);
    drainEvents();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), 1u);
}

// A store built without a client looks up the shared Firestore instance on each call. The same
// appStore therefore fails while the instance is not started and works as soon as a connected one
// is set.
TEST_F(ClientGatewayTest, ApplicationStoreIsTakenAtEveryCall) {
    firebase::ClientCloudStore appStore;
    FirebaseService::setStore(&appStore);
    // The instance is shared by the whole process and is put back before the last check.
    const cloud::Firestore before = cloud::Firestore::instance();
    cloud::Firestore::setInstance(cloud::Firestore::notStarted(QStringLiteral("no cloud")));
    runTask(FirebaseService::setActiveMealPeriod(QStringLiteral("Lunch")));
    EXPECT_TRUE(log.contains("setActiveMealPeriod failed: unavailable"));

    cloud::Firestore::setInstance(cloud::Firestore::connect(till.link));
    runTask(FirebaseService::setActiveMealPeriod(QStringLiteral("Dinner")));
    cloud::Firestore::setInstance(before);
    EXPECT_EQ(stored("restaurants/u1")->value("activeMealPeriod"), QVariant("Dinner"));
}

}  // namespace
