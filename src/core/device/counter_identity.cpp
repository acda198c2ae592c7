/*
 * Keeps this device's billing counter in step in three places: the cloud claim, the "device_info"
 * box and an in-memory cache for synchronous callers. An assignment goes from the cloud claim to
 * the box and then to the cache, so the cache does not name a counter whose storing failed. After
 * a restore, selfHealFromClaims works the other way and derives the assignment from the server's
 * claims, or hands over to dropAssignmentIfClaimMoved when a counter is already assigned. Both
 * tell the one registered listener after box and cache agree. The box key contains the scope, so
 * each restaurant or business has its own assignment.
 */
#include "core/device/counter_identity.h"

#include "cloud/client/firestore.h"
#include "core/device/counter_claims.h"
#include "core/device/device_info_box.h"
#include "core/device/device_info_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

#include <algorithm>

namespace {

constexpr const char *kAwareSince = "counter_aware_since";

// Process-wide state behind the static methods. It has no lock, so calls that touch it must not
// run on several threads at once.
struct State {
    std::optional<QString> cachedScope;  // the scope key the cached counter belongs to
    QString cachedCounter;
    CounterIdentity::Listener listener;
    // 0 means that no listener is registered; tokens are handed out from 1.
    quint64 listenerToken = 0;
    quint64 nextToken = 1;
};

State &identityState() {
    static State s;
    return s;
}

// Scope and counter are set together, since the cached counter means nothing without its scope. An
// empty counter is cached too and records "unassigned".
void remember(const QString &scope, const QString &counter) {
    identityState().cachedScope = scope;
    identityState().cachedCounter = counter;
}

// The kind is checked before toText(), so a stored value of another type reads as unassigned.
QString sanitised(const box::Value &stored) {
    return stored.kind() == box::Value::Kind::Text ? CounterIdentity::sanitise(stored.toText()) : QString();
}

// The device's info box and the counter it keeps assigned under a scope (empty: none).
struct Assignment {
    box::UntypedBox *infoBox = nullptr;
    QString counter;
};

// Box errors pass through to the caller, so this is awaited inside a try block. The box pointer is
// returned as well, which lets the caller write or remove the assignment without opening the box
// again.
QCoro::Task<Assignment> assignmentUnder(QString scope) {
    auto opening = device::openDeviceInfoBox();
    box::UntypedBox *infoBox = co_await opening;
    co_return Assignment{infoBox, sanitised(infoBox->get(box::Key(scope)))};
}

void log(const QString &text) {
    logLine(QStringLiteral("[CounterIdentity] ") + text);
}

void notifyCounterChanged() {
    // Calls a copy, so a listener that clears or replaces itself while running does not destroy
    // the function being executed.
    const CounterIdentity::Listener listener = identityState().listener;
    if (!listener) return;
    try {
        listener();
    } catch (const std::exception &e) {
        log(QStringLiteral("counter-change listener threw: %1").arg(utils::errorText(e)));
    } catch (...) {
        log(QStringLiteral("counter-change listener threw: unknown error"));
    }
}

// Claims with a time first, newest first; then those without, by counter id.
bool claimedMoreRecently(const CounterClaim &a, const CounterClaim &b) {
    // Example: claims on "2" at 10:00, on "5" at 11:00 and on "1" without a time sort as "5", "2",
    // "1". Equal times compare as equivalent, and the stable sort then keeps the order by counter
    // id that listClaims produced.
    if (a.claimedAt.has_value() != b.claimedAt.has_value()) return a.claimedAt.has_value();
    if (a.claimedAt) return a.claimedAt->isAfter(*b.claimedAt);
    return a.counterId < b.counterId;
}

}  // namespace

QString CounterIdentity::sanitise(const QString &value) {
    const QString id = value.trimmed();
    // The size test comes first, so an empty text is not indexed. " 3 " gives "3", while "0", "10"
    // and "a" give an empty text.
    if (id.size() == 1 && id[0] >= QLatin1Char('1') && id[0] <= QLatin1Char('9')) return id;
    return QString();
}

// For uid "u1" the key is "counter_assign::u1::b7" with business "b7" and "counter_assign::u1::"
// with none active. Stored assignments are found by this exact text, so a change of format would
// leave existing ones unread.
std::optional<QString> CounterIdentity::scopeKey() {
    const std::optional<QString> uid = FirebaseService::safeRestaurantUid();
    if (!uid || uid->isEmpty()) return std::nullopt;
    const QString business = FirebaseService::activeBusinessId().value_or(QString()).trimmed();
    return QStringLiteral("counter_assign::%1::%2").arg(*uid, business);
}

