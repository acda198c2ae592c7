#pragma once

// The restaurant's address book of customers in the device's cloud.

#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "features/cashier/order/customer_repository.h"

namespace features::cashier {

inline const auto customerRepositoryProvider = state::Provider<CustomerRepository>(
    "customerRepository", [](state::Ref &ref) { return CustomerRepository(ref.watch(cloudClientProvider)); });

}  // namespace features::cashier
