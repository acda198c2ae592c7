#pragma once

// A settings page under test: the local boxes, a container with the settings notifier (and
// any overrides), a window with its snack-bar host, and helpers to find and read controls.
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/settings_notifier.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace settings_test {

class PageFixture : public ::testing::Test {
protected:
    void TearDown() override {
        window_.reset();
        container_.reset();
    }

    // Stores `record` and starts the container (before a page is made).
    void start(RestaurantSettings record = RestaurantSettings{.restaurantName = "Spice"},
               std::vector<state::Override> overrides = {}) {
        testing_support::runTask(
            DatabaseService::settingsBox().put(box::Key("restaurant_settings"), std::move(record)));
        container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
        window_ = std::make_unique<QWidget>();
        window_->resize(1000, 760);
        snacks_ = new SnackBarHost(window_.get());
    }
    // Places `page` in the window and shows it.
    template <typename Page>
    Page *show(Page *page) {
        page->setParent(window_.get());
        page->resize(window_->size());
        window_->show();
        testing_support::drainEvents();
        return page;
    }
    // Runs queued events and deletes what was closed (closed dialogs go with deleteLater).
    static void settle() {
        testing_support::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testing_support::drainEvents();
    }
    template <typename W = QWidget>
    W *find(const QString &name) const {
        settle();
        return window_->findChild<W *>(name);
    }
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        settle();
    }
    QString snackText() const { return snacks_->isShowing() ? snacks_->bar()->textLabel()->text() : QString(); }
    int overlays() const {
        OverlayHost *host = window_->findChild<OverlayHost *>();
        return host ? host->depth() : 0;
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
    std::unique_ptr<QWidget> window_;
    SnackBarHost *snacks_ = nullptr;
};

}  // namespace settings_test
