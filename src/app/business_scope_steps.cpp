#include "app/business_scope_steps.h"

#include "features/auth/business_scope.h"
#include "features/cashier/cashier_business_scope.h"
#include "features/menu/menu_live_sync.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/waiter_providers.h"
#include "features/waiter_tablet/taking/cart_providers.h"

// The providers declare themselves where they are defined; these are the steps that are not a
// provider's reset.
void registerBusinessScopeSteps() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    using business_scope::ScopedSlot;

    business_scope::addBusinessScoped(ScopedSlot::businessDayCache, QStringLiteral("order documents' business day"),
                                      [](state::ProviderContainer &c) {
                                          c.read(features::waiter::waiterOrderServiceProvider).businessDay().forget();
                                      });
    business_scope::addBusinessScoped(ScopedSlot::menuLiveSync, QStringLiteral("menu live sync"),
                                      [](state::ProviderContainer &c) { features::menu::forgetMenuLiveSyncMemory(c); });
    // Carts, parked seats, counter identity and the cash shifts.
    business_scope::addBusinessScoped(ScopedSlot::cashierBusinessScope, QStringLiteral("cashier business scope"),
                                      [](state::ProviderContainer &c) { features::cashier::invalidateCashierBusinessScope(c); });
    // The floor plan and the waiter's own staff document, under the new root.
    business_scope::addBusinessScoped(ScopedSlot::tablesBusinessScope, QStringLiteral("tables business scope"),
                                      [](state::ProviderContainer &c) { features::waiter::invalidateTablesBusinessScope(c); });
    // The waiter tablet's cart starts empty under the new restaurant.
    business_scope::addBusinessScoped(ScopedSlot::waiterCart, QStringLiteral("waiter cart"),
                                      [](state::ProviderContainer &c) { features::waiter_tablet::resetWaiterCart(c); });
}
