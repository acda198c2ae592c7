#include "app/wiring/provider_overrides.h"

#include "core/router/navigator.h"
#include "features/inventory/stock_request_screen.h"
#include "features/kitchen/kitchen_providers.h"

namespace app_wiring {

// The kitchen display's hooks into the areas above it: its "Request stock" page.
std::vector<state::Override> kitchenHookOverrides() {
    return {features::kitchen::kitchenHooksProvider.overrideWith([](state::Ref &) {
        features::kitchen::KitchenHooks hooks;
        hooks.requestStock = [](QWidget *) {
            if (Navigator *navigator = rootNavigator())
                navigator->pushScreen(QStringLiteral("/kitchen/request-stock"),
                                      new features::inventory::StockRequestScreen);
        };
        return hooks;
    })};
}

}  // namespace app_wiring
