#pragma once

// A desk device of restaurant "u1" whose live bill mirror runs: its session in `role`, its bills
// counted as freshly synced, so only the mirror brings another device's bills.

#include "features/local_data/bill_freshness_notifier.h"
#include "support/signed_in_container.h"

namespace testing_support {

inline std::vector<state::Override> mirroringDesk(const QString &role) {
    features::local_data::BillSyncServices fresh;
    fresh.syncFromCloud = [](bool) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
    fresh.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now()); };
    fresh.onSynced = [] {};
    return {livesync::liveSyncSessionProvider.overrideWithValue(sessionAs(role)),
            features::local_data::billSyncServicesProvider.overrideWithValue(fresh)};
}

}  // namespace testing_support
