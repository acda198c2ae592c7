#include "app/wiring/app_wiring.h"

#include "core/state/provider_container.h"
#include "features/cashier/counter_entries.h"
#include "features/cashier/tables/company_buyer_dialog.h"
#include "features/cashier/tables/online_order_dialog.h"
#include "features/cashier/tables/parcel_payments_sheet.h"
#include "features/cashier/tables/table_selector_flow.h"

namespace app_wiring {

void connectCounterTables() {
    using namespace features::cashier;
    CounterEntries &entries = counterEntries();
    entries.openTableSelector = [](QWidget *from) { openTableSelector(from, state::ProviderContainer::instance()); };
    entries.openOnlineOrder = [](QWidget *from) { openOnlineOrderDialog(from, state::ProviderContainer::instance()); };
    entries.openParcelPayments = [](QWidget *from) {
        openParcelPaymentsSheet(from, state::ProviderContainer::instance());
    };
    entries.openCompanyBuyer = [](QWidget *from) {
        openCompanyBuyerDialog(from, state::ProviderContainer::instance());
    };
}

}  // namespace app_wiring
