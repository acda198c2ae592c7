// The businesses of one owner: listing them for the switcher and creating a new one.
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/memory_storage.h"
#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "models/map_read.h"
#include "support/local_boxes.h"
#include "support/server_writes.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::runTask;

namespace {

// Runs the gateway over the real client library against an in-memory engine. The members are built
// in the order they are declared: the link needs the engine, the store needs the link, and session
// refers into deviceSession. The store's account callback gives no user, so the owner comes from
// the session's uid alone.
class BusinessesTest : public ::testing::Test {
protected:
    BusinessesTest()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())),
          link(std::make_shared<cloud::InProcessTransport>(engine)),
          store(cloud::Firestore::connect(link), [] { return std::optional<QString>(); }) {
        // The service's state is static and outlives each test, so it is cleared on the way in as
        // well as on the way out.
        FirebaseService::resetForTests();
        FirebaseService::setStore(&store);
        session.insert(QStringLiteral("uid"), QStringLiteral("u1"));
    }
    ~BusinessesTest() override {
        // The service holds a plain pointer to store. This body runs before the members are
        // destroyed, so the pointer is dropped while it is still valid.
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }

    void put(const QString &path, const QVariantMap &data) { testing_support::putAsServer(*engine, path, data); }
    // Refuses listing only; a read of the root document still succeeds, which lets the tests tell
    // the two steps of getBusinesses apart.
    void refuseBusinessList() {
        engine->setAccessRule(
            [](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
                if (r.access == cloud::engine::Access::List && r.path.endsWith(QLatin1String("/businesses")))
                    return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("refused"));
                return std::nullopt;
            });
    }
    std::vector<BusinessEntry> businesses() { return runTask(FirebaseService::getBusinesses()); }

    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    std::shared_ptr<cloud::engine::Engine> engine;
    std::shared_ptr<cloud::InProcessTransport> link;
    firebase::ClientCloudStore store;
    testing_support::TestDevice deviceSession;
    QVariantMap &session = deviceSession.session;
    LogCapture log;
};

// The root has the empty id and the flag true. A blank restaurantName counts as none and gives "My
// Restaurant"; b1 shows that restaurantName is trimmed and wins over name; b3 has neither and
// becomes "Restaurant".
TEST_F(BusinessesTest, TheRootComesFirstWithTheNamesTheSwitcherShows) {
    put("restaurants/u1", {{"restaurantName", "   "}});
    put("restaurants/u1/businesses/b1", {{"restaurantName", " Cafe "}, {"name", "ignored"}});
    put("restaurants/u1/businesses/b2", {{"name", "Kiosk"}});
    put("restaurants/u1/businesses/b3", {{"createdAt", 1}});

    const std::vector<BusinessEntry> want{
        {"", "My Restaurant", true}, {"b1", "Cafe", false}, {"b2", "Kiosk", false}, {"b3", "Restaurant", false}};
    EXPECT_EQ(businesses(), want);
}

// When the nested list is refused, the root is still offered, and the active business is added
// from what the device knows: its id from the session, trimmed from " b9 " to "b9", and its name
// from the local settings. Once the settings are cleared, the fixed text "This restaurant" stands
// in.
TEST_F(BusinessesTest, AnUnreadableListStillOffersTheBusinessInUse) {
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}});
    refuseBusinessList();
    runTask(DatabaseService::settingsBox().put(QString::fromLatin1(DatabaseService::kSettingsKey),
                                               RestaurantSettings{.restaurantName = QStringLiteral(" Bistro ")}));

    EXPECT_EQ(businesses(), (std::vector<BusinessEntry>{{"", "Spice Garden", true}}));
    EXPECT_TRUE(log.contains("getBusinesses: nested list skipped: permission-denied"));

    session.insert(QStringLiteral("activeBusinessId"), QStringLiteral(" b9 "));
    EXPECT_EQ(businesses(), (std::vector<BusinessEntry>{{"", "Spice Garden", true}, {"b9", "Bistro", false}}));

    runTask(DatabaseService::settingsBox().clear());
    EXPECT_EQ(businesses().back(), (BusinessEntry{"b9", "This restaurant", false}));
}

