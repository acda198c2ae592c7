#include "tools/screens/stage/app_stage.h"

#include "app/application_pages.h"
#include "app/wiring/app_wiring.h"
#include "features/cashier/counter_entries.h"

namespace screens {

void stageApplication() {
    static const bool pagesOnce = [] {
        registerApplicationPages();  // also the business-scope steps, which are added only once
        return true;
    }();
    (void)pagesOnce;
    registerRootScreens();  // again: an entry may have lent or taken back a page
    using namespace features::cashier;
    counterEntries() = {};
    counterFlows() = {};
    app_wiring::connectBillPanel();
    app_wiring::connectCounterSheets();
    app_wiring::connectCounterTables();
    app_wiring::connectKitchenLiveEntries();
    app_wiring::connectCounterFlows();
    app_wiring::connectDeliveryDesk();
}

}  // namespace screens
