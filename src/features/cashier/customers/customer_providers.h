#pragma once

// What the customer dialogs read: the saved customers in the cloud and the credit book's
// balances on this device (tests and pictures put their own in place).

#include "core/state/providers.h"
#include "features/cashier/order/customer_repository.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace features::cashier {

struct CustomerLookups {
    std::function<QCoro::Task<std::optional<SavedCustomer>>(QString phone)> getByPhone;
    std::function<QCoro::Task<std::vector<SavedCustomer>>()> getAll;
    // The credit book's balance of a phone key, from the parties stored on this device.
    std::function<double(QString key)> balanceFor;
};

extern const state::Provider<CustomerLookups> customerLookupsProvider;

}  // namespace features::cashier
