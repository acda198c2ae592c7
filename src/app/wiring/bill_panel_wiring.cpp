#include "app/wiring/app_wiring.h"

#include "features/cashier/counter_entries.h"
#include "features/cashier/panel/bill_panel.h"

namespace app_wiring {

void connectBillPanel() {
    features::cashier::counterEntries().billPanel = &features::cashier::makeBillPanel;
}

}  // namespace app_wiring
