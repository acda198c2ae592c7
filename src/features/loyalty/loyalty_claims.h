#pragma once

// Claims made through the join link on the customer site (cloud "loyalty_claims", one document
// per claimed bill): the recent ones followed live, and the sync that writes each claimed phone
// into its bill on the desk devices.

#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "models/bill.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cloud {
class Firestore;
}

namespace features::loyalty {

struct LoyaltyClaim {
    QString billId;
    QString phone;
    bool operator==(const LoyaltyClaim &) const = default;
};

inline constexpr int64_t kClaimWindowSeconds = 345'600;    // four days
inline constexpr int64_t kClaimRenewalMs = 43'200'000;     // the window moves forward every 12 hours
inline constexpr int64_t kClaimNoScopeRetryMs = 2'000;

// The claims of one answer, in its order: documents (id, fields) whose "loyaltyPhone" is a
// non-empty text.
std::vector<LoyaltyClaim> claimsOf(const std::vector<std::pair<QString, QVariantMap>> &documents);
// The pause before subscribing again after the n-th error in a row: 2, 4, 8, 16 s, then 30 s.
int64_t claimRetryDelayMs(int errorsInARow);

// The live claims of the last four days in `db`. Without a restaurant it tries again every 2 s; errors
// are retried with a growing pause and never passed on; every 12 hours it subscribes again so
// the window moves. Timers run on the injectable clock.
state::Stream<std::vector<LoyaltyClaim>> loyaltyClaimStream(cloud::Firestore db);

// The bills a list of claims changes: a stored bill (looked up by id) without a loyalty phone
// gets the claimed number as written; a bill with any number keeps it.
std::vector<Bill> billsClaimed(const std::vector<LoyaltyClaim> &claims,
                               const std::function<std::shared_ptr<Bill>(const QString &)> &storedBill);

extern const state::StreamProvider<std::vector<LoyaltyClaim>> loyaltyClaimsStreamProvider;
// Read once (a background service of the root view) it applies every new list of claims on a
// device of the admin, cashier or manager, outside a restore or business switch.
extern const state::Provider<bool> loyaltyClaimSyncProvider;

}  // namespace features::loyalty
