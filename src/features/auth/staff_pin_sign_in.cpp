/*
 * Signs a staff member in with mobile and PIN on a tablet. A match in the roster leads straight to
 * the role's home; otherwise the server is asked, and its success also stores a session, clears
 * another owner's data and starts a background refill. The owner id tells the two paths apart: it
 * stays empty after a roster match. `shown` is asked after the waits, so that a form already left
 * does not navigate.
 */
#include "features/auth/staff_pin_sign_in.h"

#include "features/auth/auth_log.h"
#include "features/auth/auth_providers.h"
#include "features/auth/business_scope.h"
#include "features/auth/current_staff.h"
#include "features/settings/settings_notifier.h"

#include "core/utils/async.h"
#include "core/utils/result.h"

namespace staff_pin_sign_in {

namespace {

using features::auth::authLog;

// Refills the local data of the staff member's restaurant; the state is refreshed afterwards
// whatever the restore did.
QCoro::Task<void> hydrate(state::ProviderContainer *container, std::shared_ptr<SignInServices> services,
                          QString ownerUid) {
    RestoreOptions options;
    options.overrideUid = ownerUid;
    // Reloads the settings as soon as the restore reports them, ahead of the full refresh that
    // follows the wait.
    options.onSettingsReady = [container] { container->notifier(settingsProvider).reload(); };
    auto restoring =
        restoreWithin(services, std::move(options), kHydrationWaitMs, QStringLiteral("staff restore skipped"));
    co_await restoring;
    applyRestored(*container);
}

}  // namespace

QCoro::Task<SignInOutcome> signIn(state::ProviderContainer &containerRef, std::shared_ptr<SignInServices> services,
                                  tablet_sign_in::LoginRole role, QString mobile, QString pin,
                                  std::function<bool()> shown) {
    state::ProviderContainer *container = &containerRef;
    const tablet_sign_in::StaffTab tab = tablet_sign_in::staffTabOf(role);
    auto looking = services->findByMobileAndPin(mobile, pin, tab.askedRole);
    const StaffLoginResult roster = co_await looking;
    if (!shown()) co_return SignInOutcome::left();

    std::optional<StaffMember> member = roster.staff;
    QString ownerUid;
    QString business;
    std::optional<QString> message;
    if (!member) {
        auto asking = services->loginCrossTablet(mobile, pin, tab.askedRole);
        const StaffLoginResult server = co_await asking;
        if (!shown()) co_return SignInOutcome::left();
        member = server.staff;
        ownerUid = server.restaurantUid.value_or(QString());
        business = server.businessId.value_or(QString());
        // The server's wording is preferred, the roster's reason is the fallback, and the fixed
        // text further down serves when both are missing.
        message = server.message ? server.message : roster.message;
    }
    // Only a server sign-in that named its restaurant enters here; a roster match keeps the
    // session the tablet already has.
    if (member && !ownerUid.isEmpty()) {
        auto storing = container->notifier(authProvider)
                           .loginAsStaff(member->allowedScreens, business, ownerUid, tab.sessionRole, member->id,
                                         member->name, mobile);
        co_await storing;
        if (!shown()) co_return SignInOutcome::left();
        // The clearing is awaited before the refill starts, since a clear running beside it could
        // remove data just restored.
        auto clearing = clearAnotherOwnersData(services, ownerUid);
        // `shown` is asked again only if data was cleared; otherwise the sign-in simply goes on.
        if (co_await clearing == LocalData::cleared && !shown()) co_return SignInOutcome::left();
        // Not awaited: the home opens at once while the refill runs on, for up to the 25'000 ms
        // given to the restore.
        async::fireAndForget(hydrate(container, services, ownerUid), QStringLiteral("Auth"));
    }
    if (!member) co_return SignInOutcome::show(message.value_or(QStringLiteral("Invalid mobile or PIN")));

    applyRestored(*container);
    // The member is filed under the session role of the chosen tab, not under the role in its own
    // record.
    setCurrentStaff(*container, tab.sessionRole, *member);
    co_return SignInOutcome::open(tab.home);
}

}  // namespace staff_pin_sign_in
