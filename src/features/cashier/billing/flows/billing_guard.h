#pragma once

// One sale at a time: SEND KOT, finalising a bill and the delivery dispatch share this guard, so a
// double tap bills or sends once. It counts as taken while its stamp is under 45 s old, so a guard
// that is never given back frees itself.

#include "core/state/providers.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace features::cashier {

class BillingGuard {
public:
    static constexpr int64_t kHoldMicros = 45'000'000;

    bool inFlight() const;
    // Takes the guard and answers its stamp; none (nothing changes) while it is in flight.
    std::optional<int64_t> tryTake();
    // Frees the guard while it still holds `stamp`: a hold that outlived 45 s never frees the
    // guard of the flow that took it after.
    void release(int64_t stamp);

private:
    std::optional<int64_t> takenAt_;
};

// The guard of the application-wide container; lives for the run.
inline const auto billingGuardProvider = state::Provider<std::shared_ptr<BillingGuard>>(
    QStringLiteral("billingGuard"), [](state::Ref &) { return std::make_shared<BillingGuard>(); });

// What a flow holds while it runs: the guard, and for a send the busy flag and the count of
// sends the kitchen reconciliation waits for. Everything is given back when the hold ends, on
// every way out, exceptions included; `release` gives it back early.
class GuardHold {
public:
    enum class Kind { finalise, dispatch, sendKot };

    // Takes nothing unless the guard was free: check `held()`.
    GuardHold(state::ProviderContainer &container, Kind kind);
    ~GuardHold() { release(); }
    GuardHold(const GuardHold &) = delete;
    GuardHold &operator=(const GuardHold &) = delete;

    bool held() const { return stamp_.has_value(); }
    void release();

private:
    state::ProviderContainer *container_;
    Kind kind_;
    std::optional<int64_t> stamp_;
};

// Locks the cart while a bill is minted from it: a line added then would be lost when the cart
// is reset after the bill.
class MintingScope {
public:
    explicit MintingScope(state::ProviderContainer &container);
    ~MintingScope();
    MintingScope(const MintingScope &) = delete;
    MintingScope &operator=(const MintingScope &) = delete;

private:
    state::ProviderContainer *container_;
};

}  // namespace features::cashier
