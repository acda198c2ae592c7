/*
 * Picks the first address of the app in startRouting. A bounded wait for the cloud's sign-in state
 * comes first, then the stored session is read once the auth provider has loaded it. A role that
 * homeForRole knows gets its local data restored and its home opened; another role goes through
 * the cloud data check and firstRunAddress. The coroutine asks `shown` again after its waits,
 * because the splash may have been left meanwhile, and then ends with none. An error outside the
 * inner handlers leads to the signed-out home.
 */
#include "features/auth/splash_routing.h"

#include "features/auth/auth_log.h"
#include "features/auth/auth_providers.h"
#include "features/auth/business_scope.h"
#include "features/auth/current_staff.h"

#include "core/utils/async.h"
#include "core/utils/result.h"

namespace splash {

namespace {

using features::auth::authLog;

// Sets the current staff member of the session's role from its document; silent on failure.
QCoro::Task<void> loadStaff(state::ProviderContainer *container, std::shared_ptr<SignInServices> services,
                            AuthSession session) {
    try {
        auto reading = async::withTimeout(
            services->staffDocument(session.uid, session.activeBusinessId, session.staffId.value_or(QString())),
            kStaffWaitMs);
        // The outer optional is empty when the wait ran out, the inner one when there is no
        // document. Either way the current staff member stays as it was.
        const std::optional<std::optional<QVariantMap>> doc = co_await reading;
        if (!doc || !*doc) co_return;
        setCurrentStaff(*container, session.role, StaffMember::fromJson(**doc));
    } catch (...) {
        authLog(QStringLiteral("splash staff load skipped: %1").arg(utils::currentCause()));
    }
}

}  // namespace

// The comparison is exact and case-sensitive, so "Waiter" gives none and startRouting treats it as
// another role.
std::optional<QString> homeForRole(const QString &role) {
    if (role == QLatin1String("kitchen")) return QStringLiteral("/kitchen/orders");
    if (role == QLatin1String("waiter")) return QStringLiteral("/waiter/tables");
    if (role == QLatin1String("delivery")) return QStringLiteral("/delivery");
    if (role == QLatin1String("cashier")) return QStringLiteral("/cashier");
    if (role == QLatin1String("admin") || role == QLatin1String("manager")) return QStringLiteral("/dashboard");
    return std::nullopt;
}

QString firstRunAddress(const OnboardingFlags &flags, bool hasSettings) {
    // The permissions page comes before the other checks: with permissionsAsked false the result
    // is the same whether or not settings exist.
    if (!flags.permissionsAsked) return QStringLiteral("/permissions-onboarding");
    // The condition groups as (hasSettings || onboardingDone). With no settings but onboardingDone
    // true the address is /dashboard; /onboarding needs both to be false.
    return hasSettings || flags.onboardingDone ? QStringLiteral("/dashboard") : QStringLiteral("/onboarding");
}

QCoro::Task<std::optional<QString>> startRouting(state::ProviderContainer &containerRef,
                                                 std::shared_ptr<SignInServices> services, std::function<bool()> shown,
                                                 QString signedOutHome) {
    // The container is only borrowed, so it must outlive the waits of this coroutine.
    state::ProviderContainer *container = &containerRef;
    try {
        // The value is dropped, since only the wait matters: an answer and the end of the 2'000 ms
        // both go on to the stored session.
        auto first = async::withTimeout(services->firstAuthState(), kAuthStateWaitMs);
        co_await first;
    } catch (...) {
        // No cloud, or no answer: go on with what the device knows.
        authLog(QStringLiteral("no first sign-in state: %1").arg(utils::currentCause()));
    }
    if (!shown()) co_return std::nullopt;
    try {
        container->read(authProvider);
        const std::shared_ptr<LoadedSignal> loaded = container->notifier(authProvider).loadedSignal();
        // The session is read after this signal; an earlier read could find none on a signed-in
        // device and send it to the sign-in form.
        co_await loaded->wait();
        if (!shown()) co_return std::nullopt;
        // A copy, so a later change of the provider does not alter the role or uid in the middle
        // of this run.
        const std::optional<AuthSession> session = container->read(authProvider);
        if (!session) co_return signedOutHome;

        if (const std::optional<QString> home = homeForRole(session->role)) {
            RestoreOptions options;
            options.overrideUid = session->uid;
            // The home opens with what the device has.
            auto restoring = restoreWithin(services, std::move(options), kRestoreWaitMs,
                                           QStringLiteral("start-up restore did not finish"));
            const bool staffHome = session->role == QLatin1String("waiter") ||
                                   session->role == QLatin1String("kitchen") ||
                                   session->role == QLatin1String("delivery");
            if (staffHome && !session->staffId.value_or(QString()).isEmpty()) {
                // A QCoro task starts running when it is called, so the restore and the staff load
                // are both under way before the first co_await. Their 5'000 ms limits overlap
                // instead of adding up to 10 s.
                auto loading = loadStaff(container, services, *session);
                co_await restoring;
                co_await loading;
            } else {
                co_await restoring;
            }
            if (!shown()) co_return std::nullopt;
            applyRestored(*container);
            co_return *home;
        }

        // Only a device without settings asks the cloud; one that has them goes straight to the
        // flags.
        if (!services->hasSettings() && !session->uid.isEmpty()) {
            try {
                auto asking = async::withTimeout(services->hasCloudData(session->uid), kCloudDataWaitMs);
                const std::optional<bool> hasData = co_await asking;
                // No answer in time and the answer "no data" are treated alike: the restore is
                // skipped and the first-run checks follow.
                if (hasData && *hasData) {
                    RestoreOptions options;
                    options.expectedUid = session->uid;
                    auto restoring = async::withTimeout(services->restoreAllData(std::move(options)), kRestoreWaitMs);
                    const std::optional<utils::Result<>> restored = co_await restoring;
                    if (restored && shown()) {
                        reloadLocalDataProviders(*container);
                        invalidateBusinessScopedProviders(*container);
                    }
                }
            } catch (...) {
                // Skips the rest of this path.
                authLog(QStringLiteral("start-up business check failed: %1").arg(utils::currentCause()));
            }
        }
        if (!shown()) co_return std::nullopt;
        auto reading = services->onboardingFlags();
        const OnboardingFlags flags = co_await reading;
        if (!shown()) co_return std::nullopt;
        // With the permissions not yet asked, the next address is the permissions page, and the
        // providers are not reloaded here.
        if (flags.permissionsAsked) {
            reloadLocalDataProviders(*container);
            invalidateBusinessScopedProviders(*container);
        }
        // hasSettings is asked again rather than kept from above, because the restore may have
        // brought settings. The device then opens /dashboard instead of /onboarding.
        co_return firstRunAddress(flags, services->hasSettings());
    } catch (...) {
        authLog(QStringLiteral("start routing failed: %1").arg(utils::currentCause()));
        if (!shown()) co_return std::nullopt;
        co_return signedOutHome;
    }
}

}  // namespace splash
