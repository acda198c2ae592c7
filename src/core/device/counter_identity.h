#pragma once

#include "core/device/counter_claim.h"
#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Which billing counter ("1".."9") this device is, per restaurant or business (the scope),
// and the cloud's record of which device holds which counter ("counter_claims" under the
// scope's root document). Nothing here throws: a cloud or box failure is logged with the
// tag "[CounterIdentity]" and gives the neutral answer.
//
// Claims are a read followed by a merge write, not a transaction: two devices claiming at
// once may both succeed, the last write names the holder, and the other device drops its
// assignment at its next self-heal or when the billing settings load the claims.
namespace cloud {
class Firestore;
}

class CounterIdentity {
public:
    CounterIdentity() = delete;

    // Cloud waits: one claim document, and the list of claims.
    static constexpr int64_t kClaimDocumentWaitMs = 6'000;
    static constexpr int64_t kClaimListWaitMs = 8'000;

    struct ClaimsResult {
        std::vector<CounterClaim> claims;  // by counter id
        bool loaded = false;               // the server's own answer, without pending writes
    };

    // This device's counter in the current scope; empty when unassigned, without a scope, or
    // before the box "device_info" is open. Reads the box once per scope.
    static QString cachedCounterId();
    // Opens "device_info", stamps "counter_aware_since" once, and caches the scope's counter.
    static QCoro::Task<> warmUp();

    // The calls that reach the claims take the device's cloud client `db`.
    // Claims the counter in the cloud and stores the assignment. False for an id other than
    // "1".."9", without a scope, while another device holds the counter (unless `takeOver`),
    // or when the assignment cannot be stored. An unreachable cloud still assigns.
    static QCoro::Task<bool> assign(cloud::Firestore db, QString counterId, bool takeOver = false);

    static QCoro::Task<ClaimsResult> loadClaimsResult(cloud::Firestore db);
    static QCoro::Task<std::vector<CounterClaim>> loadClaims(cloud::Firestore db);

    // Seeds the number of a newly healed counter's series from the cloud (the bill-number series').
    using CounterSeeder = std::function<QCoro::Task<>(QString counterId)>;
    // After a full restore: an unassigned device takes the counter it most recently claimed, and
    // awaits `seed` of it; an assigned one drops its counter when another device now holds it.
    // Only the server's copy of the claims counts. True when the assignment changed.
    static QCoro::Task<bool> selfHealFromClaims(cloud::Firestore db, CounterSeeder seed = {});
    // Unassigns this device when the claim of its counter names another device.
    static QCoro::Task<bool> dropAssignmentIfClaimMoved(std::vector<CounterClaim> claims);

    // When this installation first ran with billing counters known; none when unknown.
    static std::optional<DateTime> counterAwareSince();

    // Told whenever the assignment changes by a heal or a drop. One listener at a time; the
    // token lets its owner clear it only while it is still its own.
    using Listener = std::function<void()>;
    static quint64 setCounterChangeListener(Listener listener);
    static void clearCounterChangeListener(quint64 token);

    // "1".."9" from a stored value; anything else (a non-text value included) is empty.
    static QString sanitise(const QString &value);
    // The box key of the current scope, or none without a signed-in scope.
    static std::optional<QString> scopeKey();

    // Forgets the cache and the listener (tests).
    static void resetForTests();
};
