/*
 * Keeps the signed-in waiter's record in step with the cloud. The document stream follows the id
 * in currentWaiterProvider, and the refresher listens to that stream and writes a changed record
 * back into the same provider.
 */
#include "features/auth/current_staff_providers.h"

#include <QSet>

namespace features::auth {

using DocStream = state::Stream<CurrentStaff>;

// Sizes count besides the sets: [z1, z1, z2] and [z1, z2] are equal as sets but differ in length.
bool sameZones(const QStringList &a, const QStringList &b) {
    const QSet<QString> left(a.begin(), a.end());
    const QSet<QString> right(b.begin(), b.end());
    return a.size() == b.size() && left == right;
}

bool takesOver(const StaffMember &current, const StaffMember &fresh) {
    if (current.id != fresh.id) return false;
    return !sameZones(current.assignedZoneIds, fresh.assignedZoneIds) || current.isActive != fresh.isActive ||
           current.name != fresh.name;
}

const state::StreamProvider<CurrentStaff> liveCurrentWaiterDocProvider("liveCurrentWaiterDoc", [](state::Ref &ref) {
    const CurrentStaff &waiter = ref.watch(currentWaiterProvider);
    if (!waiter) return DocStream::value(std::nullopt);
    return ref.watch(staffDocumentsProvider).live(waiter->id);
});

const state::Provider<void> liveWaiterRefresherProvider(
    "liveWaiterRefresher",
    [](state::Ref &ref) {
        ref.listen<state::AsyncValue<CurrentStaff>>(
            liveCurrentWaiterDocProvider,
            [ref](const state::AsyncValue<CurrentStaff> *, const state::AsyncValue<CurrentStaff> &next) mutable {
                const CurrentStaff *fresh = next.valueOrNull();
                // Skips both a stream without a value yet and a value that holds no record, so a
                // missing document never signs the waiter out.
                if (!fresh || !*fresh) return;
                const CurrentStaff current = ref.read(currentWaiterProvider);
                if (current && takesOver(*current, **fresh)) ref.notifier(currentWaiterProvider).setState(**fresh);
            });
    },
    state::Lifetime::autoDispose);

}  // namespace features::auth
