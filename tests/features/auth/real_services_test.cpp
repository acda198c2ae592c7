/*
 * Runs the session's device side and its document store over the application's own storage layers
 * instead of fakes. The fixture opens the local database in a temporary folder and installs a
 * Firestore client whose transport reaches an in-memory engine within the process. Both are shared
 * through static access, so the constructor sets them up and the destructor takes them down around
 * each test.
 */
#include "features/auth/firestore_documents.h"
#include "features/auth/local_session_device.h"

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/value/timestamp.h"
#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/device/device_info_service.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using testing_support::runTask;

// One device with its local store in a temporary folder and a cloud engine in memory.
class RealServices : public ::testing::Test {
protected:
    RealServices() {
        runTask(DatabaseService::initialize(BoxStorage::Places{folder.path(), QString()}));
        auto engine = std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>());
        // Requests are made as owner-1, the id that the document path in the merge test uses.
        cloud::Firestore::setInstance(cloud::Firestore::connect(
            std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("owner-1"), {}, false})));
    }
    // This body runs before folder is destroyed, so the database shuts down while its files still
    // exist. Replacing the client keeps later tests from reaching this engine through the shared
    // instance.
    ~RealServices() override {
        cloud::Firestore::setInstance(cloud::Firestore::notStarted(QStringLiteral("the test ended")));
        DatabaseService::shutdown();
        DeviceInfoService::resetForTests();
    }
    QTemporaryDir folder;
};

TEST_F(RealServices, DeviceSideUsesTheLocalStoreTheSettingsAndTheDeviceId) {
    LocalSessionDevice device;
    box::UntypedBox *box = runTask(device.sessionBox());
    EXPECT_EQ(box->name(), QStringLiteral("auth_session"));
    EXPECT_EQ(runTask(device.sessionBox()), box);  // opened once, then kept
    runTask(device.seedCountry(QStringLiteral("AE")));
    // Reading through a separate SettingsRepository shows that the country reached the shared
    // settings.
    EXPECT_EQ(SettingsRepository().getSettings()->country, QStringLiteral("AE"));
    const QString id = runTask(device.deviceId());
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(runTask(device.deviceId()), id);
}

TEST_F(RealServices, DocumentMergesKeepOtherDevicesAndStampTheServerTime) {
    FirestoreDocuments documents(cloud::Firestore::instance());
    EXPECT_FALSE(runTask(documents.getDocument(QStringLiteral("users/owner-1"))));
    runTask(documents.mergeDocument(QStringLiteral("users/owner-1"),
                                    QVariantMap{{"activeBusinessByDevice", QVariantMap{{"till-a", "biz-1"}}}}, {}));
    // Nested maps merge key by key, so till-b joins till-a; replacing the whole map would lose
    // till-a's business. lastLoginAt is passed by name only, as the server supplies its value.
    runTask(documents.mergeDocument(
        QStringLiteral("users/owner-1"),
        QVariantMap{{"name", "Asha"}, {"activeBusinessByDevice", QVariantMap{{"till-b", "biz-2"}}}},
        {QStringLiteral("lastLoginAt")}));
    const auto user = runTask(documents.getDocument(QStringLiteral("users/owner-1")));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->value("name"), QVariant("Asha"));
    EXPECT_EQ(user->value("activeBusinessByDevice").toMap(), (QVariantMap{{"till-a", "biz-1"}, {"till-b", "biz-2"}}));
    EXPECT_EQ(user->value("lastLoginAt").metaType(), QMetaType::fromType<cloud::Timestamp>());
}

}  // namespace
