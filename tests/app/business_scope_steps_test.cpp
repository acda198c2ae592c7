#include "app/business_scope_steps.h"

#include "features/auth/business_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(BusinessScopeStepsTest, EveryAreaBuiltSoFarSitsAtItsPlaceOnce) {
    registerBusinessScopeSteps();
    registerBusinessScopeSteps();
    EXPECT_EQ(business_scope::businessScopedNames(),
              (QStringList{"local day close", "order documents' business day", "menu live sync",
                           "cashier business scope", "business day start", "tables business scope", "attendance live sync",
                           "salary payment live sync", "staff roster", "pending bills",
                           "pending bill being settled", "fired unbilled parcels", "closed awaiting bill",
                           "recent deliveries", "awaiting delivery acceptance", "delivery order alert", "kot auto print",
                           "purchase bills", "purchase month figures"}));
    EXPECT_EQ(business_scope::localDataReloadNames(),
              (QStringList{"settings", "stock items", "expenses", "parties", "categories", "menu items", "attendance",
                           "salary payments"}));
}

}  // namespace
