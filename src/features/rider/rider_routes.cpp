#include "features/rider/rider_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/rider/delivery_boy_shell.h"

namespace features::rider {

void registerRiderRoutes(state::ProviderContainer &container) {
    state::ProviderContainer *c = &container;
    registerScreen(QStringLiteral("/delivery"), [c](const Location &) { return new DeliveryBoyShell(*c); });
}

}  // namespace features::rider
