#pragma once

// The weekly partner settlements the owner reconciles, in the cloud collection "settlements"
// under the active root, one document "<channel>_<weekId>" per partner and week.

#include "cloud/client/firestore.h"
#include "core/state/stream.h"
#include "models/channel_charge.h"

#include <optional>
#include <utility>
#include <vector>

namespace features::channels {

class SettlementRepository {
public:
    static constexpr int kListLimit = 120;

    explicit SettlementRepository(cloud::Firestore db) : db_(std::move(db)) {}

    // The saved settlements by "weekId", newest week first, at most 120, live. Without a root:
    // one empty list. An error of the live list is logged and not passed on, so watchers keep
    // the last list.
    state::Stream<std::vector<ChannelSettlement>> stream() const;
    // Starts a merge write of the settlement's map (its explicit nulls clear a received amount,
    // a note or a reconciliation) and answers at once; false (nothing written) without a root.
    // A failed write is only logged.
    bool save(const ChannelSettlement &settlement) const;

private:
    std::optional<cloud::CollectionReference> settlements() const;

    cloud::Firestore db_;
};

}  // namespace features::channels
