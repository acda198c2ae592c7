/*
 * Copies bills that other devices write to the cloud into the local bills box, then drops the
 * figures worked out from them. The provider starts two listeners; each snapshot is filtered by
 * billsToMirror, written by storeMirroredBills and followed by a delayed refresh that later
 * snapshots push back. One MirrorState per provider build holds the listeners, timers and error
 * count. Callbacks reach it through weak pointers, so one that fires after the provider is
 * disposed finds nothing to act on.
 */
#include "features/dashboard/bill_live_sync.h"
#include "core/state/business_scoped.h"

#include "cloud/client/firestore.h"
#include "core/database/database_service.h"
#include "core/firebase/cloud_client_provider.h"
#include "core/firebase/firebase_service.h"
#include "core/state/retrying_stream.h"
#include "core/sync/back_office_mirrors.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "features/dashboard/dashboard_providers.h"

#include <memory>

namespace features::dashboard {

namespace {

void forgetIssuedFloor() {
    DatabaseService::forgetIssuedNumbers();
}

// The listeners, the pending refresh and the retry of one build.
struct MirrorState {
    cloud::ListenerRegistration recent;
    cloud::ListenerRegistration edited;
    // An id of 0 means that no timer is pending, for both timers.
    Clock::TimerId refreshTimer = 0;
    Clock::TimerId retryTimer = 0;
    int errorsInARow = 0;

