#pragma once

#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "support/test_device.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "features/menu/menu_providers.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace menu_testing {

// One device's link to the shared in-process cloud.
struct Device {
    std::shared_ptr<cloud::InProcessTransport> link;
    std::unique_ptr<firebase::ClientCloudStore> store;
};

// The session the menu's cloud streams follow, as a plain piece of state the test sets.
inline const auto testSession = state::StateProvider<std::optional<AuthSession>>(
    "menuTestSession", [](state::Ref &) -> std::optional<AuthSession> { return std::nullopt; });

inline AuthSession ownerOf(const QString &uid, const QString &business = {}) {
    AuthSession s;
    s.uid = uid;
    s.activeBusinessId = business;
    return s;
}

// The session box names the test's owner and business as they stand.
class OwnerSession : public firebase::DeviceSession {
public:
    OwnerSession(const QString &uid, const QString &business) : uid_(uid), business_(business) {}
    std::optional<QVariant> sessionValue(const QString &key) const override {
        if (key == QLatin1String("uid")) return QVariant(uid_);
        if (key == QLatin1String("activeBusinessId") && !business_.isEmpty()) return QVariant(business_);
        return std::nullopt;
    }

private:
    const QString &uid_;
    const QString &business_;
};

// This device's boxes, the restaurant "u1" in an in-process cloud engine with this device (the
// till) and a second one (the owner's phone) as clients of it, and a state container whose
// cloud session the test sets. Time stands still at 5 March 2024, 12:00 local.
class MenuTest : public ::testing::Test {
protected:
    MenuTest()
        : clock(DateTime::local(2024, 3, 5, 12).microsecondsSinceEpoch()),
          engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())) {
        FirebaseService::resetForTests();
        till = device();
        owner = device();
        use(till);
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            features::menu::menuCloudSessionProvider.overrideWith(
                [](state::Ref &ref) { return ref.watch(testSession); })});
    }
    ~MenuTest() override {
        container.reset();
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }

    Device device() {
        Device d;
        d.link = std::make_shared<cloud::InProcessTransport>(engine);
        d.store = std::make_unique<firebase::ClientCloudStore>(cloud::Firestore::connect(d.link),
                                                               [this] { return std::optional<QString>(uid); });
        return d;
    }
    void use(Device &d) { FirebaseService::setStore(d.store.get()); }
    void signIn(const QString &newUid, const QString &newBusiness = {}) {
        uid = newUid;
        business = newBusiness;
        container->notifier(testSession).setState(ownerOf(newUid, newBusiness));
        container->flush();
        testing_support::drainEvents();
    }

    features::menu::MenuItemsNotifier &items() { return container->notifier(features::menu::menuItemsProvider); }
    features::menu::CategoriesNotifier &categories() {
        return container->notifier(features::menu::categoriesProvider);
    }
    QStringList shownNames() {
        QStringList names;
        for (const MenuItem &m : container->read(features::menu::menuItemsProvider)) names << m.name;
        return names;
    }
    static QStringList storedIds() {
        QStringList ids;
        for (const auto &m : DatabaseService::menuItemsBox().values()) ids << m->id;
        ids.sort();
        return ids;
    }

    testing_support::LocalBoxes boxes;
    ScopedManualClock clock;
    QString uid = QStringLiteral("u1");
    QString business;
    testing_support::Installed<OwnerSession> deviceSession{uid, business};
    std::shared_ptr<cloud::engine::Engine> engine;
    Device till;
    Device owner;
    std::unique_ptr<state::ProviderContainer> container;
    LogCapture log;
};

}  // namespace menu_testing
