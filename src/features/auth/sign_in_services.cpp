/*
 * Carries out sign-in work by passing it to the cloud gateway, the local store and the two cloud
 * clients held by DeviceSignInServices. Either client may be null, which most methods that use one
 * directly report by throwing notStarted. The free helpers work on the SignInServices interface
 * instead; they log failures and let the sign-in continue. Methods that wait are coroutines, and
 * what they need after a suspension is kept in their own frame.
 */
#include "features/auth/sign_in_services.h"

#include "features/auth/auth_log.h"
#include "features/auth/staff_cross_tablet.h"
#include "features/auth/staff_service.h"

#include "cloud/client/services/auth_client.h"
#include "cloud/value/error.h"
#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/cloud_store.h"
#include "core/utils/async.h"
#include "core/utils/result.h"

namespace {

// One error for every missing client or store, so callers see the same Unavailable code whichever
// part is absent.
cloud::Error notStarted() {
    return cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"));
}

// Resumes once the sign-in client announces its state (at once: it announces soon after adding).
QCoro::Task<void> announced(std::shared_ptr<cloud::AuthClient> auth) {
    // Shared between the coroutine and the listener. The flag covers an event that comes before
    // the coroutine suspends, the handle one that comes after.
    struct Wait {
        bool arrived = false;
        std::coroutine_handle<> waiter;
    };
    auto wait = std::make_shared<Wait>();
    // The listener holds a weak pointer, so an event that arrives after the coroutine is gone
    // finds nothing to resume.
    std::weak_ptr<Wait> weak = wait;
    const qint64 id = auth->addAuthStateListener([weak](const std::optional<cloud::AuthUser> &) {
        // The locked pointer keeps the state alive while the resumed coroutine runs, even if that
        // run ends and frees its frame.
        auto w = weak.lock();
        if (!w || w->arrived) return;
        w->arrived = true;
        // The handle is taken out before resuming, and the arrived flag turns later events away,
        // so the coroutine is resumed at most once.
        if (auto h = std::exchange(w->waiter, {})) h.resume();
    });
    struct Awaiter {
        Wait *wait;
        bool await_ready() const noexcept { return wait->arrived; }
        void await_suspend(std::coroutine_handle<> h) { wait->waiter = h; }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{wait.get()};
    // Reached after the first event; the listener has no further use, since it ignores whatever
    // follows.
    auth->removeListener(id);
}

}  // namespace

QCoro::Task<LocalData> clearAnotherOwnersData(std::shared_ptr<SignInServices> services, QString ownerUid) {
    const QString last = services->lastOwnerUid();
    // With "A" recorded, a sign-in as "B" clears the data and one as "A" keeps it. With no owner
    // recorded the data is kept as well, because nothing shows that it belongs to someone else.
    if (last.isEmpty() || last == ownerUid) co_return LocalData::kept;
    try {
        auto clearing = services->clearAllData();
        co_await clearing;
    } catch (...) {
        features::auth::authLog(QStringLiteral("local data not cleared: %1").arg(utils::currentCause()));
    }
    co_return LocalData::cleared;
}

// The Result of the restore is not looked at, so a failure returned as a value leaves no line
// here; what is thrown gets logged under the given label.
QCoro::Task<void> restoreWithin(std::shared_ptr<SignInServices> services, RestoreOptions options, qint64 waitMs,
                                QString what) {
    try {
        auto restoring = async::withTimeout(services->restoreAllData(std::move(options)), waitMs);
        co_await restoring;
    } catch (...) {
        features::auth::authLog(what + QStringLiteral(": ") + utils::currentCause());
    }
}

// Sets no time limit: if the client announces no state, the wait goes on, so a caller that needs a
// bound has to add one.
QCoro::Task<void> DeviceSignInServices::firstAuthState() {
    if (!auth_) throw notStarted();
    auto waiting = announced(auth_);
    co_await waiting;
}

QCoro::Task<utils::Result<>> DeviceSignInServices::restoreAllData(RestoreOptions options) {
    auto restoring = utils::doneOr(FirebaseService::restoreAllData(std::move(options)),
                                   QStringLiteral("Could not restore your data."), QStringLiteral("sign-in restore"));
    co_return co_await std::move(restoring);
}

QCoro::Task<bool> DeviceSignInServices::hasCloudData(QString uid) {
    auto asking = FirebaseService::hasCloudData(std::move(uid));
    co_return co_await asking;
}

QCoro::Task<std::optional<QVariantMap>> DeviceSignInServices::staffDocument(QString uid, QString businessId,
                                                                            QString staffId) {
    const std::optional<QString> root = FirebaseService::restaurantDocFor(uid, businessId);
    if (!root) throw std::runtime_error("no restaurant scope");
    // The id becomes the last segment of a document path. A slash in it would add segments and
    // address a different document, so it is refused before the read.
    if (staffId.contains(QLatin1Char('/'))) throw std::runtime_error("not a staff id");
    firebase::CloudStore *store = FirebaseService::store();
    if (!store) throw notStarted();
    auto reading = store->get(*root + QStringLiteral("/staff/") + staffId);
    const firebase::DocSnapshot doc = co_await reading;
    // A document that exists but has no fields counts as missing, so a returned map has at least
    // one entry.
    if (!doc.exists || doc.data.isEmpty()) co_return std::nullopt;
    co_return doc.data;
}

bool DeviceSignInServices::hasSettings() {
    return DatabaseService::hasSettings();
}

bool DeviceSignInServices::billsEmpty() {
    return DatabaseService::billsBox().isEmpty();
}

QString DeviceSignInServices::lastOwnerUid() {
    return DatabaseService::lastOwnerUid();
}

QCoro::Task<void> DeviceSignInServices::clearAllData() {
    auto clearing = DatabaseService::clearAllData();
    co_await clearing;
}

QCoro::Task<void> DeviceSignInServices::seedCountryLocal(QString country) {
    auto seeding = SettingsRepository().seedCountryLocal(std::move(country));
    co_await seeding;
}

QCoro::Task<OnboardingFlags> DeviceSignInServices::onboardingFlags() {
    OnboardingFlags flags{true, false};
    // Records how far the reading got, so that a failure on the second flag doesn't overwrite a
    // first one that was read properly.
    bool permissionsRead = false;
    try {
        auto opening = DatabaseService::store().openUntypedBox(QStringLiteral("onboarding"));
        box::UntypedBox *box = co_await opening;
        const box::Value asked = box->get(QStringLiteral("permissions_asked"));
        // An absent key means not asked yet and gives false, unlike an unreadable one, which
        // throws and ends as true in the handler.
        flags.permissionsAsked = !asked.isAbsent() && asked.toFlag("permissions_asked");
        permissionsRead = true;
        const box::Value done = box->get(QStringLiteral("onboarding_done"));
        flags.onboardingDone = !done.isAbsent() && done.toFlag("onboarding_done");
    } catch (...) {
        // If the box fails to open, the result is asked = true and done = false. If just
        // "onboarding_done" is unreadable, the stored answer for permissions stands.
        if (!permissionsRead) flags.permissionsAsked = true;
        flags.onboardingDone = false;
    }
    co_return flags;
}

QCoro::Task<std::optional<QVariantMap>> DeviceSignInServices::claimStaffAccess() {
    auto claiming = FirebaseService::claimStaffAccess();
    co_return co_await claiming;
}

QCoro::Task<std::vector<BusinessEntry>> DeviceSignInServices::getBusinesses() {
    auto listing = FirebaseService::getBusinesses();
    co_return co_await listing;
}

QCoro::Task<cloud::EndpointAnswer> DeviceSignInServices::pairWindowsDevice(QString code) {
    // The local copy shares ownership, so the client lives until the answer arrives even if this
    // object is destroyed meanwhile. The sign-in and sign-out methods below do the same.
    auto functions = functions_;
    if (!functions) throw notStarted();
    auto posting = functions->post(QStringLiteral("pairWindowsDevice"), QJsonObject{{QStringLiteral("code"), code}},
                                   kPairingTimeoutMs);
    co_return co_await posting;
}

QCoro::Task<void> DeviceSignInServices::signInWithCustomToken(QString token) {
    auto auth = auth_;
    if (!auth) throw notStarted();
    auto signingIn = auth->signInWithCustomToken(std::move(token));
    co_await signingIn;
}

QCoro::Task<void> DeviceSignInServices::signOut() {
    auto auth = auth_;
    // Without a client there is no cloud session to end, so this finishes quietly where signing in
    // would throw.
    if (!auth) co_return;
    auto signingOut = auth->signOut();
    co_await signingOut;
}

QCoro::Task<StaffLoginResult> DeviceSignInServices::findByMobileAndPin(QString mobile, QString pin, StaffRole role) {
    auto finding = StaffService::findByMobileAndPin(std::move(mobile), std::move(pin), role);
    co_return co_await finding;
}

// Unlike findByMobileAndPin, the role may be left out here, and both clients are handed over as
// they are, null included.
QCoro::Task<StaffLoginResult> DeviceSignInServices::loginCrossTablet(QString mobile, QString pin,
                                                                     std::optional<StaffRole> role) {
    auto signingIn =
        StaffServiceCrossTablet(functions_, auth_).loginCrossTablet(std::move(mobile), std::move(pin), role);
    co_return co_await signingIn;
}
