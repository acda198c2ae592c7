/*
 * Decides where a phone-verified user lands. afterVerified sends a known owner through login and a
 * conditional restore, a staff member through a stored staff session with a background restore,
 * and anyone else to the name step, from which completeNewOwner goes on to onboarding. Failures of
 * the local preparation are logged and the landing goes ahead, while a failed login is returned as
 * a message. Every path asks shown() after its waits and gives up once the screen is gone.
 */
#include "features/auth/owner_landing.h"

#include "features/auth/auth_log.h"
#include "features/auth/auth_providers.h"
#include "features/auth/business_scope.h"
#include "features/settings/settings_notifier.h"

#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

namespace owner_landing {

namespace {

using features::auth::authLog;

Landing leftScreen() {
    return Landing{};
}

Landing openRoute(QString route, bool offerSwitcher = false) {
    return Landing{Landing::Kind::route, std::move(route), QString(), offerSwitcher};
}

// Catches everything itself, since it also runs as a hook inside a restore, where a throw would
// reach the restore's code.
void reloadSettingsQuietly(state::ProviderContainer *container) {
    try {
        container->notifier(settingsProvider).reload();
    } catch (...) {
        authLog(QStringLiteral("settings not reloaded: %1").arg(utils::currentCause()));
    }
}

RestoreOptions withSettingsReload(state::ProviderContainer *container) {
    RestoreOptions options;
    // The hook keeps a plain pointer, so the container must outlive the restore, including one
    // that goes on in the background.
    options.onSettingsReady = [container] { reloadSettingsQuietly(container); };
    return options;
}

// The staff path's restore, in the background: the state is refreshed when it ends.
QCoro::Task<void> restoreForStaff(state::ProviderContainer *container, std::shared_ptr<SignInServices> services,
                                  QString ownerUid) {
    try {
        RestoreOptions options = withSettingsReload(container);
        options.overrideUid = ownerUid;
        auto restoring = async::withTimeout(services->restoreAllData(std::move(options)), kStaffRestoreWaitMs);
        co_await restoring;
    } catch (...) {
        authLog(QStringLiteral("staff restore skipped: %1").arg(utils::currentCause()));
    }
    // Stands outside the try, so the refresh runs after a finished, a timed-out and a failed
    // restore alike.
    applyRestored(*container);
}

// Shared by finishReturningOwner, which sets the flag, and restoreForOwner, which reads it when
// the restore ends; a shared pointer, as the restore can outlive the caller.
struct RestoreWatch {
    bool timedOut = false;
};

// The returning owner's restore: when it outlasts its wait, the state is refreshed once it ends.
QCoro::Task<bool> restoreForOwner(state::ProviderContainer *container, std::shared_ptr<SignInServices> services,
                                  QString uid, std::shared_ptr<RestoreWatch> watch) {
    RestoreOptions options = withSettingsReload(container);
    options.expectedUid = uid;
    try {
        auto restoring = services->restoreAllData(std::move(options));
        // A restore that did not finish (logged) is taken up by the self-heal.
        static_cast<void>(co_await restoring);
    } catch (...) {
        // Before the timeout the exception goes to the waiting caller, which logs it; afterwards
        // nobody waits for it.
        if (watch->timedOut) co_return false;  // too late to matter: ignored
        throw;
    }
    // In time, the caller refreshes the state itself, so the refresh here is only for a late end.
    if (watch->timedOut) applyRestored(*container);
    co_return true;
}

// Prepares the device for an owner who just logged in: seeds the country defaults, empties another
// owner's data, restores when needed and picks the landing.
QCoro::Task<Landing> finishReturningOwner(state::ProviderContainer *container, std::shared_ptr<SignInServices> services,
                                          std::function<bool()> shown) {
    if (!shown()) co_return leftScreen();
    const std::optional<AuthSession> session = container->read(authProvider);
    const QString uid = session ? session->uid : QString();
    const QString country = session ? session->country : QString();
    if (!country.isEmpty()) {
        try {
            auto seeding = services->seedCountryLocal(country);
            co_await seeding;
        } catch (...) {
            authLog(QStringLiteral("country defaults not seeded: %1").arg(utils::currentCause()));
        }
        reloadSettingsQuietly(container);
    }
    const QString last = services->lastOwnerUid();
    // Both ids must be known: with no last owner recorded the data is kept, and only "a" after "b"
    // counts as a change.
    const bool ownerChanged = !uid.isEmpty() && !last.isEmpty() && uid != last;
    if (ownerChanged) {
        try {
            auto clearing = services->clearAllData();
            co_await clearing;
        } catch (...) {
            authLog(QStringLiteral("the last owner's data not cleared: %1").arg(utils::currentCause()));
        }
        try {
            // Seeded a second time because the clearing may have taken the first defaults with it.
            // This runs even when the clearing failed.
            auto seeding = services->seedCountryLocal(country);
            co_await seeding;
        } catch (...) {
            authLog(QStringLiteral("country defaults not seeded: %1").arg(utils::currentCause()));
        }
        // The notifiers still hold the last owner's values in memory until they read the boxes
        // again.
        reloadLocalDataProviders(*container);
    }
    // A restore is needed after a change of owner, or when the device lacks settings or bills. The
    // same owner with both present skips it and its wait; without a uid there is none.
    const bool needRestore = !uid.isEmpty() && (ownerChanged || !services->hasSettings() || services->billsEmpty());
    if (needRestore) {
        auto watch = std::make_shared<RestoreWatch>();
        try {
            auto waiting = async::withTimeout(restoreForOwner(container, services, uid, watch), kOwnerRestoreWaitMs);
            // An empty result means the wait ran out while the restore goes on; any value means it
            // ended in time.
            const std::optional<bool> finished = co_await waiting;
            if (finished) {
                applyRestored(*container);
            } else {
                // From here on the refresh is left to restoreForOwner, which sees the flag when it
                // ends.
                watch->timedOut = true;
                logLine(QStringLiteral("login restore continuing in background…"));
            }
        } catch (...) {
            // A failed restore leaves the boxes as they are.
            authLog(QStringLiteral("login restore failed: %1").arg(utils::currentCause()));
        }
    }
    if (!shown()) co_return leftScreen();
    // Needed even when no restore ran, since the providers may hold data from before this sign-in.
    invalidateBusinessScopedProviders(*container);
    bool manyBusinesses = false;
    // Asked again after the restore, which may have brought the settings. Only a device still
    // without them lists the businesses, and the switcher is offered for two or more; a timeout or
    // failure counts as not many.
    if (!services->hasSettings()) {
        try {
            auto listing = async::withTimeout(services->getBusinesses(), kBusinessesWaitMs);
            const auto businesses = co_await listing;
            manyBusinesses = businesses && businesses->size() > 1;
        } catch (...) {
            authLog(QStringLiteral("businesses not listed: %1").arg(utils::currentCause()));
        }
    }
    if (!shown()) co_return leftScreen();
    co_return openRoute(QStringLiteral("/dashboard"), manyBusinesses);
}

// The fallback stands in for a missing or null value only; an empty text is kept as it is.
QString textOr(const QVariantMap &answer, const char *key, const QString &fallback) {
    const QVariant value = answer.value(QLatin1String(key));
    return value.isValid() && !value.isNull() ? value.toString() : fallback;
}

}  // namespace

const state::Provider<SwitcherHook> businessSwitcherProvider(QStringLiteral("businessSwitcher"),
                                                             [](state::Ref &) { return SwitcherHook(); });

// Returns false when no hook was provided, as with the default one, so the caller can tell that
// nothing was opened.
bool openBusinessSwitcher(state::ProviderContainer &container) {
    const SwitcherHook open = container.read(businessSwitcherProvider);
    if (!open) return false;
    open();
    return true;
}

// A stored name marks a returning owner, so it is looked up first, and staff access is claimed
// only when there is none. The container must outlive the task and the background restore it may
// start.
QCoro::Task<Landing> afterVerified(state::ProviderContainer &containerRef, std::shared_ptr<SignInServices> services,
                                   QString phone, std::function<bool()> shown) {
    state::ProviderContainer *container = &containerRef;
    if (!shown()) co_return leftScreen();
    auto naming = container->notifier(authProvider).fetchExistingName();
    const std::optional<QString> name = co_await naming;
    if (!shown()) co_return leftScreen();
    if (name) {
        auto signingIn = container->notifier(authProvider).login(*name, phone);
        const utils::Result<> result = co_await signingIn;
        if (!shown()) co_return leftScreen();
        if (!result) co_return Landing{Landing::Kind::failed, QString(), result.message()};
        auto finishing = finishReturningOwner(container, services, shown);
        co_return co_await finishing;
    }

    auto claiming = services->claimStaffAccess();
    const std::optional<QVariantMap> answer = co_await claiming;
    if (!shown()) co_return leftScreen();
    // No answer, or one without isStaff, is treated as a new owner who still has to give a name.
    if (!answer || answer->value(QStringLiteral("isStaff")) != QVariant(true))
        co_return Landing{Landing::Kind::nameStep};

    const QString ownerUid = textOr(*answer, "restaurantUid", QString());
    const QString role = textOr(*answer, "role", QStringLiteral("manager"));
    // Stays none when the server sends no screens, which keeps "not given" apart from an empty
    // list.
    std::optional<QStringList> allowed;
    const QVariant screens = answer->value(QStringLiteral("allowedScreens"));
    if (screens.isValid() && !screens.isNull()) allowed = screens.toStringList();
    auto storing = container->notifier(authProvider)
                       .loginAsStaff(allowed, textOr(*answer, "businessId", QString()), ownerUid, role,
                                     textOr(*answer, "staffId", QString()),
                                     textOr(*answer, "name", QStringLiteral("Staff")), phone);
    co_await storing;
    if (!shown()) co_return leftScreen();
    auto clearing = clearAnotherOwnersData(services, ownerUid);
    // The screen is asked about again only when data was really cleared.
    if (co_await clearing == LocalData::cleared && !shown()) co_return leftScreen();
    // Not awaited, so the staff member gets in at once. The refresh below shows what the boxes
    // hold now; restoreForStaff refreshes once more when it ends.
    async::fireAndForget(restoreForStaff(container, services, ownerUid), QStringLiteral("Auth"));
    applyRestored(*container);
    co_return openRoute(role == QLatin1String("cashier") ? QStringLiteral("/cashier") : QStringLiteral("/dashboard"));
}

// Creates the session under the name just entered; there is nothing to restore, so success leads
// straight to onboarding and a refused login returns its message.
QCoro::Task<Landing> completeNewOwner(state::ProviderContainer &containerRef, QString name, QString phone,
                                      std::function<bool()> shown) {
    state::ProviderContainer *container = &containerRef;
    auto signingIn = container->notifier(authProvider).login(name, phone);
    const utils::Result<> result = co_await signingIn;
    if (!shown()) co_return leftScreen();
    if (!result) co_return Landing{Landing::Kind::failed, QString(), result.message()};
    co_return openRoute(QStringLiteral("/onboarding"));
}

}  // namespace owner_landing