    void cancelTimers() {
        // The id is zeroed as it is read, so a second call does not cancel the same timer again.
        if (refreshTimer) Clock::instance().cancel(std::exchange(refreshTimer, 0));
        if (retryTimer) Clock::instance().cancel(std::exchange(retryTimer, 0));
    }
};

// Stores a batch and schedules the refresh. If the provider is disposed during the write, the
// bills stay stored and only the refresh is skipped.
QCoro::Task<> apply(std::vector<MirroredBill> bills, std::weak_ptr<MirrorState> weak, state::Ref ref) {
    const int stored = co_await storeMirroredBills(std::move(bills));
    if (stored == 0) co_return;
    logLine(QStringLiteral("[BillSync] applied %1 bill(s) from another device").arg(stored));
    // storeMirroredBills already did this before writing. Doing it again drops whatever was
    // remembered while the write was being awaited.
    forgetIssuedFloor();
    auto state = weak.lock();
    if (!state || !ref.mounted()) co_return;
    // Each batch restarts the wait, so a burst causes one refresh. Batches stored at 0, 300 and
    // 600 ms lead to a single refresh at 1000 ms.
    if (state->refreshTimer) Clock::instance().cancel(state->refreshTimer);
    state->refreshTimer = Clock::instance().schedule(kBillSyncRefreshMs, [weak, ref]() mutable {
        auto s = weak.lock();
        if (!s || !ref.mounted()) return;
        s->refreshTimer = 0;
        refreshBillFigures(ref.container());
    });
}

// The box is probed when the snapshot arrives; the writes follow in order.
void mirror(const cloud::QuerySnapshot &snapshot, bool recentOnly, std::weak_ptr<MirrorState> weak, state::Ref ref) {
    std::vector<MirroredBill> bills = billsToMirror(snapshot, recentOnly);
    if (bills.empty()) return;
    async::fireAndForget(apply(std::move(bills), std::move(weak), std::move(ref)), QStringLiteral("BillSync"));
}

// Listens to the bills under `root`: those of the last 3 days, and those edited since
// `editedSince`. A refused or broken listener (a till that starts before its sign-in reaches
// the cloud is refused) listens again after min(2^n, 30) s for the n-th error in a row; only an
// answer from the server resets the count.
void listenToBills(cloud::Firestore db, std::shared_ptr<MirrorState> mirrorState, state::Ref ref, QString root,
                   DateTime editedSince) {
    // The 3-day window is worked out again on each attempt, while `editedSince` is passed on
    // unchanged, so edits made during an outage still match after a retry. The dates are compared
    // as text, which works because ISO strings of one form sort in time order.
    const QString since = DateTime::now().addSeconds(-kBillSyncRecentSeconds).toIso8601String();
    const auto bills = db.collection(root + QStringLiteral("/bills"));
    std::weak_ptr<MirrorState> weak = mirrorState;
    const auto onError = [db, weak, ref, root, editedSince](const cloud::Error &error) {
        logLine(QStringLiteral("[BillSync] stream error: %1").arg(error.toString()));
        auto s = weak.lock();
        // Both listeners share this handler. When both break together, the first error sets
        // retryTimer and the second returns here, so the pair counts as one error and leads to one
        // retry.
        if (!s || !ref.mounted() || s->retryTimer) return;
        // Both listeners go, even if only one failed, because listenToBills starts both again.
        s->recent.remove();
        s->edited.remove();
        const int64_t delay = state::retryDelayMs(++s->errorsInARow);
        logLine(QStringLiteral("[BillSync] listening again in %1 s").arg(delay / 1000));
        s->retryTimer = Clock::instance().schedule(delay, [db, weak, ref, root, editedSince]() mutable {
            auto again = weak.lock();
            if (!again || !ref.mounted()) return;
            // Must be cleared before listening again; otherwise an error of the new listeners
            // would look as if a retry were already pending and be ignored.
            again->retryTimer = 0;
            listenToBills(db, again, ref, root, editedSince);
        });
    };
    const auto onSnapshot = [weak, ref](bool recentOnly) {
        return [weak, ref, recentOnly](const cloud::QuerySnapshot &snapshot) {
            if (auto s = weak.lock(); s && !snapshot.metadata().fromCache) s->errorsInARow = 0;
            mirror(snapshot, recentOnly, weak, ref);
        };
    };
    mirrorState->recent =
        bills.where(QStringLiteral("dateTime"), cloud::Op::Greater, since).listen(onSnapshot(true), onError);
    // A stored bill enters this query once an edit moves its updatedAt past `editedSince`, and it
    // then arrives as "added". That is why this listener passes false: skipping known bills would
    // lose such edits.
    mirrorState->edited = bills
                              .where(QStringLiteral("updatedAt"), cloud::Op::Greater,
                                     QVariant::fromValue(cloud::Timestamp::fromDateTime(editedSince)))
                              .listen(onSnapshot(false), onError);
}

}  // namespace

const state::Provider<BillListInvalidations> billListInvalidationsProvider(
    "billListInvalidations", [](state::Ref &) { return BillListInvalidations(); });

void invalidateReportBills(state::ProviderContainer &container) {
    if (const Invalidation reports = container.read(billListInvalidationsProvider).reportBills) reports(container);
}

void refreshBillFigures(state::ProviderContainer &container) {
    container.invalidate(dashboardDataProvider);
    container.invalidate(voidedBillsProvider);
    const BillListInvalidations lists = container.read(billListInvalidationsProvider);
    // An invalidation that was not wired is an empty std::function, and calling it would throw.
    if (lists.reportBills) lists.reportBills(container);
    if (lists.pendingBills) lists.pendingBills(container);
}

std::vector<MirroredBill> billsToMirror(const cloud::QuerySnapshot &snapshot, bool recentOnly) {
    std::vector<MirroredBill> bills;
    auto &box = DatabaseService::billsBox();
    for (const auto &change : snapshot.docChanges()) {
        if (change.doc.metadata().hasPendingWrites) continue;
        if (change.type == cloud::DocumentChange::Type::Removed) continue;
        const QString id = change.doc.id();
        // The first snapshot reports each matching document as "added", so this keeps a start from
        // rewriting bills the box already has. A "modified" bill passes and replaces the stored
        // copy.
        if (recentOnly && change.type == cloud::DocumentChange::Type::Added && box.containsKey(box::Key(id))) continue;
        if (!change.doc.exists() || change.doc.data().isEmpty()) continue;
        bills.push_back({id, change.doc.data()});
    }
    return bills;
}

// Works in two passes: first it converts the cloud data, leaving out what cannot be read, then it
// writes the rest. The result counts stored bills only, and 0 tells the caller that no refresh is
// needed.
QCoro::Task<int> storeMirroredBills(std::vector<MirroredBill> bills) {
    using Pair = std::pair<box::Key, std::shared_ptr<Bill>>;
    std::vector<Pair> readable;
    std::vector<QString> documentIds;
    for (const auto &mirrored : bills) {
        std::optional<Bill> bill;
        try {
            bill = FirebaseService::billFromCloud(mirrored.data, mirrored.documentId);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[BillSync] skipped %1: %2").arg(mirrored.documentId, utils::errorText(e)));
            continue;
        }
        if (!bill) continue;
        auto stored = std::make_shared<Bill>(std::move(*bill));
        box::Key key(stored->id);
        readable.emplace_back(std::move(key), std::move(stored));
        // Grows in step with `readable`, so index i names the same bill in both when a failed
        // write is logged.
        documentIds.push_back(mirrored.documentId);
    }
    if (readable.empty()) co_return 0;
    forgetIssuedFloor();
    auto &box = DatabaseService::billsBox();
    // One append for the whole snapshot; the box reports each put, so the bills' index files
    // them in place. A refused append changed nothing: then each bill goes alone, so one bad
    // bill costs only itself.
    bool together = true;
    try {
        auto write = box.putAll(readable);
        co_await std::move(write);
    } catch (const std::exception &) {
        together = false;
    }
    if (together) co_return int(readable.size());
    int count = 0;
    for (std::size_t i = 0; i < readable.size(); ++i) {
        QString failure;
        try {
            auto write = box.put(readable[i].first, readable[i].second);
            co_await std::move(write);
            // Reached only when the write has succeeded, so a bill that fails is not counted.
            ++count;
        } catch (const std::exception &e) {
            failure = utils::errorText(e);
        }
        // A null text means that this bill was stored.
        if (!failure.isNull()) logLine(QStringLiteral("[BillSync] skipped %1: %2").arg(documentIds[i], failure));
    }
    co_return count;
}

const state::Provider<void> billLiveSyncProvider("billLiveSync", [](state::Ref &ref) {
    if (!livesync::mirrorsIntoBoxes(ref.watch(livesync::liveSyncSessionProvider))) return;
    const cloud::Firestore db = ref.watch(cloudClientProvider);
    auto state = std::make_shared<MirrorState>();
    // Once the build returns, this closure is what keeps the state alive. It is registered before
    // the root check, so it also cancels the retry scheduled there.
    ref.onDispose([state] {
        state->cancelTimers();
        state->recent.remove();
        state->edited.remove();
    });
    const auto root = FirebaseService::restaurantDoc();
    if (!root) {
        // Without a restaurant document there is nothing to listen to, so the whole provider is
        // built again after 3 seconds, and again until a document is found.
        state->retryTimer = Clock::instance().schedule(kBillSyncNoRootRetryMs, [ref]() mutable {
            if (ref.mounted()) ref.invalidateSelf();
        });
        return;
    }
    // The second listener covers edits from this moment on. Earlier bills can come only through
    // the 3-day listener.
    listenToBills(db, state, ref, *root, DateTime::now());
});
ZERBANO_BUSINESS_SCOPED(billLiveSyncProvider, state::ScopedSlot::billLiveSync);

}  // namespace features::dashboard
