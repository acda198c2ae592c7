/*
 * Runs the card's actions as coroutines: loading claims, changing the count, sending it again and
 * assigning this device. Each flow holds a shared pointer to the model across its waits and checks
 * gone() before it touches state or the Ui again. countersBusy_ is shared by setCounters() and
 * republish(), while assigning_ guards assign() alone. A successful assignment or a change to a
 * count above zero ends in loadClaims(), which replaces claims, device id and cloud count
 * together.
 */
#include "features/settings/billing_counters_model.h"

#include "core/billing/counter_series.h"
#include "core/billing/series_labels.h"
#include "core/state/provider_container.h"
#include "features/settings/counter_services.h"
#include "features/settings/settings_notifier.h"

namespace features::settings {

BillingCountersModel::BillingCountersModel(state::ProviderContainer &container, Ui ui)
    : container_(container), ui_(std::move(ui)) {}

int64_t BillingCountersModel::storedCount() const {
    return container_.read(settingsProvider)->billingCounters;
}

// An unknown cloud count shows no banner, since nothing proves a difference. Stored 3 and cloud 2
// shows it; stored 3 and an unread cloud does not.
bool BillingCountersModel::showsNotSyncedBanner() const {
    const int64_t count = storedCount();
    return count >= 2 && cloudCounters_ && *cloudCounters_ != count;
}

void BillingCountersModel::setBusy(bool busy) {
    countersBusy_ = busy;
    ui_.changed();
}

QCoro::Task<> BillingCountersModel::loadClaims() {
    auto self = shared_from_this();
    const CounterServices services = container_.read(counterServicesProvider);
    state::ProviderContainer *container = &container_;
    // The count and the claims are read together.
    auto counting = services.readCloudCount();
    auto claiming = services.loadClaims();
    auto naming = services.deviceId();
    // All three calls are made before this first wait, so none is held up by another. The claims
    // are collected first because the assignment check needs them.
    const CounterIdentity::ClaimsResult result = co_await std::move(claiming);
    bool dropped = false;
    // Claims that could not be read say nothing about who holds a counter, so they must not cost
    // this device its assignment.
    if (result.loaded) {
        auto dropping = services.dropAssignmentIfClaimMoved(result.claims);
        dropped = co_await std::move(dropping) == AssignmentCheck::dropped;
    }
    const BillingCountersReading reading = co_await std::move(counting);
    const QString deviceId = co_await std::move(naming);
    if (gone()) co_return;
    // These are set with no wait in between, so a rebuild never mixes new claims with an old
    // device id.
    deviceId_ = deviceId;
    claims_ = result.claims;
    claimsLoaded_ = result.loaded;
    cloudCounters_ = reading.read ? std::optional<int64_t>(reading.value) : std::nullopt;
    if (dropped) {
        services.invalidateCounterIdentity(*container);
        ui_.toast(QStringLiteral("Another device has taken this counter — set this device again"), false);
    }
    ui_.changed();
}

QCoro::Task<> BillingCountersModel::setCounters(int64_t count) {
    auto self = shared_from_this();
    const int64_t current = storedCount();
    if (countersBusy_ || count == current) co_return;
    // Only a stored 1 gets this far: it differs from 0 but already counts as off.
    if (count == 0 && current < 2) co_return;  // already off
    // Going from 4 to 2 stops here if counter 3 or 4 is claimed. Switching off entirely skips this
    // guard.
    if (count > 0 && count < current) {
        const QStringList claimed = countersClaimedAbove(claims_, count);
        if (!claimed.isEmpty()) {
            ui_.toast(stillAssignedMessage(claimed), false);
            co_return;
        }
    }
    SettingsNotifier &notifier = container_.notifier(settingsProvider);
    setBusy(true);
    auto checking = notifier.checkCounterChange(count);
    const SettingsNotifier::CounterChangeCheck check = co_await std::move(checking);
    if (gone()) co_return;
    setBusy(false);
    if (!check.blocking.isEmpty()) {
        ui_.toast(openShiftMessage(check.blocking), false);
        co_return;
    }
    bool checked = check.checked;
    // Older tills are looked for only when counters go from off to on; a change from 3 to 4 skips
    // this.
    if (count > 0 && current < 2) {
        setBusy(true);
        auto looking = container_.read(counterServicesProvider).legacyFleet();
        const LegacyFleet fleet = co_await std::move(looking);
        if (gone()) co_return;
        setBusy(false);
        // Both looks must have succeeded; one failed read is enough for the confirmation to be
        // told that not everything was checked.
        checked = checked && fleet.checked;
        if (fleet.legacyShifts > 0) {
            auto warning = ui_.warnStaleFleet(staleFleetText(fleet));
            const CounterAnswer answer = co_await std::move(warning);
            if (gone() || answer != CounterAnswer::goOn) co_return;
        }
    }
    // The settings are read again here, because they may have changed during the waits above.
    auto asking = ui_.confirm(countersConfirmation(count, *container_.read(settingsProvider), checked));
    const CounterAnswer confirmed = co_await std::move(asking);
    if (gone() || confirmed != CounterAnswer::goOn) co_return;
    setBusy(true);
    auto storing = container_.notifier(settingsProvider).setBillingCounters(count);
    const utils::Result<> stored = co_await std::move(storing);
    if (gone()) co_return;
    setBusy(false);
    if (!stored) {
        ui_.toast(QStringLiteral("Could not save"), false);
        co_return;
    }
    ui_.toast(count > 0 ? QStringLiteral("Billing on %1 counters").arg(count)
                        : QStringLiteral("Counter-wise billing off"),
              true);
    // Reloading also fetches the cloud's count, which decides whether the not-synced banner
    // appears. With counters off there is nothing to compare, so the known count is forgotten.
    if (count > 0) {
        auto loading = loadClaims();
        co_await std::move(loading);
    } else {
        cloudCounters_.reset();
        ui_.changed();
    }
}

QCoro::Task<> BillingCountersModel::republish() {
    auto self = shared_from_this();
    const int64_t count = storedCount();
    if (countersBusy_ || count < 2) co_return;
    setBusy(true);
    auto publishing = container_.read(counterServicesProvider).republish();
    const BillingCountersReading reading = co_await std::move(publishing);
    if (gone()) co_return;
    // The flag is cleared directly instead of through setBusy(), so the one rebuild at the end
    // already sees the new cloud count.
    countersBusy_ = false;
    cloudCounters_ = reading.read ? std::optional<int64_t>(reading.value) : std::nullopt;
    // Success means the reading matches the stored count. With 3 stored, a reading of 2 is
    // reported as not sent, just like a failed read.
    if (reading.read && reading.value == count)
        ui_.toast(QStringLiteral("Your other tills have it now"), true);
    else
        ui_.toast(QStringLiteral("Still not sent — check this device is online and try again"), false);
    ui_.changed();
}

// The id is taken by value, so the coroutine keeps its own copy across the waits.
QCoro::Task<> BillingCountersModel::assign(QString counterId) {
    auto self = shared_from_this();
    if (assigning_) co_return;
    state::ProviderContainer *container = &container_;  // taken before the first wait
    const CounterServices services = container->read(counterServicesProvider);
    assigning_ = true;
    ui_.changed();
    const auto finish = [this] {
        assigning_ = false;
        ui_.changed();
    };
    const QString label = counterLabel(counterId);

    auto checking = services.openShiftBeingLeft(counterId);
    const QString leaving = co_await std::move(checking);
    if (gone()) co_return;
    // A non-empty id names the counter whose shift is still open; the device must not move away
    // from it, so the flow ends before any claim is made.
    if (!leaving.isEmpty()) {
        finish();
        ui_.toast(QStringLiteral("Close %1's shift first — this device is still billing into it").arg(counterLabel(leaving)),
                  false);
        co_return;
    }
    // The first try passes false; true is passed only after the take-over question was answered
    // with goOn.
    auto claiming = services.assign(counterId, false);
    utils::Result<> assigned = co_await std::move(claiming);
    if (gone()) co_return;
    if (!assigned) {
        auto asking = ui_.confirm(takeOverQuestion(counterId, counterHolder(counterId, claims_, deviceId_)));
        const CounterAnswer takeOver = co_await std::move(asking);
        if (gone()) co_return;
        if (takeOver != CounterAnswer::goOn) {
            finish();
            co_return;
        }
        auto takingOver = services.assign(counterId, true);
        assigned = co_await std::move(takingOver);
        if (gone()) co_return;
    }
    finish();
    if (!assigned) {
        ui_.toast(assigned.message(), false);
        co_return;
    }
    // Seeding is awaited before the identity is invalidated and the toast announces the new
    // counter.
    auto seeding = services.seed(counterId);
    co_await std::move(seeding);
    if (gone()) co_return;
    services.invalidateCounterIdentity(*container);
    ui_.toast(QStringLiteral("This device is %1").arg(label), true);
    // Loads the claims again so that the chips and claim lines show the new holder.
    auto loading = loadClaims();
    co_await std::move(loading);
}

}  // namespace features::settings