QString CounterIdentity::cachedCounterId() {
    const std::optional<QString> scope = scopeKey();
    if (!scope) return QString();
    // Comparing the scope makes a switch of restaurant or business miss the cache without anyone
    // having to clear it.
    if (identityState().cachedScope == scope) return identityState().cachedCounter;
    try {
        box::UntypedBox *infoBox = device::openedDeviceInfoBox();
        // Nothing is cached while the box is closed, so a later call can still find the stored
        // counter once it is open.
        if (!infoBox) return QString();
        const QString counter = sanitised(infoBox->get(box::Key(*scope)));
        remember(*scope, counter);
        return counter;
    } catch (const std::exception &) {
        return QString();
    }
}

QCoro::Task<> CounterIdentity::warmUp() {
    try {
        auto opening = device::openDeviceInfoBox();
        box::UntypedBox *infoBox = co_await opening;
        // An existing integer stamp is left alone, which keeps the time of the first run across
        // restarts.
        if (infoBox->get(box::Key(kAwareSince)).kind() != box::Value::Kind::Integer) {
            // The stamp has its own try block, so a failed write does not keep the counter below
            // from being cached.
            try {
                auto stamping =
                    infoBox->put(box::Key(kAwareSince), box::Value(DateTime::now().millisecondsSinceEpoch()));
                co_await stamping;
            } catch (const std::exception &e) {
                log(QStringLiteral("counter-aware stamp skipped: %1").arg(utils::errorText(e)));
            }
        }
        if (const std::optional<QString> scope = scopeKey())
            remember(*scope, sanitised(infoBox->get(box::Key(*scope))));
    } catch (...) {
        log(QStringLiteral("counter identity not read: %1").arg(describeError(std::current_exception())));
    }
}

QCoro::Task<bool> CounterIdentity::assign(cloud::Firestore db, QString counterId, bool takeOver) {
    const QString id = sanitise(counterId);
    if (id.isEmpty()) co_return false;
    // The key is taken before the first wait, so the box and the cache are written under the scope
    // in which the call began, even if the active one changes meanwhile.
    const std::optional<QString> scope = scopeKey();
    if (!scope) co_return false;

    auto claiming = device::claimCounter(db, id, takeOver);
    const device::ClaimOutcome outcome = co_await claiming;
    if (outcome == device::ClaimOutcome::HeldByOther) co_return false;
    try {
        auto opening = device::openDeviceInfoBox();
        box::UntypedBox *infoBox = co_await opening;
        auto storing = infoBox->put(box::Key(*scope), box::Value(id));
        co_await storing;
        // Cached only after the box write succeeded; a failure above leaves the earlier assignment
        // in the cache.
        remember(*scope, id);
    } catch (const std::exception &e) {
        log(QStringLiteral("assign failed to persist: %1").arg(utils::errorText(e)));
        co_return false;
    }
    // Without a cloud answer the device bills as this counter and leaves the claims alone.
    if (outcome == device::ClaimOutcome::Claimed) {
        auto releasing = device::releaseOtherClaims(db, id);
        co_await releasing;
    }
    co_return true;
}

QCoro::Task<CounterIdentity::ClaimsResult> CounterIdentity::loadClaimsResult(cloud::Firestore db) {
    if (!scopeKey()) co_return ClaimsResult{};
    auto listing = device::listClaims(db);
    co_return co_await listing;
}

// Drops the loaded flag, so an empty answer may mean no claims or a failed read. Callers that
// decide on the answer need loadClaimsResult.
QCoro::Task<std::vector<CounterClaim>> CounterIdentity::loadClaims(cloud::Firestore db) {
    auto loading = loadClaimsResult(db);
    ClaimsResult result = co_await loading;
    co_return std::move(result.claims);
}

