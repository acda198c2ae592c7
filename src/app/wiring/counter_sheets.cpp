// The cashier screen's sheets that the billing flow builds, filled into its entries.
#include "app/wiring/app_wiring.h"

#include "core/state/provider_container.h"
#include "features/cashier/counter_entries.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/cashier/sheets/split_bill_sheet.h"

namespace app_wiring {

void connectCounterSheets() {
    using namespace features::cashier;
    counterEntries().openPendingBills = [](QWidget *from) {
        PendingBillsSheet::show(from, state::ProviderContainer::instance());
    };
    counterEntries().openSplitBill = [](QWidget *from, double total) {
        SplitBillSheet::show(from, state::ProviderContainer::instance(), total);
    };
}

}  // namespace app_wiring
