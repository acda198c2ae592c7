#include "features/cashier/cashier_business_scope.h"

#include "features/cashier/cashier_providers.h"
#include "features/cashier/customers/order_edit_log.h"
#include "features/dayclose/cash_session_providers.h"

namespace features::cashier {

void invalidateCashierBusinessScope(state::ProviderContainer &container) {
    container.invalidate(pendingParcelPaymentsProvider);
    container.invalidate(lazyActiveOrdersProvider);
    container.invalidateFamily(orderEditsProvider);
    // The kitchen's meal-period and display-switch streams join here when they exist.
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
