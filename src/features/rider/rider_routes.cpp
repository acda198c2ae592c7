/*
 * Ties the "/delivery" path to a builder that makes a new rider shell on the container it is
 * handed.
 */
#include "features/rider/rider_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/rider/delivery_boy_shell.h"

namespace features::rider {

void registerRiderRoutes() {
    registerScreen(QStringLiteral("/delivery"), [](const Location &, state::ProviderContainer &container) {
        return new DeliveryBoyShell(container);
    });
}

}  // namespace features::rider
