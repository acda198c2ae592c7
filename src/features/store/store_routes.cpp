/*
 * Ties two settings paths to the shop's screens; once registerStorePages has run, each builder
 * makes a new screen from the container alone, so nothing held in the location reaches it.
 */
#include "features/store/store_routes.h"

#include "features/store/founder_products_screen.h"
#include "features/store/printer_store_screen.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"

namespace features::store {

void registerStorePages() {
    registerScreen(QStringLiteral("/settings/printer-store"),
                   [](const Location &, state::ProviderContainer &container) { return new PrinterStoreScreen(container); });
    registerScreen(QStringLiteral("/settings/founder/products"), [](const Location &, state::ProviderContainer &container) {
        return new FounderProductsScreen(container);
    });
}

}  // namespace features::store
