/*
 * Runs the steps of a business switch in a fixed order, and builds the adding of a business on top
 * of it. switchBusiness takes its storage steps from the BusinessGateway held in the container:
 * session, boxes, restore, then the providers. Once the session is stored, an exception in a later
 * step is logged and the next step still runs. addBusiness creates the business, passes its id to
 * switchBusiness and writes the name last.
 */
#include "features/businesses/business_switch.h"

#include "features/auth/business_scope.h"
#include "features/businesses/businesses_log.h"
#include "features/businesses/businesses_providers.h"
#include "features/settings/settings_notifier.h"

#include "core/utils/async.h"
#include "core/utils/result.h"

#include <memory>

namespace features::businesses {

namespace {

// Lowers the guard once, whichever way the switch leaves.
class GuardHold {
public:
    explicit GuardHold(std::function<void()> lower) : lower_(std::move(lower)) {}
    // Runs on an early return as well as at the end of the coroutine. An empty function is
    // skipped, since calling one would throw out of the destructor. Copying is deleted so that one
    // raise is not lowered twice.
    ~GuardHold() {
        if (lower_) lower_();
    }
    GuardHold(const GuardHold &) = delete;
    GuardHold &operator=(const GuardHold &) = delete;

private:
    std::function<void()> lower_;
};

// Catches everything, because it runs as a callback inside the restore and a failed settings
// reload must not break that off.
void reloadSettingsQuietly(state::ProviderContainer &container) {
    try {
        container.notifier(settingsProvider).reload();
    } catch (...) {
        businessesLog(QStringLiteral("switchBusiness: settings reload failed (%1)").arg(utils::currentCause()));
    }
}

}  // namespace

QCoro::Task<utils::Result<>> switchBusiness(state::ProviderContainer &container, QString businessId) {
    const QString id = businessId.trimmed();
    const BusinessGateway gateway = container.read(businessGatewayProvider);
    gateway.beginRestoreGuard();
    // Made right after the guard is raised, so each exit from here on lowers it.
    GuardHold hold(gateway.endRestoreGuard);

    auto storing = utils::attempt(gateway.setActiveBusiness(container, id),
                                  QStringLiteral("Could not switch to that business."), businessesLog,
                                  QStringLiteral("switchBusiness: storing the session"));
    UTILS_CO_CHECK(co_await std::move(storing));

    try {
        auto clearing = gateway.clearAllData();
        co_await clearing;
    } catch (...) {
        businessesLog(QStringLiteral("switchBusiness: clearing the boxes failed (%1)").arg(utils::currentCause()));
    }

    // The container outlives the switch (it is the application's); the settings-ready step may
    // still run after the bound, from the background restore.
    RestoreOptions options;
    options.businessId = id;
    options.isBusinessSwitch = true;
    // Lets the settings show before the whole restore is done.
    options.onSettingsReady = [&container] { reloadSettingsQuietly(container); };
    try {
        auto restoring = async::withTimeout(gateway.restoreAllData(std::move(options)), kRestoreWaitMs);
        // An empty optional means the wait ran out, not that the restore failed.
        const std::optional<utils::Result<>> restored = co_await restoring;
        if (!restored) businessesLog(QStringLiteral("switchBusiness: restore still running after 45 s"));
    } catch (...) {
        businessesLog(QStringLiteral("switchBusiness: restore failed (%1)").arg(utils::currentCause()));
    }

    try {
        // The settings are loaded again here because the wait may have ended without the callback
        // having run. The three calls share one try: if the first throws, the other two are
        // skipped.
        container.notifier(settingsProvider).reload();
        reloadLocalDataProviders(container);
        invalidateBusinessScopedProviders(container);
    } catch (...) {
        businessesLog(QStringLiteral("switchBusiness: provider re-scope skipped (%1) — restart may be needed to fully "
                                     "refresh the UI.")
                          .arg(utils::currentCause()));
    }
    co_return utils::Result<>();
}

QCoro::Task<std::optional<QString>> addBusiness(state::ProviderContainer &container, QString name) {
    const QString trimmed = name.trimmed();
    const BusinessGateway gateway = container.read(businessGatewayProvider);
    std::optional<QString> id;
    try {
        auto creating = async::withTimeout(gateway.createBusiness(trimmed), kCreateWaitMs);
        std::optional<std::optional<QString>> answer = co_await creating;
        // The outer optional is empty on a timeout, the inner one when the gateway gave no id.
        // Both leave id empty and end in none below, as does an empty id.
        if (answer)
            id = *answer;
        else
            businessesLog(QStringLiteral("createBusiness: no answer within 20 s"));
    } catch (...) {
        businessesLog(QStringLiteral("createBusiness failed: %1").arg(utils::currentCause()));
    }
    if (!id || id->isEmpty()) co_return std::nullopt;

    auto switching = switchBusiness(container, *id);
    // Created but not switched to (logged): the screen says the business was not made ready.
    if (!(co_await std::move(switching))) co_return std::nullopt;
    SettingsNotifier &settings = container.notifier(settingsProvider);
    // The name is written after the switch, so that it goes into the new business's settings and
    // not into those of the one being left.
    settings.updateText(&RestaurantSettings::restaurantName, trimmed);
    auto saving = settings.save();
    co_await saving;
    co_return id;
}

}  // namespace features::businesses