TEST_F(BusinessesTest, TheRootMustAnswerWithinEightSeconds) {
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}});
    // The answer would take 8,500 ms, half a second past the limit.
    link->setLatencyMs(8'500);
    auto listing = FirebaseService::getBusinesses();
    bool failed = false;
    bool done = false;
    // The lambda captures nothing and takes all it needs as parameters, because a coroutine's
    // parameters are kept in its frame while captures would die with the temporary closure. It
    // runs beside the test so that the clock can be moved while the listing waits.
    [](QCoro::Task<std::vector<BusinessEntry>> t, bool *failed, bool *done) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const cloud::Error &e) {
            *failed = e.code() == cloud::ErrorCode::DeadlineExceeded;
        }
        *done = true;
    }(std::move(listing), &failed, &done);
    // Stops one millisecond short, so the next step of 1 ms pins the limit at exactly 8,000.
    clock->advance(7'999);
    testing_support::drainEvents();
    EXPECT_FALSE(done);
    clock->advance(1);
    testing_support::drainEvents();
    EXPECT_TRUE(done);
    EXPECT_TRUE(failed);
    clock->advance(1'000);  // the late answer changes nothing
    testing_support::drainEvents();
}

// Unlike a refused list, a name of the wrong kind is not swallowed. The broken document is still
// there in the second half, yet without a uid the result is an empty list, since no root is read.
TEST_F(BusinessesTest, ANameOfTheWrongKindReachesTheCaller) {
    put("restaurants/u1", {{"restaurantName", 42}});
    EXPECT_THROW(businesses(), MapReadError);
    session.clear();
    EXPECT_TRUE(businesses().empty());
}

TEST_F(BusinessesTest, ANewBusinessLivesUnderTheOwnersRootWithItsTrimmedName) {
    // b1 is active, but the new business must land beside it under restaurants/u1, not beneath it.
    session.insert(QStringLiteral("activeBusinessId"), QStringLiteral("b1"));
    const std::optional<QString> id = runTask(FirebaseService::createBusiness(QStringLiteral("  Night Kitchen ")));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 20);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{20}$")).match(*id).hasMatch());
    const auto doc = engine->storage().get(QStringLiteral("restaurants/u1/businesses/") + *id);
    ASSERT_TRUE(doc && doc->exists);
    // QVariantMap hands out its keys sorted, so the expected list is alphabetical.
    EXPECT_EQ(doc->data.keys(), (QStringList{"createdAt", "id", "name"}));
    EXPECT_EQ(doc->data.value("id"), QVariant(*id));
    EXPECT_EQ(doc->data.value("name"), QVariant("Night Kitchen"));
    EXPECT_TRUE(doc->data.value("createdAt").canConvert<cloud::Timestamp>());
    EXPECT_NE(runTask(FirebaseService::createBusiness(QStringLiteral("x"))), id);
}

// Both cases return nothing, but only the refused write is logged; a missing owner is silent.
TEST_F(BusinessesTest, NoOwnerOrAFailedWriteCreatesNothing) {
    session.clear();
    EXPECT_EQ(runTask(FirebaseService::createBusiness(QStringLiteral("Cafe"))), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());

    session.insert(QStringLiteral("uid"), QStringLiteral("u1"));
    engine->setAccessRule(
        [](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
            // Refusing just Create is enough, as a new business is a document that did not exist
            // before.
            if (r.access == cloud::engine::Access::Create)
                return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("refused"));
            return std::nullopt;
        });
    EXPECT_EQ(runTask(FirebaseService::createBusiness(QStringLiteral("Cafe"))), std::nullopt);
    EXPECT_TRUE(log.contains("createBusiness failed: permission-denied"));
}

}  // namespace
