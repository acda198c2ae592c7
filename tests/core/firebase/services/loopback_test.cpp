// The gateway against zerbano-cloud's own server on loopback, reached over the network as a
// device would: an owner signs in by phone, writes the restaurant, restores it into empty
// boxes, syncs back, and calls the server functions and the file storage.
#include "cloud/auth/auth_failure.h"
#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/services/client_services.h"
#include "core/utils/log.h"
#include "support/local_boxes.h"
#include "support/services_on_loopback.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::runTask;

namespace {

using testing_support::waitUntil;

class GatewayLoopback : public ::testing::Test {
protected:
    GatewayLoopback() {
        // The uid is looked up when the store asks for it, because nobody is signed in yet when
        // the store is built.
        store = std::make_unique<firebase::ClientCloudStore>(till.db, [this]() -> std::optional<QString> {
            if (const auto user = till.auth->currentUser()) return user->uid;
            return std::nullopt;
        });

        // The reset comes first, so that it cannot undo the store and services connected after it.
        FirebaseService::resetForTests();
        FirebaseService::setStore(store.get());
        firebase::connectCloudServices(till.functions, till.auth, till.files);
    }
    // Takes the gateway's pointers away while store and till still exist; the members are
    // destroyed only after this body.
    ~GatewayLoopback() override {
        firebase::connectCloudServices(nullptr, nullptr, nullptr);
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }

    // Signs in over the network and then writes the uid into the session, where the gateway looks
    // for the owner first.
    QString signInOwner() {
        // The link connects on its own, so signing in has to wait for it.
        EXPECT_TRUE(waitUntil([&] { return till.link->isOnline(); }));
        const cloud::AuthUser user = till.signInByPhone("+919876543210", "111111");
        session.insert(QStringLiteral("uid"), user.uid);
        return user.uid;
    }

    // Declared first and so destroyed last, because the server and the till are set up on this
    // directory. The store likewise comes after the till whose database it uses.
    QTemporaryDir dir;
    testing_support::ServicesOnLoopback server{dir, 1};  // a restaurant's files take 1 MiB here
    testing_support::NetworkDevice till{server.server.port(), dir.filePath("till/auth.json")};
    std::unique_ptr<firebase::ClientCloudStore> store;
    testing_support::LocalBoxes boxes;
    testing_support::TestDevice deviceSession;
    QVariantMap &session = deviceSession.session;
    LogCapture log;
};

// One pass through the whole chain: settings, a category and a bill go up, a restore brings them
// into empty boxes, a sync follows, then function calls and files.
TEST_F(GatewayLoopback, OwnerRestoresSyncsAndCallsTheServer) {
    const QString uid = signInOwner();
    Category starters;
    starters.id = QStringLiteral("c1");
    starters.name = QStringLiteral("Starters");
    Bill bill;
    bill.id = QStringLiteral("b1");
    bill.billNumber = QStringLiteral("ZRBW1");
    bill.dateTime = DateTime::now().addSeconds(-3600);
    bill.orderType = QStringLiteral("Parcel");
    bill.total = 120;
    bill.paymentMethod = QStringLiteral("UPI");
    runTask(FirebaseService::syncSettings(
        RestaurantSettings{.restaurantName = QStringLiteral("Spice Hut"), .voidPinHash = QStringLiteral("pin-hash")}));
    runTask(FirebaseService::syncCategory(starters));
    runTask(FirebaseService::syncBill(bill));

    ASSERT_TRUE(runTask(FirebaseService::restoreAllData()));
    // The hash comes back through the restore, which shows both that the settings upload stored it
    // and that the owner may read it.
    EXPECT_EQ(DatabaseService::settingsBox().get(QString::fromLatin1(DatabaseService::kSettingsKey))->voidPinHash,
              QString("pin-hash"));
    EXPECT_EQ(*DatabaseService::categoriesBox().get(QStringLiteral("c1")), starters);
    EXPECT_EQ(*DatabaseService::billsBox().get(QStringLiteral("b1")), bill);

    ASSERT_TRUE(runTask(FirebaseService::syncFromCloud()));
    EXPECT_TRUE(DatabaseService::lastBillSyncAt().has_value());

    const QVariantMap pairing = runTask(FirebaseService::generateWindowsPairingCode(QString()));
    EXPECT_FALSE(pairing.value("code").toString().isEmpty());
    // An ordinary owner is refused the maker's rights by the server, and the claims in the token
    // agree.
    EXPECT_FALSE(runTask(FirebaseService::claimSuperadmin()));
    EXPECT_FALSE(runTask(FirebaseService::isSuperadmin()));

    const QString logo = dir.filePath("logo.png");
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + "logo bytes");
    f.close();
    const std::optional<QString> link = runTask(FirebaseService::uploadReceiptLogo(logo));
    ASSERT_TRUE(link) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(link->contains("logo.png"));
    runTask(FirebaseService::deleteReceiptLogo());

    EXPECT_EQ(runTask(FirebaseService::clearBillsEverywhere()), 1);
    // Reads from the server itself, since a local copy would not prove that the bill is gone
    // there.
    auto read = till.db.doc("restaurants/" + uid + "/bills/b1").get(cloud::Source::Server);
    EXPECT_FALSE(runTask(std::move(read)).exists());
}

// The limit is 1 MiB: the 512 KiB file fits, the 2 MiB file does not. A refusal keeps the server's
// sentence for the user, while an error that is not about storage gives an empty text.
TEST_F(GatewayLoopback, AFullStorageIsSaidInTheServersWords) {
    signInOwner();
    const auto logoOf = [&](const QString &name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The eight signature bytes count toward the size, hence size - 8.
        f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(size - 8, 'p'));
        f.close();
        return path;
    };
    EXPECT_TRUE(runTask(FirebaseService::uploadReceiptLogo(logoOf("small.png", 512 * 1024))));
    EXPECT_EQ(FirebaseService::lastStorageRefusal(), "");
    EXPECT_FALSE(runTask(FirebaseService::uploadReceiptLogo(logoOf("large.png", 2 * 1024 * 1024))));
    EXPECT_EQ(FirebaseService::lastStorageRefusal(), "Storage is full. Ask the owner.");
    EXPECT_EQ(FirebaseService::storageRefusalOf(std::make_exception_ptr(std::runtime_error("offline"))), "");
}

}  // namespace
