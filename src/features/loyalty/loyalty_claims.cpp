/*
 * Follows the recent claims documents live and writes their phones into the stored bills. The
 * stream turns each snapshot into a list of claims, and the sync provider hands that list to
 * billsClaimed, saves the bills that changed, sends them to the cloud and invalidates the
 * dashboard data. The listener and its two timers share one state object, which lives as long as
 * the subscription. Errors end in the log and a new attempt, so a consumer of the stream sees only
 * lists.
 */
#include "features/loyalty/loyalty_claims.h"

#include "cloud/client/firestore.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/cloud_client_provider.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/result.h"
#include "features/auth/auth_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/loyalty/loyalty_log.h"

namespace features::loyalty {

std::vector<LoyaltyClaim> claimsOf(const std::vector<std::pair<QString, QVariantMap>> &documents) {
    std::vector<LoyaltyClaim> claims;
    for (const auto &[id, fields] : documents) {
        const QVariant phone = fields.value(QStringLiteral("loyaltyPhone"));
        // The kind is checked first because toString would also turn a number into text.
        if (phone.typeId() != QMetaType::QString) continue;  // absent, null or not a text
        const QString text = phone.toString();
        if (!text.isEmpty()) claims.push_back(LoyaltyClaim{id, text});
    }
    return claims;
}

int64_t claimRetryDelayMs(int errorsInARow) {
    // The shift doubles the pause: 1 gives 2000 ms, 3 gives 8000 ms, 4 gives 16000 ms, and 5 falls
    // through to 30000 ms. A count below 1 is treated as 1.
    if (errorsInARow <= 4) return (int64_t(1) << std::max(errorsInARow, 1)) * 1000;
    return 30'000;
}

state::Stream<std::vector<LoyaltyClaim>> loyaltyClaimStream(cloud::Firestore db) {
    using S = state::Stream<std::vector<LoyaltyClaim>>;
    return S([db](S::OnData onData, S::OnError) {
        struct Run {
            cloud::ListenerRegistration listener;
            Clock::TimerId retry = 0;
            Clock::TimerId renewal = 0;
            int errors = 0;
            bool stopped = false;
            std::function<void()> subscribe;
            std::function<void()> renew;
        };
        // The cancel closure below holds the lasting strong reference. The callbacks and the
        // functions stored in the state hold weak ones; a strong one there would be a cycle that
        // keeps the state alive after the subscription is gone.
        auto run = std::make_shared<Run>();
        std::weak_ptr<Run> weak = run;
        const auto again = [weak](int64_t delayMs) {
            if (auto r = weak.lock())
                r->retry = Clock::instance().schedule(delayMs, [weak] {
                    if (auto r = weak.lock()) {
                        // The id is cleared before subscribing, so subscribe does not cancel a
                        // timer that has already fired.
                        r->retry = 0;
                        r->subscribe();
                    }
                });
        };
        run->subscribe = [weak, onData, again, db] {
            auto r = weak.lock();
            if (!r || r->stopped) return;
            // A renewal can come while a retry is still waiting. Dropping that retry keeps it from
            // subscribing once more right after this attempt.
            if (r->retry) Clock::instance().cancel(std::exchange(r->retry, 0));
            // The old listener goes before the new one is made, so two queries never feed the same
            // consumer.
            r->listener.remove();
            const std::optional<QString> root = FirebaseService::restaurantDoc();
            if (!root) {
                again(kClaimNoScopeRetryMs);
                return;
            }
            // The bound is fixed when the query is made, so the window stretches until the next
            // renewal: just before it, the query still covers claims four and a half days old.
            const QString since = DateTime::now().addSeconds(-kClaimWindowSeconds).toIso8601String();
            const cloud::Query query = db.collection(*root + QStringLiteral("/loyalty_claims"))
                                           .where(QStringLiteral("claimedAt"), cloud::Op::Greater, since);
            r->listener = query.listen(
                [weak, onData](const cloud::QuerySnapshot &snapshot) {
                    // Any answer ends the row of errors, so the next failure waits 2 s again.
                    if (auto r = weak.lock()) r->errors = 0;
                    std::vector<std::pair<QString, QVariantMap>> documents;
                    documents.reserve(snapshot.docs().size());
                    for (const auto &doc : snapshot.docs()) documents.emplace_back(doc.id(), doc.data());
                    onData(claimsOf(documents));
                },
                [weak, again](const cloud::Error &error) {
                    auto r = weak.lock();
                    if (!r || r->stopped) return;
                    // The count goes up before the delay is taken: the first error asks for step 1
                    // and waits 2 s.
                    const int64_t delay = claimRetryDelayMs(++r->errors);
                    loyaltyLog(QStringLiteral("claims stream error: %1; subscribing again in %2 s")
                                   .arg(utils::errorText(error))
                                   .arg(delay / 1000));
                    again(delay);
                });
        };
        // Each renewal subscribes and then sets the next one. Its timer is separate from the retry
        // timer, so errors do not shift the 12-hour rhythm.
        run->renew = [weak] {
            auto r = weak.lock();
            if (!r || r->stopped) return;
            r->renewal = Clock::instance().schedule(kClaimRenewalMs, [weak] {
                if (auto r = weak.lock()) {
                    r->subscribe();
                    r->renew();
                }
            });
        };
        run->subscribe();
        run->renew();
        // The stop mark is set first, so an error callback arriving during the teardown returns
        // without scheduling another retry.
        return state::Subscription([run] {
            run->stopped = true;
            if (run->retry) Clock::instance().cancel(run->retry);
            if (run->renewal) Clock::instance().cancel(run->renewal);
            run->listener.remove();
        });
    });
}

std::vector<Bill> billsClaimed(const std::vector<LoyaltyClaim> &claims,
                               const std::function<std::shared_ptr<Bill>(const QString &)> &storedBill) {
    std::vector<Bill> changed;
    for (const LoyaltyClaim &claim : claims) {
        // A claim whose bill is not stored on this device is passed over; it is looked up again
        // with the next list that holds it.
        const std::shared_ptr<Bill> bill = storedBill(claim.billId);
        if (!bill) continue;
        const QString current = bill->loyaltyPhone.value_or(QString());
        // This also makes repeated lists harmless: once a claim is written, the bill has a number
        // and the same claim changes nothing.
        if (current == claim.phone || !current.isEmpty()) continue;  // a number on a bill is never replaced
        // The change is made on a copy, so the stored object keeps its old value until the copy is
        // saved.
        Bill claimed = *bill;
        claimed.loyaltyPhone = claim.phone;
        changed.push_back(std::move(claimed));
    }
    return changed;
}

const state::StreamProvider<std::vector<LoyaltyClaim>> loyaltyClaimsStreamProvider(
    QStringLiteral("loyaltyClaimsStream"),
    [](state::Ref &ref) { return loyaltyClaimStream(ref.watch(cloudClientProvider)); });
ZERBANO_BUSINESS_SCOPED(loyaltyClaimsStreamProvider, state::ScopedSlot::loyaltyClaimsStream);

namespace {

bool deskRole(const std::optional<AuthSession> &session) {
    if (!session) return false;
    const QString &role = session->role;
    return role == QLatin1String("admin") || role == QLatin1String("cashier") || role == QLatin1String("manager");
}

// The bills are taken by value because the task is started without being awaited and must own them
// across its suspensions. Each bill is saved locally before its upload starts, and the uploads are
// not waited for. The invalidation comes once, after the last save, so readers recompute with all
// the new phones.
QCoro::Task<> storeClaimed(state::ProviderContainer *container, std::vector<Bill> bills) {
    const BillRepository repository;
    for (Bill &bill : bills) {
        co_await repository.save(bill);
        async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
    }
    container->invalidate(dashboard::dashboardDataProvider);
}

}  // namespace

const state::Provider<bool> loyaltyClaimSyncProvider(QStringLiteral("loyaltyClaimSync"), [](state::Ref &ref) {
    using Claims = state::AsyncValue<std::vector<LoyaltyClaim>>;
    state::ProviderContainer *c = &ref.container();
    // Only a desk listens: a waiter's, kitchen's or rider's token may not read the claims, and a
    // refused stream would only retry in the log.
    if (!deskRole(ref.watch(authProvider))) return false;
    ref.listen<Claims>(loyaltyClaimsStreamProvider, [c](const Claims *, const Claims &next) {
        const std::vector<LoyaltyClaim> *claims = next.valueOrNull();
        if (!claims || claims->empty()) return;
        // The role is read again at delivery, since the session may have changed after the
        // listener was set up. A list that arrives during a restore is dropped, not queued.
        if (!deskRole(c->read(authProvider)) || FirebaseService::isRestoring()) return;
        const BillRepository repository;
        std::vector<Bill> changed =
            billsClaimed(*claims, [&repository](const QString &id) { return repository.getById(id); });
        if (changed.empty()) return;
        async::fireAndForget(storeClaimed(c, std::move(changed)), QStringLiteral("loyaltyClaimSync"));
    });
    return true;
});

}  // namespace features::loyalty