QCoro::Task<bool> CounterIdentity::selfHealFromClaims(cloud::Firestore db, CounterSeeder seed) {
    const std::optional<QString> scope = scopeKey();
    if (!scope) co_return false;
    try {
        auto reading = assignmentUnder(*scope);
        const Assignment assignment = co_await reading;
        auto gettingId = DeviceInfoService::deviceId();
        const QString deviceId = co_await gettingId;
        // An empty id would match claims that name no device and heal this one to a counter it
        // never claimed.
        if (deviceId.isEmpty()) co_return false;
        auto loading = loadClaimsResult(db);
        ClaimsResult result = co_await loading;
        // A cached or failed read never changes the assignment.
        if (!result.loaded) co_return false;
        if (!assignment.counter.isEmpty()) {
            auto reconciling = dropAssignmentIfClaimMoved(std::move(result.claims));
            co_return co_await reconciling;
        }

        std::vector<CounterClaim> mine;
        for (CounterClaim &claim : result.claims) {
            if (claim.deviceId == deviceId) mine.push_back(std::move(claim));
        }
        std::stable_sort(mine.begin(), mine.end(), claimedMoreRecently);
        if (mine.empty()) co_return false;
        // Only the newest own claim counts. If its id is not "1".."9", the device stays unassigned
        // and older claims are not tried.
        const QString healed = sanitise(mine.front().counterId);
        if (healed.isEmpty()) co_return false;

        auto storing = assignment.infoBox->put(box::Key(*scope), box::Value(healed));
        co_await storing;
        remember(*scope, healed);
        log(QStringLiteral("self-healed to counter %1 from claim").arg(healed));
        // Seeding is awaited before the listener is told, so the listener does not act on the new
        // counter before its number series has been seeded.
        if (seed) {
            auto seeding = seed(healed);
            co_await seeding;
        }
        notifyCounterChanged();
        co_return true;
    } catch (const std::exception &e) {
        log(QStringLiteral("selfHealFromClaims skipped: %1").arg(utils::errorText(e)));
    }
    co_return false;
}

// Also usable with claims loaded elsewhere, so it reads the scope and assignment itself. The
// caller must pass only claims confirmed by the server, since this method cannot see the loaded
// flag.
QCoro::Task<bool> CounterIdentity::dropAssignmentIfClaimMoved(std::vector<CounterClaim> claims) {
    const std::optional<QString> scope = scopeKey();
    if (!scope) co_return false;
    try {
        auto reading = assignmentUnder(*scope);
        const Assignment assignment = co_await reading;
        if (assignment.counter.isEmpty()) co_return false;
        auto gettingId = DeviceInfoService::deviceId();
        const QString deviceId = co_await gettingId;
        if (deviceId.isEmpty()) co_return false;
        const auto claim = std::find_if(claims.begin(), claims.end(),
                                        [&](const CounterClaim &c) { return c.counterId == assignment.counter; });
        // A missing claim does not unassign.
        if (claim == claims.end()) co_return false;
        // A claim without a holder is no evidence of a take-over, so the counter is kept.
        if (claim->deviceId.isEmpty() || claim->deviceId == deviceId) co_return false;

        auto removing = assignment.infoBox->remove(box::Key(*scope));
        co_await removing;
        // Caches the empty counter under the scope, so cachedCounterId() reports the device as
        // unassigned at once.
        remember(*scope, QString());
        const QString holder = claim->deviceName.trimmed();
        log(QStringLiteral("counter %1 taken over by %2 — this device is unassigned again")
                .arg(assignment.counter, holder.isEmpty() ? QStringLiteral("another device") : holder));
        notifyCounterChanged();
        co_return true;
    } catch (const std::exception &e) {
        log(QStringLiteral("claim reconcile skipped: %1").arg(utils::errorText(e)));
    }
    co_return false;
}

std::optional<DateTime> CounterIdentity::counterAwareSince() {
    try {
        box::UntypedBox *infoBox = device::openedDeviceInfoBox();
        if (!infoBox) return std::nullopt;
        const box::Value stamp = infoBox->get(box::Key(kAwareSince));
        if (stamp.kind() != box::Value::Kind::Integer) return std::nullopt;
        return DateTime::fromMillisecondsSinceEpoch(stamp.toInteger());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Replaces any earlier listener. If owner A got token 1 and owner B then got 2, A's later clear
// with 1 no longer matches and B's listener stays.
quint64 CounterIdentity::setCounterChangeListener(Listener listener) {
    State &s = identityState();
    s.listener = std::move(listener);
    s.listenerToken = s.nextToken++;
    return s.listenerToken;
}

void CounterIdentity::clearCounterChangeListener(quint64 token) {
    State &s = identityState();
    if (s.listenerToken != token) return;
    s.listener = nullptr;
    s.listenerToken = 0;
}

void CounterIdentity::resetForTests() {
    identityState() = State();
}
