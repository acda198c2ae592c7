// The gateway reading the session box and keeping the local day close through the device's store.
#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// Uses real boxes in a temporary folder. Set-up is done in SetUp because ASSERT needs a function
// returning void, and TearDown closes the database before the folder is removed.
class DeviceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        runTask(DatabaseService::initialize(BoxStorage::Places{root.filePath("local"), root.filePath("docs")}));
        FirebaseService::resetForTests();
    }
    void TearDown() override {
        FirebaseService::resetForTests();
        DatabaseService::shutdown();
    }
    QTemporaryDir root;
    testing_support::BoxDevice device;
};

// Until the session box is open there is no scope at all. An activeBusinessId that is a number is
// ignored and leaves the root; the text " b7 " is trimmed and selects the nested business.
TEST_F(DeviceStoreTest, ScopeComesFromTheSessionBoxOnceItIsOpen) {
    EXPECT_EQ(FirebaseService::restaurantDoc(), std::nullopt);
    box::UntypedBox *session = runTask(DatabaseService::store().openUntypedBox(QStringLiteral("auth_session")));
    runTask(session->put(QStringLiteral("uid"), box::Value(QStringLiteral("u1"))));
    runTask(session->put(QStringLiteral("activeBusinessId"), box::Value(int64_t(7))));
    EXPECT_EQ(FirebaseService::restaurantDoc(), QStringLiteral("restaurants/u1"));
    runTask(session->put(QStringLiteral("activeBusinessId"), box::Value(QStringLiteral(" b7 "))));
    EXPECT_EQ(FirebaseService::restaurantDoc(), QStringLiteral("restaurants/u1/businesses/b7"));
}

TEST_F(DeviceStoreTest, LocalDayCloseIsKeptOnTheDevice) {
    const DateTime at = DateTime::local(2024, 3, 5, 23, 10);
    FirebaseService::setLastLocalDayCloseAt(at);
    // The setter returns before the device has stored the value; draining lets that write finish.
    drainEvents();
    EXPECT_EQ(DatabaseService::localDayCloseAt(), at);
    // Drops the value held in memory, so the next read has to fetch it from the device.
    FirebaseService::resetForTests();
    EXPECT_EQ(FirebaseService::lastLocalDayCloseAt(), at);
    FirebaseService::setLastLocalDayCloseAt(std::nullopt);
    drainEvents();
    EXPECT_EQ(DatabaseService::localDayCloseAt(), std::nullopt);
}

}  // namespace
