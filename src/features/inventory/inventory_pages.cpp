/*
 * Puts inventory pages on the root navigator and registers the main one with the router. The
 * caller builds the page first and push() hands it over, or disposes of it when there is no
 * navigator.
 */
#include "features/inventory/inventory_pages.h"

#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "features/inventory/inventory_requests_screen.h"
#include "features/inventory/inventory_screen.h"
#include "features/inventory/item_history_screen.h"

namespace features::inventory {

namespace {

void push(const QString &address, QWidget *page) {
    // Without a navigator nobody would take the page, so it is deleted through the event loop.
    if (Navigator *navigator = rootNavigator())
        navigator->pushScreen(address, page);
    else
        page->deleteLater();
}

}  // namespace

void pushItemHistory(const QString &itemId, std::function<void()> edit, state::ProviderContainer &container) {
    push(kInventoryPath + QStringLiteral("/history"),
         new InventoryItemHistoryScreen(itemId, std::move(edit), container));
}

void pushStockRequests(state::ProviderContainer &container) {
    push(kInventoryPath + QStringLiteral("/requests"), new InventoryRequestsScreen(container));
}

void registerInventoryPages() {
    registerScreen(kInventoryPath, [](const Location &, state::ProviderContainer &container) {
        return new InventoryScreen(container);
    });
}

}  // namespace features::inventory
