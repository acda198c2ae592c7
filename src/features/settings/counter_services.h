#pragma once

#include "core/device/counter_identity.h"
#include "core/firebase/firebase_service.h"
#include "core/state/providers.h"
#include "core/utils/result.h"
#include "features/settings/billing_counter_texts.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace cloud {
class Firestore;
}

namespace features::settings {

// This device's counter as the counter cards show it: `counterId` when `assigned`.
struct DeviceCounter {
    bool assigned = false;
    QString counterId = QStringLiteral("1");
    bool operator==(const DeviceCounter &) const = default;
    QString current() const { return assigned ? counterId : QString(); }
};

// Whether this device's counter still stands after a look at the claims: `dropped` when another
// device has taken it meanwhile.
enum class AssignmentCheck { stands, dropped };

// What the counter cards call outside the settings; tests replace them all. The cash-session
// parts (older tills, the counter identity's providers) are filled in by the application.
struct CounterServices {
    std::function<QCoro::Task<CounterIdentity::ClaimsResult>()> loadClaims;
    std::function<QCoro::Task<AssignmentCheck>(std::vector<CounterClaim>)> dropAssignmentIfClaimMoved;
    std::function<QCoro::Task<BillingCountersReading>()> readCloudCount;  // the server's own answer
    std::function<QCoro::Task<BillingCountersReading>()> republish;
    // This device set to the counter, or why not ("Could not set this device to Counter 2"): held by
    // another device (without `takeOver`) or not stored.
    std::function<QCoro::Task<utils::Result<>>(QString counterId, bool takeOver)> assign;
    std::function<QCoro::Task<>(QString counterId)> seed;
    std::function<QCoro::Task<QString>()> deviceId;
    std::function<QCoro::Task<LegacyFleet>()> legacyFleet;
    // The counter this device would leave for `counterId` when that one has an open shift, else "".
    std::function<QCoro::Task<QString>(QString counterId)> openShiftBeingLeft;
    // Renews the providers of the device's counter after it changed.
    std::function<void(state::ProviderContainer &)> invalidateCounterIdentity;
};

// The device's counter; the application answers it from the cash sessions' active counter.
extern const state::Provider<DeviceCounter> deviceCounterProvider;
extern const state::Provider<CounterServices> counterServicesProvider;
// The services as the settings alone can give them (what the provider builds unless overridden).
CounterServices defaultCounterServices(state::Ref &ref);

// Claims the counter in `db` for this device and stores it; a failure in the user's words while
// another device holds it (unless `takeOver`) or it is not stored.
QCoro::Task<utils::Result<>> assignDeviceCounter(cloud::Firestore db, QString counterId, bool takeOver);

}  // namespace features::settings
