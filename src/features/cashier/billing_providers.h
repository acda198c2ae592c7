#pragma once

// The billing service and the two background listeners that mint and reconcile beside the cart.

#include "core/state/providers.h"
#include "features/cashier/billing_service.h"

#include <memory>

namespace features::cashier {

// Lives for the whole run; the repositories it uses are stateless and made per call.
inline const auto billingServiceProvider = state::Provider<std::shared_ptr<BillingService>>(
    QStringLiteral("billingService"),
    [](state::Ref &ref) { return std::make_shared<BillingService>(ref.container()); });

}  // namespace features::cashier
