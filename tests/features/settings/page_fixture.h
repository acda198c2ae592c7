#pragma once

// A settings page under test: the local boxes, a container with the settings notifier (and
// any overrides), and the shared screen harness's window to show it in.
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/settings/settings_notifier.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace settings_test {

class PageFixture : public ::testing::Test, protected testing_support::ScreenHarness {
protected:
    void TearDown() override {
        closeWindow();
        container_.reset();
    }

    // Stores `record` and starts the container in a fresh window (before a page is made).
    void start(RestaurantSettings record = RestaurantSettings{.restaurantName = "Spice"},
               std::vector<state::Override> overrides = {}) {
        closeWindow();
        testing_support::runTask(
            DatabaseService::settingsBox().put(box::Key("restaurant_settings"), std::move(record)));
        container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
        openWindow();
    }
    SettingsNotifier &notifier() { return container_->notifier(settingsProvider); }
    // Another device's settings arrive as the live follow applies them: stored, then reloaded.
    void arrives(std::function<void(RestaurantSettings &)> change) {
        RestaurantSettings next = stored()->copyWith();
        change(next);
        testing_support::runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"), std::move(next)));
        notifier().reload();
        settle();
    }
    const std::shared_ptr<RestaurantSettings> &settings() { return container_->read(settingsProvider); }
    static std::shared_ptr<RestaurantSettings> stored() {
        return DatabaseService::settingsBox().get(box::Key("restaurant_settings"), nullptr);
    }

    testing_support::LocalBoxes boxes_;
    ScopedManualClock clock_{DateTime::local(2026, 3, 14, 13, 5).microsecondsSinceEpoch()};
    std::unique_ptr<state::ProviderContainer> container_;
};

}  // namespace settings_test
