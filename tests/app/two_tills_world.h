#pragma once

// A till and a second device of restaurant "u1" on one engine, the till wired as the application
// wires it and its live bill mirror running; the till's container is made by the test.

#include "app/wiring/app_wiring.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "features/dashboard/bill_live_sync.h"
#include "support/bill_mirror.h"
#include "support/cloud_bill.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

class TwoTillsWorld : public testing_support::EngineWorld {
protected:
    TwoTillsWorld() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        other = device();
        use(till);
        gateway = gatewayOf(till);
        auto settings = std::make_shared<RestaurantSettings>();
        settings->restaurantName = QStringLiteral("Spice Route");
        run(SettingsRepository().saveSettings(settings));
        app_wiring::connectLocalServices();
    }
    ~TwoTillsWorld() override {
        kept.clear();
        container.reset();
        FirebaseService::setStore(nullptr);
    }

    // The till's container, signed in as `role`, its bill mirror running.
    void openTill(const QString &role) {
        std::vector<state::Override> overrides = testing_support::mirroringDesk(role);
        overrides.push_back(app_wiring::billListInvalidationsOverride());
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        keep(features::dashboard::billLiveSyncProvider);
    }
    // Keeps `provider` listened to, as an open screen does.
    template <typename V>
    void keep(const state::ProviderOf<V> &provider) {
        kept.push_back(container->listen(provider, state::Listener<V>([](const V *, const V &) {})));
    }

    testing_support::ZoneScope zone{"Asia/Kolkata"};
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
    testing_support::EngineDevice other;
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<state::ProviderSubscription> kept;
};
