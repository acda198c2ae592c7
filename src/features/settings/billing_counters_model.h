#pragma once

#include "core/device/counter_claim.h"
#include "core/state/state_fwd.h"
#include "features/settings/billing_counter_texts.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace features::settings {

// The state and actions of the billing counter cards: the claims, the cloud's count and its
// Retry, the change of the number of counters with its guards, and setting this device to a
// counter. The screen gives what only it can do (dialogs, toasts, whether it is still shown);
// every flow ends silently at the first await after which the screen is gone.
class BillingCountersModel : public std::enable_shared_from_this<BillingCountersModel> {
public:
    struct Ui {
        std::function<bool()> shown;
        std::function<void()> changed;                      // the cards rebuild
        std::function<void(QString, bool success)> toast;
        std::function<QCoro::Task<CounterAnswer>(DialogText)> confirm;  // a dismissal is `notNow`
        std::function<QCoro::Task<CounterAnswer>(StaleFleetText)> warnStaleFleet;
    };

    BillingCountersModel(state::ProviderContainer &container, Ui ui);

    bool countersBusy() const { return countersBusy_; }
    bool assigning() const { return assigning_; }
    const std::vector<CounterClaim> &claims() const { return claims_; }
    bool claimsLoaded() const { return claimsLoaded_; }
    std::optional<int64_t> cloudCounters() const { return cloudCounters_; }
    const QString &deviceId() const { return deviceId_; }
    // Counters are on and the cloud's count is known and differs from the stored one.
    bool showsNotSyncedBanner() const;

    QCoro::Task<> loadClaims();
    QCoro::Task<> setCounters(int64_t count);
    QCoro::Task<> republish();
    QCoro::Task<> assign(QString counterId);

private:
    int64_t storedCount() const;
    void setBusy(bool busy);
    bool gone() const { return !ui_.shown(); }

    state::ProviderContainer &container_;
    Ui ui_;
    bool countersBusy_ = false;
    bool assigning_ = false;
    std::vector<CounterClaim> claims_;
    bool claimsLoaded_ = false;
    std::optional<int64_t> cloudCounters_;
    QString deviceId_;
};

}  // namespace features::settings
