/*
 * Ties the table settings path to a builder that makes a new ManageTablesScreen on the container
 * it is handed.
 */
#include "features/floor/floor_routes.h"

#include "core/router/screen_builders.h"
#include "features/floor/manage_tables_screen.h"

namespace features::floor {

void registerFloorPages() {
    registerScreen(QStringLiteral("/settings/tables"), [](const Location &, state::ProviderContainer &container) {
        return new ManageTablesScreen(container);
    });
}

}  // namespace features::floor
