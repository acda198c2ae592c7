#include "features/auth/current_staff_providers.h"

#include "cloud/client/firestore.h"
#include "core/firebase/firebase_service.h"

#include <QSet>

#include <memory>

namespace features::auth {

namespace {

using DocStream = state::Stream<CurrentStaff>;

// The live staff document `staffId` under the active root; one none without a root.
DocStream staffDocument(const QString &staffId) {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return DocStream::value(std::nullopt);
    const auto doc = FirebaseService::database().doc(*root + QStringLiteral("/staff/") + staffId);
    return DocStream([doc](DocStream::OnData onData, DocStream::OnError onError) {
        auto registration = std::make_shared<cloud::ListenerRegistration>();
        *registration = doc.listen(
            [onData, onError](const cloud::DocumentSnapshot &snapshot) {
                if (!snapshot.exists() || snapshot.data().isEmpty()) {
                    onData(std::nullopt);
                    return;
                }
                try {
                    onData(StaffMember::fromJson(snapshot.data()));
                } catch (...) {
                    onError(std::current_exception());
                }
            },
            [onError](const cloud::Error &error) { onError(std::make_exception_ptr(error)); });
        return state::Subscription([registration] { registration->remove(); });
    });
}

}  // namespace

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
    return staffDocument(waiter->id);
});

const state::Provider<void> liveWaiterRefresherProvider(
    "liveWaiterRefresher",
    [](state::Ref &ref) {
        ref.listen<state::AsyncValue<CurrentStaff>>(
            liveCurrentWaiterDocProvider,
            [ref](const state::AsyncValue<CurrentStaff> *, const state::AsyncValue<CurrentStaff> &next) mutable {
                const CurrentStaff *fresh = next.valueOrNull();
                if (!fresh || !*fresh) return;
                const CurrentStaff current = ref.read(currentWaiterProvider);
                if (current && takesOver(*current, **fresh)) ref.notifier(currentWaiterProvider).setState(**fresh);
            });
    },
    state::Lifetime::autoDispose);

}  // namespace features::auth
