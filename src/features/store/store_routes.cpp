#include "features/store/store_routes.h"

#include "features/store/printer_store_screen.h"

#include "core/router/screen_builders.h"

namespace features::store {

void registerStorePages() {
    registerScreen(QStringLiteral("/settings/printer-store"), [](const Location &) { return new PrinterStoreScreen; });
}

}  // namespace features::store
