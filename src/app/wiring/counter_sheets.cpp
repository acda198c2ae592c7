// The cashier screen's sheets that the billing flow builds, filled into its entries.
#include "app/wiring/counter_wiring.h"

#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/cashier/sheets/split_bill_sheet.h"

namespace app_wiring {

void fillCounterSheetEntries(features::cashier::CounterEntries &entries, state::ProviderContainer &container) {
    using namespace features::cashier;
    state::ProviderContainer *c = &container;
    entries.openPendingBills = [c](QWidget *from) { PendingBillsSheet::show(from, *c); };
    entries.openSplitBill = [c](QWidget *from, double total) { SplitBillSheet::show(from, *c, total); };
}

}  // namespace app_wiring
