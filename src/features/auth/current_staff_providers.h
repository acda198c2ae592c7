#pragma once

// The staff member signed in on this tablet or display, by role; sign-in and the splash set
// the entry of the signed-in role. The waiter's record follows its cloud document while the
// waiter shell watches liveWaiterRefresherProvider.

#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "features/auth/staff_documents.h"
#include "models/staff.h"

#include <QStringList>

#include <optional>

namespace features::auth {

using CurrentStaff = std::optional<StaffMember>;

inline const auto staffDocumentsProvider = state::Provider<StaffDocuments>(
    "staffDocuments", [](state::Ref &ref) { return StaffDocuments(ref.watch(cloudClientProvider)); });

inline const auto currentWaiterProvider =
    state::StateProvider<CurrentStaff>("currentWaiter", [](state::Ref &) { return CurrentStaff(); });
inline const auto currentKitchenStaffProvider =
    state::StateProvider<CurrentStaff>("currentKitchenStaff", [](state::Ref &) { return CurrentStaff(); });
inline const auto currentDeliveryStaffProvider =
    state::StateProvider<CurrentStaff>("currentDeliveryStaff", [](state::Ref &) { return CurrentStaff(); });

// The signed-in waiter's cloud staff document: none without a waiter or a restaurant root, or
// while the document is missing or empty.
extern const state::StreamProvider<CurrentStaff> liveCurrentWaiterDocProvider;
// No value: while watched, takes a fresh record of the same waiter into currentWaiterProvider
// when its zones (as sets), active flag or name changed.
extern const state::Provider<void> liveWaiterRefresherProvider;

// Whether two zone lists hold the same ids, as sets: [z1, z2] and [z2, z1] are the same,
// [z1, z2] and [z1, z1] are not.
bool sameZones(const QStringList &a, const QStringList &b);
// Whether `fresh` should replace `current` (same waiter; zones, active flag or name differ).
bool takesOver(const StaffMember &current, const StaffMember &fresh);

}  // namespace features::auth
