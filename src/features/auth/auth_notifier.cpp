/*
 * Moves the device's session through load, sign-in, business switch and sign-out, changing the
 * published state and the session box together. Loading compares the stored session with the cloud
 * account and drops it when the two belong to different restaurants. The sign-in paths each build
 * a session and pass it to startSession, which publishes before it stores. Cloud document writes
 * are started without being awaited, and failures while clearing or signing out are logged, so the
 * steps after them still run.
 */
#include "features/auth/auth_notifier.h"

#include "features/auth/session_box.h"

#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

namespace {

constexpr auto kVerificationFailed = "Verification did not complete. Please try the OTP again.";

// A text that is not blank, trimmed; none otherwise.
std::optional<QString> nonBlank(const QVariant &value) {
    // A value of another type counts as none and is not converted, so a number 42 does not become
    // the id "42".
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Empties the stored session; a failure is logged as "<what> not cleared".
QCoro::Task<void> clearSessionBox(SessionDevice &device, QString what) {
    // The failure ends here so that callers go on to their next cleanup step.
    try {
        auto opening = device.sessionBox();
        box::UntypedBox *box = co_await opening;
        auto clearing = box->clear();
        co_await clearing;
    } catch (...) {
        logLine(QStringLiteral("[Auth] %1 not cleared: %2").arg(what, utils::currentCause()));
    }
}

// Empties the device's record boxes and staff roster; a failure is logged.
QCoro::Task<void> clearLocalData(SessionDevice &device) {
    try {
        auto clearingData = device.clearAllData();
        co_await clearingData;
    } catch (...) {
        logLine(QStringLiteral("[Auth] local data not cleared: %1").arg(utils::currentCause()));
    }
}

}  // namespace

// The flag is set and the list moved out before the first waiter resumes. A resumed waiter that
// waits again therefore passes straight through, and the loop does not run over a list that is
// changing.
void LoadedSignal::complete() {
    if (completed_) return;
    completed_ = true;
    for (auto h : std::exchange(waiters_, {})) h.resume();
}

AuthNotifier::AuthNotifier(SessionServices services, std::function<QString()> loginCountry,
                           std::function<state::ProviderContainer *()> container)
    : StateNotifier(std::nullopt),
      services_(std::move(services)),
      loginCountry_(std::move(loginCountry)),
      container_(std::move(container)) {
    // weak_from_this() cannot be locked inside a constructor, so the load gets alive_ as a weak
    // token and checks it after its awaits instead of holding the notifier.
    async::fireAndForget(load(alive_), QStringLiteral("Auth"));
}

AuthNotifier::~AuthNotifier() = default;

QCoro::Task<void> AuthNotifier::load(std::weak_ptr<int> alive) {
    // The signal outlives this notifier, so waiters are released whatever happens.
    auto loaded = loaded_;
    try {
        auto opening = services_.device->sessionBox();
        box::UntypedBox *box = co_await opening;
        // The notifier may have been destroyed while the box was opening. Members may be used
        // after an await only when this check passes.
        if (alive.expired()) {
            loaded->complete();
            co_return;
        }
        std::optional<AuthSession> stored = session_box::read(*box);
        // A stored session without a uid has nothing to compare, so it skips the check and is
        // published as it is.
        if (stored && !stored->uid.isEmpty()) {
            auto check = isStale(stored->uid, alive);
            const bool stale = co_await check;
            if (alive.expired()) {
                loaded->complete();
                co_return;
            }
            if (stale) {
                // clearStale is static and gets its own copy of the services, so the cleanup can
                // finish even if the notifier dies halfway.
                auto clearing = clearStale(services_);
                co_await clearing;
                stored.reset();
            }
        }
        if (stored && !alive.expired()) {
            publish(*stored);
            auto seeding = services_.device->seedCountry(stored->country);
            co_await seeding;
        }
    } catch (...) {
        logLine(QStringLiteral("[Auth] session load failed: %1").arg(utils::currentCause()));
    }
    // Reached after a failure too, since anyone awaiting the signal would otherwise hang. On
    // success it comes after publishing and seeding, so waiters find the session in place.
    loaded->complete();
}

// Answers true only on clear evidence: another user is signed in and the token's claim names
// another restaurant. With stored uid "A" and signed-in user "B", the claim "A" keeps the session
// and the claim "C" makes it stale. No account, no user, an unreadable token or a missing claim
// keeps it, so a device that is offline does not lose its session.
QCoro::Task<bool> AuthNotifier::isStale(QString storedUid, std::weak_ptr<int> alive) {
    auto cloud = services_.account;
    if (!cloud) co_return false;
    auto firstState = async::withTimeout(cloud->firstAuthState(), kAuthStateWaitMs);
    const auto first = co_await firstState;
    if (alive.expired()) co_return false;
    // After a timeout `first` is empty and the client's current user is asked instead. An
    // announced "signed out" is a value that holds none, so it does not fall back.
    const std::optional<QString> user = first ? *first : cloud->currentUserId();
    if (!user || *user == storedUid) co_return false;
    QVariantMap claims;
    try {
        auto reading = cloud->tokenClaims();
        claims = co_await reading;
    } catch (...) {
        co_return false;  // an unreadable token keeps the session
    }
    const QVariant claim = claims.value(QStringLiteral("restaurantUid"));
    if (!claim.isValid() || claim.isNull() || claim.toString() == storedUid) co_return false;
    logLine(QStringLiteral("[Auth] stale session cleared: stored uid %1, signed-in user %2").arg(storedUid, *user));
    co_return true;
}

// Each step handles its own failure, so a sign-out that fails does not leave the previous owner's
// records on the device.
QCoro::Task<void> AuthNotifier::clearStale(SessionServices services) {
    auto clearingBox = clearSessionBox(*services.device, QStringLiteral("stale session box"));
    co_await clearingBox;
    auto signingOut = signOutQuietly(services.account);
    co_await signingOut;
    auto clearingData = clearLocalData(*services.device);
    co_await clearingData;
}

// Takes the account by value to keep it alive until the sign-out ends.
QCoro::Task<void> AuthNotifier::signOutQuietly(std::shared_ptr<CloudAccount> cloud) {
    if (!cloud) co_return;
    try {
        auto signingOut = cloud->signOut();
        co_await signingOut;
    } catch (...) {
        logLine(QStringLiteral("[Auth] sign-out failed: %1").arg(utils::currentCause()));
    }
}

QCoro::Task<void> AuthNotifier::store(std::vector<session_box::Step> steps) {
    box::UntypedBox *box = nullptr;
    try {
        auto opening = services_.device->sessionBox();
        box = co_await opening;
    } catch (...) {
        // The caller is not told: the published session stays valid in memory but will not be
        // there after a restart.
        logLine(QStringLiteral("[Auth] session box not open: %1").arg(utils::currentCause()));
        co_return;
    }
    auto writing = session_box::write(*box, std::move(steps));
    co_await writing;
}

QCoro::Task<utils::Result<>> AuthNotifier::login(QString name, QString phone) {
    // Holds the notifier until the coroutine ends, because members are used after the awaits.
    auto self = weak_from_this().lock();
    // The uid from the phone code check wins. The client's current user is only the fallback, and
    // with neither the login is refused and the cloud account signed out.
    QString uid = verifiedUid_.value_or(QString());
    if (uid.isEmpty() && services_.account) uid = services_.account->currentUserId().value_or(QString());
    if (uid.isEmpty()) {
        auto signingOut = signOutQuietly(services_.account);
        co_await signingOut;
        verifiedUid_.reset();
        co_return utils::Failure{QString::fromUtf8(kVerificationFailed), QStringLiteral("no verified account")};
    }
    // Read before the lookup, so the session keeps the country chosen at this moment even if the
    // choice changes during the wait.
    const QString country = loginCountry_();
    auto resolving = resolveBusinessOnLogin(uid);
    const QString business = co_await resolving;
    AuthSession session;
    session.phone = phone;
    session.name = name;
    session.uid = uid;
    session.loginTime = DateTime::now();
    session.activeBusinessId = business;
    session.country = country;
    auto starting = startSession(session);
    co_await starting;

    // The session has already started here, so a slow or failing cloud write neither delays nor
    // undoes the sign-in.
    if (auto cloud = services_.documents) {
        async::fireAndForget(cloud->mergeDocument(QStringLiteral("users/%1").arg(uid),
                                                  QVariantMap{{QStringLiteral("name"), name},
                                                              {QStringLiteral("phoneNumber"), phone},
                                                              {QStringLiteral("country"), country}},
                                                  QStringList{QStringLiteral("lastLoginAt")}),
                             QStringLiteral("Auth"));
        async::fireAndForget(cloud->mergeDocument(QStringLiteral("restaurants/%1").arg(uid),
                                                  QVariantMap{{QStringLiteral("ownerName"), name},
                                                              {QStringLiteral("ownerPhone"), phone},
                                                              {QStringLiteral("country"), country}},
                                                  QStringList{QStringLiteral("lastSeenAt")}),
                             QStringLiteral("Auth"));
    }
    co_return utils::Result<>();
}

QCoro::Task<void> AuthNotifier::startSession(AuthSession session) {
    // Published first, so listeners see the session without waiting for the disk, and a failed
    // write does not block the sign-in.
    publish(session);
    auto storing = store(session_box::stepsOf(session));
    co_await storing;
    auto seeding = services_.device->seedCountry(session.country);
    co_await seeding;
}

QCoro::Task<QString> AuthNotifier::resolveBusinessOnLogin(QString uid) {
    if (uid.isEmpty()) co_return QString();
    try {
        // The 5 seconds cover the whole lookup, with both document reads and the device id. A
        // timeout, an error or no match gives an empty id, and login goes on without a business.
        auto lookup = async::withTimeout(lastBusinessOf(uid), kBusinessLookupMs);
        const auto found = co_await lookup;
        co_return found.value_or(QString());
    } catch (...) {
        logLine(QStringLiteral("[Auth] business lookup failed: %1").arg(utils::currentCause()));
        co_return QString();
    }
}

// Picks the business last used on this device, then the account-wide one, and confirms that its
// document exists. If device "d1" maps to " b2 " and activeBusinessId is "b1", the candidate is
// "b2".
QCoro::Task<QString> AuthNotifier::lastBusinessOf(QString uid) {
    auto cloud = services_.documents;
    if (!cloud) co_return QString();
    auto readingUser = cloud->getDocument(QStringLiteral("users/%1").arg(uid));
    const auto user = co_await readingUser;
    if (!user) co_return QString();
    std::optional<QString> candidate;
    const QVariant byDevice = user->value(QStringLiteral("activeBusinessByDevice"));
    if (byDevice.typeId() == QMetaType::QVariantMap) {
        auto identifying = services_.device->deviceId();
        const QString device = co_await identifying;
        candidate = nonBlank(byDevice.toMap().value(device));
    }
    // Also used when the map has no entry for this device or a blank one.
    if (!candidate) candidate = nonBlank(user->value(QStringLiteral("activeBusinessId")));
    // A business id is one path segment; anything else names no business of this owner.
    if (!candidate || candidate->contains(QLatin1Char('/'))) co_return QString();
    auto readingBusiness = cloud->getDocument(QStringLiteral("restaurants/%1/businesses/%2").arg(uid, *candidate));
    const auto business = co_await readingBusiness;
    // When the chosen business no longer exists the result is empty; the account-wide id is not
    // tried as a second choice.
    co_return business ? *candidate : QString();
}

QCoro::Task<void> AuthNotifier::loginAsStaff(std::optional<QStringList> allowedScreens, QString businessId,
                                             QString restaurantUid, QString role, QString staffId, QString name,
                                             QString phone) {
    auto self = weak_from_this().lock();
    const QString business = businessId.trimmed();
    const QString country = loginCountry_();
    // Filled by position, so the order must match the fields of AuthSession. Neighbouring values
    // are strings, and two swapped ones would still compile.
    AuthSession session{phone, name, restaurantUid, DateTime::now(), role, staffId, business, country, allowedScreens};
    auto starting = startSession(std::move(session));
    co_await starting;
}

QCoro::Task<void> AuthNotifier::loginAsWindowsAdmin(QString businessId, QString country, QString name, QString uid) {
    auto self = weak_from_this().lock();
    const QString business = businessId.trimmed();
    // A blank country falls back to "IN", while " AE " is trimmed to "AE".
    const QString chosen = country.trimmed().isEmpty() ? QStringLiteral("IN") : country.trimmed();
    AuthSession session;
    session.name = name;
    session.uid = uid;
    session.loginTime = DateTime::now();
    session.activeBusinessId = business;
    session.country = chosen;
    auto starting = startSession(std::move(session));
    co_await starting;
}

QCoro::Task<void> AuthNotifier::setActiveBusiness(QString businessId) {
    auto self = weak_from_this().lock();
    const QString business = businessId.trimmed();
    // A copy, because publishing replaces the state and the old session's uid is still needed
    // below.
    const std::optional<AuthSession> current = state();
    if (current) publish(current->copyWith(business));
    // Only this key is written, also when nobody is signed in; the other stored fields are left as
    // they are.
    std::vector<session_box::Step> steps{{session_box::kActiveBusinessId, business}};
    auto storing = store(std::move(steps));
    co_await storing;
    // Without a signed-in uid or a document store the choice stays on this device.
    if (!current || current->uid.isEmpty() || !services_.documents) co_return;
    async::fireAndForget(rememberBusiness(services_, current->uid, business), QStringLiteral("Auth"));
}

QCoro::Task<void> AuthNotifier::rememberBusiness(SessionServices services, QString uid, QString business) {
    auto identifying = services.device->deviceId();
    const QString device = co_await identifying;
    // Merged key by key, so the entries of the owner's other devices stay.
    QVariantMap fields{{QStringLiteral("activeBusinessId"), business},
                       {QStringLiteral("activeBusinessByDevice"), QVariantMap{{device, business}}}};
    auto merging =
        services.documents->mergeDocument(QStringLiteral("users/%1").arg(uid), std::move(fields), QStringList{});
    co_await merging;
}

// The cloud sign-out comes first, but its failure is only logged, so the local session ends either
// way. State is emptied before the boxes, so listeners do not wait for the disk.
QCoro::Task<void> AuthNotifier::logout() {
    auto self = weak_from_this().lock();
    auto signingOut = signOutQuietly(services_.account);
    co_await signingOut;
    setState(std::nullopt);
    // Otherwise the next login() would take the previous account's uid, and
    // onVerificationCompleted would ignore a new automatic verification.
    verifiedUid_.reset();
    auto clearingBox = clearSessionBox(*services_.device, QStringLiteral("session box"));
    co_await clearingBox;
    auto clearingData = clearLocalData(*services_.device);
    co_await clearingData;
}
