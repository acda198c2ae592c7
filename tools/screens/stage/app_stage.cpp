#include "tools/screens/stage/app_stage.h"

#include "app/application_pages.h"
#include "features/cashier/cashier_overrides.h"

namespace screens {

void stageApplication() {
    static const bool pagesOnce = [] {
        registerApplicationPages();  // also the business-scope steps, which are added only once
        return true;
    }();
    (void)pagesOnce;
    registerRootScreens();  // again: an entry may have lent or taken back a page
}

std::vector<state::Override> stagedOverrides() {
    return features::cashier::cashierOverrides();
}

}  // namespace screens
