#include "features/store/store_routes.h"

#include "features/store/founder_products_screen.h"
#include "features/store/printer_store_screen.h"

#include "core/router/screen_builders.h"

namespace features::store {

void registerStorePages() {
    registerScreen(QStringLiteral("/settings/printer-store"), [](const Location &) { return new PrinterStoreScreen; });
    registerScreen(QStringLiteral("/settings/founder/products"),
                   [](const Location &) { return new FounderProductsScreen; });
}

}  // namespace features::store
