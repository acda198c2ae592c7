#pragma once

// The till a year of bills was rung on, as the dashboard's benchmarks find it: the restaurant
// named, its menu holding the 40 dishes the stored bills name, and the counter's printer
// connected. A till that has rung its bills has all of these, so its dashboard shows no
// "Get started" card; the same till with no printer saved keeps the card (4 of 5 steps).

#include "features/businesses/object_names.h"

#include "core/database/repositories/category_repository.h"
#include "core/database/repositories/menu_item_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/printer/printer_providers.h"
#include "core/state/provider_container.h"
#include "support/fake_printer_links.h"
#include "support/test_support.h"

#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {

inline constexpr int kMenuDishes = 40;

// Stores the name and the menu (as a sync from the cloud leaves them); once, after the bills.
inline void storeTillSetUp() {
    auto settings = std::make_shared<RestaurantSettings>(*SettingsRepository().getSettings());
    settings->restaurantName = QStringLiteral("Spice Route");
    testing_support::runTask(SettingsRepository().saveSettings(settings));
    Category mains;
    mains.id = QStringLiteral("cat-mains");
    mains.name = QStringLiteral("Mains");
    testing_support::runTask(CategoryRepository().replaceFromCloud({mains}, CloudListSource::Server));
    std::vector<MenuItem> dishes;
    for (int i = 0; i < kMenuDishes; ++i) {
        MenuItem dish;
        dish.id = QStringLiteral("item-%1").arg(i);
        dish.name = QStringLiteral("Dish %1").arg(i);
        dish.price = 30;
        dish.categoryId = mains.id;
        dish.sortOrder = i;
        dishes.push_back(std::move(dish));
    }
    testing_support::runTask(MenuItemRepository().replaceFromCloud(std::move(dishes), CloudListSource::Server));
}

// The printer links of a counter whose network printer answers (no socket is opened).
inline state::Override reachablePrinter() {
    return printerLinksProvider.overrideWithValue(PrinterLinks{std::make_shared<FakeNetworkLink>(), nullptr, nullptr, nullptr});
}

// Connects the container's printer, as the till does at its start.
inline void connectPrinter(state::ProviderContainer &container) {
    if (!testing_support::runTask(container.notifier(printerServiceProvider).connectWifiPrinter(QStringLiteral("192.168.1.50"), 9100)))
        std::abort();
}

// No printer saved on this device, as before the till's printer was set up.
inline void forgetPrinter() {
    testing_support::runTask(SettingsRepository().updatePrinter(std::nullopt, std::nullopt));
}

// Whether the screen shows the "Get started" card.
inline bool checklistShown(const QWidget &screen) {
    const auto *card = screen.findChild<QWidget *>(QLatin1String(features::businesses::names::kChecklist));
    return card && card->isVisibleTo(&screen);
}

}  // namespace bench
