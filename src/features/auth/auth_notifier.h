#pragma once

#include "features/auth/auth_session.h"
#include "features/auth/session_services.h"

#include "core/state/provider_container.h"
#include "core/state/state_notifier.h"
#include "core/utils/result.h"

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Completes once; everyone waiting then, or later, goes on.
class LoadedSignal {
public:
    void complete();
    bool isCompleted() const { return completed_; }
    struct Awaiter {
        LoadedSignal *signal;
        bool await_ready() const noexcept { return signal->completed_; }
        void await_suspend(std::coroutine_handle<> h) { signal->waiters_.push_back(h); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    bool completed_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

// Holds the session of this device (none while signed out or not yet loaded) and keeps the
// box "auth_session" in step with it. Every sign-in path ends here.
class AuthNotifier : public state::StateNotifier<std::optional<AuthSession>> {
public:
    static constexpr int64_t kAuthStateWaitMs = 5'000;
    static constexpr int64_t kBusinessLookupMs = 5'000;

    // `loginCountry` gives the country chosen for the next sign-in, `container` the state
    // container that holds the phone-code providers (none: a container of the notifier's own).
    // Starts the session load.
    AuthNotifier(SessionServices services, std::function<QString()> loginCountry,
                 std::function<state::ProviderContainer *()> container = {});
    ~AuthNotifier() override;

    // Completed once the stored session has been read (whatever the outcome).
    std::shared_ptr<LoadedSignal> loadedSignal() const { return loaded_; }

    // The account the phone code verified (set by the code check), or none.
    void setVerifiedUid(std::optional<QString> uid) { verifiedUid_ = std::move(uid); }
    const std::optional<QString> &verifiedUid() const { return verifiedUid_; }

    // The owner's sign-in after the phone code was verified.
    QCoro::Task<utils::Result<>> login(QString name, QString phone);
    QCoro::Task<void> loginAsStaff(std::optional<QStringList> allowedScreens, QString businessId, QString restaurantUid,
                                   QString role, QString staffId, QString name, QString phone);
    // The owner's session on a desktop paired by a one-time code.
    QCoro::Task<void> loginAsWindowsAdmin(QString businessId, QString country, QString name, QString uid);
    QCoro::Task<void> setActiveBusiness(QString businessId);
    QCoro::Task<void> logout();

    // The owner's phone code. `phone` is the national number; the dial code is the login
    // country's. Returns once the request is started or refused; the answers arrive later
    // through the phone-code providers. A resend ignores the cooldown and carries the token.
    QCoro::Task<void> sendOtp(QString phone, bool resend);
    // Whole seconds before a code may be sent to `phone` again; 0 on any failure.
    QCoro::Task<qint64> otpCooldownRemaining(QString phone);
    // Nothing when the code signed the account in (verifiedUid is then set); else the failure
    // with the text the code screen shows (also published as the phone code's error).
    QCoro::Task<utils::Result<>> verifyOtp(QString code);
    // The name stored for the signed-in account at an earlier sign-in, trimmed; none otherwise.
    QCoro::Task<std::optional<QString>> fetchExistingName();
    // The container of the phone-code providers.
    state::ProviderContainer &phoneCodeState();

private:
    QCoro::Task<void> load(std::weak_ptr<int> alive);
    QCoro::Task<bool> isStale(QString storedUid, std::weak_ptr<int> alive);
    static QCoro::Task<void> clearStale(SessionServices services);
    // Writes the steps to the session box; a failure stops them and is logged.
    QCoro::Task<void> store(std::vector<std::pair<const char *, std::optional<box::Value>>> steps);
    // Publishes the signed-in session, stores it whole and seeds the settings' country from it.
    QCoro::Task<void> startSession(AuthSession session);
    QCoro::Task<QString> resolveBusinessOnLogin(QString uid);
    QCoro::Task<QString> lastBusinessOf(QString uid);
    // The owner's business of this device in the cloud; not awaited by the switch.
    static QCoro::Task<void> rememberBusiness(SessionServices services, QString uid, QString business);
    static QCoro::Task<void> signOutQuietly(std::shared_ptr<CloudAccount> account);
    void publish(AuthSession session) { setState(std::move(session)); }
    QCoro::Task<void> markOtpSent(QString phone);
    void onVerificationCompleted(cloud::PhoneCredential credential);
    QCoro::Task<void> signInInstantly(cloud::PhoneCredential credential, std::weak_ptr<int> alive);

    SessionServices services_;
    std::function<QString()> loginCountry_;
    std::shared_ptr<LoadedSignal> loaded_ = std::make_shared<LoadedSignal>();
    std::optional<QString> verifiedUid_;
    std::function<state::ProviderContainer *()> container_;
    std::unique_ptr<state::ProviderContainer> ownContainer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
