#include "features/cashier/cashier_business_scope.h"

#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/kitchen/kitchen_providers.h"

namespace features::cashier {

void invalidateCashierBusinessScope(state::ProviderContainer &container) {
    container.invalidate(pendingParcelPaymentsProvider);
    container.invalidate(lazyActiveOrdersProvider);
    container.invalidateFamily(orderEditsProvider);
    // The meal period and the kitchen display's switch are fields of the root document.
    container.invalidate(activeMealPeriodStreamProvider);
    container.invalidate(features::kitchen::kitchenDisplayStateStreamProvider);
    // The kitchen-ticket device is a field of the same root document.
    container.invalidate(kotPrinterDeviceIdStreamProvider);
    using namespace features::dayclose;
    invalidateCounterIdentity(container);
    container.invalidate(currentCashSessionProvider);
    container.invalidate(todaysShiftsProvider);
    container.invalidate(todaysDayClosesProvider);
    container.invalidate(lastClosingFloatProvider);
    container.notifier(currentOrderProvider).clear();
    container.notifier(activeOrdersProvider).clearAll();
}

}  // namespace features::cashier
