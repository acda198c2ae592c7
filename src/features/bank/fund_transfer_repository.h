#pragma once

// The fund transfers in the cloud collection "fund_transfers" under the active root.

#include "cloud/client/firestore.h"
#include "models/money_account.h"

#include <utility>

namespace features::bank {

class FundTransferRepository {
public:
    explicit FundTransferRepository(cloud::Firestore db) : db_(std::move(db)) {}

    // Starts writing the transfer's document and answers at once; false (nothing written)
    // without a root. A failed write is only logged.
    bool save(const FundTransfer &transfer) const;

private:
    cloud::Firestore db_;
};

}  // namespace features::bank
