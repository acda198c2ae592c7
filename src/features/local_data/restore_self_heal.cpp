/*
 * Repeats the cloud restore on a timer until the device has its settings and a complete restore.
 * Each session gets its own build: buildRestoreSelfHeal() plans the first check, and check()
 * either stops, waits for another restore, or makes an attempt and plans the next one through
 * restoreHealDelayMs(). The timer, the restore callback and the coroutine can all outlast the
 * session, so they test disposed_ or hold weak pointers.
 */
#include "features/local_data/restore_self_heal.h"

#include "features/auth/auth_providers.h"
#include "features/auth/business_scope.h"
#include "features/local_data/local_data_log.h"
#include "features/settings/settings_notifier.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/result.h"

#include <array>

namespace features::local_data {

namespace {

constexpr std::array<int64_t, 5> backOffSeconds{5, 15, 45, 120, 300};
constexpr int64_t settledRetrySeconds = 1800;
constexpr int64_t guardRetryMs = 10'000;
constexpr int64_t attemptBoundMs = 90'000;

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// Counts 0 to 4 give 5, 15, 45, 120 and 300 seconds. From 5 on the wait is 1800 seconds with
// settings present, or stays at 300 without them. `attempts` must not be negative.
int64_t restoreHealDelayMs(int attempts, bool hasSettings) {
    if (attempts < int(backOffSeconds.size())) return backOffSeconds[std::size_t(attempts)] * 1000;
    return (hasSettings ? settledRetrySeconds : backOffSeconds.back()) * 1000;
}

// One build's schedule: attempts, the pending timer, whether a restore runs, whether disposed.
class RestoreHealBuild : public std::enable_shared_from_this<RestoreHealBuild> {
public:
    RestoreHealBuild(RestoreHealServices services, state::ProviderContainer *container, bool floorStaff)
        : services_(std::move(services)), container_(container), floorStaff_(floorStaff) {}

    // The timer holds a weak pointer, so a pending check does not keep the build alive. timer_ is
    // zeroed on firing so that dispose() does not cancel a spent id.
    void plan(int64_t delayMs) {
        if (disposed_) return;
        std::weak_ptr<RestoreHealBuild> weak = weak_from_this();
        timer_ = Clock::instance().schedule(delayMs, [weak] {
            if (auto self = weak.lock()) {
                self->timer_ = 0;
                async::fireAndForget(self->check(), QStringLiteral("restoreHeal"));
            }
        });
    }

    void dispose() {
        disposed_ = true;
        if (timer_) Clock::instance().cancel(timer_);
        timer_ = 0;
    }

private:
    // Returning without plan() ends the schedule for this build, so the paths that leave work for
    // later call plan() first.
    QCoro::Task<> check() {
        auto self = shared_from_this();
        if (disposed_ || running_) co_return;
        const bool hadSettings = services_.hasSettings();
        const bool incomplete = services_.restoreIncomplete();
        // A waiter's, kitchen's or rider's device may never read the books (the cloud refuses
        // them), so its restore stays incomplete for good; it heals only missing settings. Its
        // attempts would otherwise reset the business scope, the waiter's cart with it, for nothing.
        if (hadSettings && (!incomplete || floorStaff_)) co_return;
        // Waiting for another restore is not an attempt: attempts_ stays as it is, and the
        // back-off does not grow.
        if (services_.isRestoring()) {
            plan(guardRetryMs);
            co_return;
        }
        running_ = true;
        restoreHealLog(QStringLiteral("attempt %1 (hasSettings=%2, incomplete=%3)")
                           .arg(attempts_ + 1)
                           .arg(flag(hadSettings), flag(incomplete)));
        bool complete = false;
        try {
            std::weak_ptr<RestoreHealBuild> weak = self;
            auto onSettingsReady = [weak] {
                if (auto build = weak.lock()) build->reloadSettings();
            };
            // Wipes only when the device had no settings at the start of the check. An empty
            // result, which is how the time limit shows, counts as not complete.
            auto restoring = async::withTimeout(services_.restore(!hadSettings, onSettingsReady), attemptBoundMs);
            const std::optional<utils::Result<>> restored = co_await std::move(restoring);
            complete = restored && restored->ok();
        } catch (...) {
            restoreHealLog(QStringLiteral("failed: %1").arg(utils::currentCause()));
        }
        // Cleared before the disposed_ test and on the failure path as well, since a set flag
        // would make later checks return at once.
        running_ = false;
        // A disposed build (session changed, or the container went) leaves the refresh to the
        // path that ended it.
        if (disposed_) co_return;
        // Done after failed and timed-out attempts too. A throw is logged and goes no further, so
        // the next check still gets planned.
        try {
            ::applyRestored(*container_);
        } catch (...) {
            restoreHealLog(QStringLiteral("reload failed: %1").arg(utils::currentCause()));
        }
        // Asks the store again instead of relying on the result alone. On a floor staff device the
        // restore stays incomplete, so one more check is planned, and that one stops once settings
        // exist.
        if (complete && services_.hasSettings() && !services_.restoreIncomplete()) {
            restoreHealLog(QStringLiteral("complete after %1 attempt(s)").arg(attempts_ + 1));
            co_return;
        }
        // Raised before the delay is worked out: after a failed first attempt the count is 1, so
        // the next check comes 15 seconds later.
        ++attempts_;
        plan(restoreHealDelayMs(attempts_, services_.hasSettings()));
    }

    // Called by the restore while it runs. A throw is logged here so that it does not travel back
    // into the restore.
    void reloadSettings() {
        if (disposed_) return;
        try {
            container_->notifier(settingsProvider).reload();
        } catch (...) {
            restoreHealLog(QStringLiteral("settings not reloaded: %1").arg(utils::currentCause()));
        }
    }

    RestoreHealServices services_;
    state::ProviderContainer *container_;
    Clock::TimerId timer_ = 0;
    bool floorStaff_ = false;
    int attempts_ = 0;
    bool running_ = false;
    bool disposed_ = false;
};

std::shared_ptr<RestoreHealBuild> buildRestoreSelfHeal(state::Ref &ref) {
    const auto &session = ref.watch(authProvider);
    // watch() ties this build to the session, so a change of session disposes it and builds
    // another. A null result means there is nothing to heal.
    if (!session) return nullptr;
    const bool floorStaff = session->role == QLatin1String("waiter") || session->role == QLatin1String("kitchen") ||
                            session->role == QLatin1String("delivery");
    auto build =
        std::make_shared<RestoreHealBuild>(ref.read(restoreHealServicesProvider), &ref.container(), floorStaff);
    ref.onDispose([build] { build->dispose(); });
    // At count 0 the settings argument makes no difference; the first check comes after 5 seconds.
    build->plan(restoreHealDelayMs(0, true));
    return build;
}

RestoreHealServices deviceRestoreHealServices() {
    return RestoreHealServices{
        [] { return DatabaseService::hasSettings(); },
        [] { return DatabaseService::restoreIncomplete(); },
        [] { return FirebaseService::isRestoring(); },
        [](bool wipe, std::function<void()> onSettingsReady) {
            RestoreOptions options;
            options.overrideUid = FirebaseService::safeRestaurantUid();
            options.wipe = wipe;
            options.onSettingsReady = std::move(onSettingsReady);
            return utils::doneOr(FirebaseService::restoreAllData(std::move(options)),
                                 QStringLiteral("Could not restore your data."), QStringLiteral("self-heal restore"));
        },
    };
}

}  // namespace features::local_data
