#pragma once

#include "cloud/client/firestore.h"
#include "features/loyalty/loyalty_customer.h"

#include <QCoroTask>

#include <utility>
#include <vector>

namespace features::loyalty {

// Reads the members' details of the active restaurant (cloud "loyalty_customers"); this system
// never writes them.
class LoyaltyCustomerRepository {
public:
    explicit LoyaltyCustomerRepository(cloud::Firestore db) : db_(std::move(db)) {}

    // Every member with a phone, in the order read, read once. Empty without a restaurant or when
    // the read fails; a document with a field of the wrong kind is skipped and logged.
    QCoro::Task<std::vector<LoyaltyCustomer>> getAll() const;

private:
    cloud::Firestore db_;
};

}  // namespace features::loyalty
