/*
 * Gives cart tests a device at a fixed local time and a provider container to act on. A test
 * changes the cart through its notifier and reads the outcome back from the same container. Side
 * state is replaced directly in memory, while the menu and the loyalty settings are saved through
 * their repositories first and then reloaded into their notifiers. That order matters, because the
 * reload has to find the saved data.
 */
#pragma once

// A till with its boxes on an in-process cloud, a container holding the cashier's cart, and
// small builders for menu items, lines and kitchen orders.

#include "core/database/repositories/menu_item_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "tests/features/cashier/order/order_records.h"

#include <gtest/gtest.h>

#include <memory>

namespace cart_testing {

using namespace features::cashier;

using cashier_testing::menuItem;

inline AddOn addOn(const QString &id, const QString &name, double price) {
    AddOn a;
    a.id = id;
    a.name = name;
    a.price = price;
    return a;
}

using cashier_testing::kitchenLine;
using cashier_testing::line;

inline WaiterOrder kitchenOrder(const QString &id, std::vector<WaiterOrderItem> items,
                                OrderStatus status = OrderStatus::placed) {
    WaiterOrder order;
    order.id = id;
    order.items = std::move(items);
    order.status = status;
    return order;
}

class CartTest : public testing_support::EngineWorld {
protected:
    // The overrides go into the container as it is built, so a derived fixture must have them
    // ready before this base constructor runs.
    explicit CartTest(std::vector<state::Override> overrides = {})
        : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()), container(std::move(overrides)) {
        till = device();
        use(till);
    }

    CurrentOrderNotifier &cart() { return container.notifier(currentOrderProvider); }
    // Returns a reference into the container, so a test that compares before and after must take a
    // copy first.
    const CurrentOrder &order() { return container.read(currentOrderProvider); }
    ActiveOrdersNotifier &parked() { return container.notifier(activeOrdersProvider); }

    template <typename P>
    const auto &side(const P &provider) {
        return container.read(provider);
    }
    template <typename P, typename V>
    void setSide(const P &provider, V value) {
        container.notifier(provider).setState(std::move(value));
    }
    // std::type_identity_t keeps the value out of type deduction. V comes from the member pointer
    // alone, and the value converts to the field's type.
    template <typename V>
    void setSide(V OrderSide::*piece, std::type_identity_t<V> value) {
        setOrderSide(container.notifier(orderSideProvider), piece, std::move(value));
    }

    void setMenu(std::vector<MenuItem> items) {
        run(MenuItemRepository().replaceFromCloud(std::move(items), CloudListSource::Server));
        container.notifier(features::menu::menuItemsProvider).reload();
    }
    void setLoyalty(double rewardValue, const QString &rewardItemId = {}) {
        // Edits a copy, so the settings object the provider currently holds is not changed in
        // place before the save.
        auto settings = std::make_shared<RestaurantSettings>(*container.read(settingsProvider));
        settings->loyaltyRewardValue = rewardValue;
        settings->loyaltyRewardItemId = rewardItemId.isEmpty() ? std::nullopt : std::optional<QString>(rewardItemId);
        run(SettingsRepository().saveSettings(settings));
        container.notifier(settingsProvider).reload();
    }

    // Adds `quantity` of a plain item to the active set.
    void add(const MenuItem &item, int64_t quantity = 1, const AddItemOptions &options = {}) {
        cart().addItemWithQty(item, quantity, 1, {}, options);
    }
    // Returns a copy of the lines, and at() throws when the set does not exist.
    std::vector<BillItem> lines(std::size_t set = 0) { return order().parcelSets.at(set).items; }

    testing_support::EngineDevice till;
    testing_support::LocalBoxes boxes;
    // Declared last, so it is destroyed first, while the boxes and the device still exist.
    state::ProviderContainer container;
};

}  // namespace cart_testing
