/*
 * Connects four counter entries to what they open: table selection, online orders, parcel payments
 * and the company buyer. Each passes on the widget it was called from and the container captured
 * at wiring.
 */
#include "app/wiring/counter_wiring.h"

#include "features/cashier/tables/company_buyer_dialog.h"
#include "features/cashier/tables/online_order_dialog.h"
#include "features/cashier/tables/parcel_payments_sheet.h"
#include "features/cashier/tables/table_selector_flow.h"

namespace app_wiring {

void fillCounterTableEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container) {
    using namespace features::cashier;
    // Captured by pointer, so the container has to live as long as the entries.
    state::ProviderContainer *c = &container;
    entries.openTableSelector = [c](QWidget *from) { openTableSelector(from, *c); };
    entries.openOnlineOrder = [c](QWidget *from) { openOnlineOrderDialog(from, *c); };
    entries.openParcelPayments = [c](QWidget *from) { openParcelPaymentsSheet(from, *c); };
    entries.openCompanyBuyer = [c](QWidget *from) { openCompanyBuyerDialog(from, *c); };
}

}  // namespace app_wiring
