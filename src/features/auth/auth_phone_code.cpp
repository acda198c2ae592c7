// The owner's phone code: AuthNotifier's members that ask for it, hold back repeats, take the
// cloud's answers and check a typed code.
#include "features/auth/auth_notifier.h"

#include "features/auth/auth_log.h"
#include "features/auth/phone_code_messages.h"
#include "features/auth/phone_code_providers.h"

#include "cloud/auth/auth_failure.h"
#include "core/region/region_config.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/result.h"

using features::auth::authLog;

namespace {

// Microseconds cut down to whole milliseconds: 1234567 becomes 1234. The cooldown box stores times
// in this unit.
qint64 nowMs() {
    return Clock::instance().nowMicros() / 1000;
}

template <typename P, typename V>
void set(state::ProviderContainer &c, const P &provider, V value) {
    c.notifier(provider).setState(std::move(value));
}

}  // namespace

// The callback is asked on each call, and the notifier's own container is made only when it is
// missing or gives null. Values written to the own container are not carried over if the callback
// gives one later.
state::ProviderContainer &AuthNotifier::phoneCodeState() {
    if (container_) {
        if (state::ProviderContainer *c = container_()) return *c;
    }
    if (!ownContainer_) ownContainer_ = std::make_unique<state::ProviderContainer>();
    return *ownContainer_;
}

QCoro::Task<qint64> AuthNotifier::otpCooldownRemaining(QString phone) {
    try {
        auto opening = services_.device->otpCooldownBox();
        box::UntypedBox *box = co_await opening;
        const box::Value stored = box->get(phone);
        // Times are kept under the number as passed in, without the dial code. No entry means no
        // code was recorded for it, so nothing is held back.
        if (stored.isAbsent()) co_return 0;
        co_return phone_code::cooldownRemaining(stored.toInteger("otp_cooldown"), nowMs());
    } catch (...) {
        // A storage fault must not lock the owner out, so it reads as no cooldown.
        co_return 0;
    }
}

// Started from the codeSent answer, not from the request, so a request that the cloud refuses
// starts no cooldown.
QCoro::Task<void> AuthNotifier::markOtpSent(QString phone) {
    try {
        auto opening = services_.device->otpCooldownBox();
        box::UntypedBox *box = co_await opening;
        auto storing = box->put(phone, box::Value(int64_t(nowMs())));
        co_await storing;
    } catch (...) {
        // Without a stored time the next request is simply not held back.
        authLog(QStringLiteral("code time not stored: %1").arg(utils::currentCause()));
    }
}

// Checks the cooldown, marks the request as sending, then hands the cloud four callbacks and
// returns. The callbacks report through the phone-code providers, and the sending flag falls when
// a code is sent or the verification fails.
QCoro::Task<void> AuthNotifier::sendOtp(QString phone, bool resend) {
    auto self = weak_from_this().lock();
    auto asking = otpCooldownRemaining(phone);
    const qint64 remaining = co_await asking;
    state::ProviderContainer &providers = phoneCodeState();
    if (remaining > 0 && !resend) {
        set(providers, authErrorProvider, std::optional<QString>(phone_code::waitMessage(remaining)));
        co_return;
    }
    set(providers, otpSendingProvider, true);
    set(providers, authErrorProvider, std::optional<QString>());
    // The plus sign is added here: dial code "91" and phone "5550100" give "+915550100".
    const QString number = QLatin1Char('+') + RegionConfig::fromCountry(loginCountry_()).dialCode + phone;
    // A first request goes out without a token, even if one is left from an earlier code.
    const std::optional<qint64> token = resend ? providers.read(resendTokenProvider) : std::nullopt;

    // The answers come later; each reaches this notifier only while it lives.
    std::weak_ptr<int> alive = alive_;
    cloud::PhoneVerificationHandlers handlers;
    handlers.codeSent = [this, alive, phone](const QString &id, std::optional<qint64> resendToken) {
        if (alive.expired()) return;
        state::ProviderContainer &c = phoneCodeState();
        set(c, verificationIdProvider, std::optional<QString>(id));
        // An answer without a token keeps the earlier one for the next resend.
        if (resendToken) set(c, resendTokenProvider, resendToken);
        set(c, otpSendingProvider, false);
        async::fireAndForget(markOtpSent(phone), QStringLiteral("Auth"));
    };
    // Only the verification id is renewed; the typed code can still be checked against it.
    handlers.codeAutoRetrievalTimeout = [this, alive](const QString &id) {
        if (alive.expired()) return;
        set(phoneCodeState(), verificationIdProvider, std::optional<QString>(id));
    };
    handlers.verificationFailed = [this, alive](const QString &code, const QString &message) {
        if (alive.expired()) return;
        state::ProviderContainer &c = phoneCodeState();
        set(c, otpSendingProvider, false);
        set(c, authErrorProvider, std::optional<QString>(phone_code::verificationFailedMessage(code, message)));
    };
    handlers.verificationCompleted = [this, alive](const cloud::PhoneCredential &credential) {
        if (alive.expired()) return;
        onVerificationCompleted(credential);
    };
    if (!services_.account) throw std::runtime_error("the cloud offers no phone sign-in");
    services_.account->verifyPhoneNumber(number, phone_code::kAutoRetrievalTimeoutMs, token, std::move(handlers));
}

void AuthNotifier::onVerificationCompleted(cloud::PhoneCredential credential) {
    // Once an account is verified, a late automatic answer must not start another sign-in.
    if (verifiedUid_) return;
    // With an SMS code the credential is not used here; the code is published for the code screen.
    // A credential without one signs in directly.
    if (!credential.smsCode.isEmpty()) {
        set(phoneCodeState(), autoOtpProvider, std::optional<QString>(credential.smsCode));
        return;
    }
    async::fireAndForget(signInInstantly(std::move(credential), alive_), QStringLiteral("Auth"));
}

QCoro::Task<void> AuthNotifier::signInInstantly(cloud::PhoneCredential credential, std::weak_ptr<int> alive) {
    auto self = weak_from_this().lock();
    std::optional<QString> message;
    try {
        auto signingIn = services_.account->signInWithPhoneCredential(std::move(credential));
        const std::optional<QString> uid = co_await signingIn;
        // No uid ends quietly, without an error text, unlike the typed check in verifyOtp.
        if (alive.expired() || !uid) co_return;
        // Set before the flag is published, so a listener that calls login() at once finds the
        // uid.
        verifiedUid_ = uid;
        set(phoneCodeState(), autoVerifiedProvider, true);
        co_return;
    } catch (const cloud::auth::AuthFailure &f) {
        message = f.message().isEmpty() ? QStringLiteral("Verification failed") : f.message();
    } catch (...) {
        message = QStringLiteral("Verification failed");
    }
    // `self` is null when no shared_ptr owns the notifier, so the token is still checked before
    // touching members.
    if (!alive.expired()) set(phoneCodeState(), authErrorProvider, message);
}

QCoro::Task<utils::Result<>> AuthNotifier::verifyOtp(QString code) {
    auto self = weak_from_this().lock();
    std::weak_ptr<int> alive = alive_;
    const std::optional<QString> verificationId = phoneCodeState().read(verificationIdProvider);
    // Without an id there is nothing to check the code against, so the cloud is not asked. The id
    // comes from codeSent or codeAutoRetrievalTimeout.
    if (!verificationId) {
        const QString expired = QStringLiteral("OTP expired. Resend OTP.");
        set(phoneCodeState(), authErrorProvider, std::optional<QString>(expired));
        co_return utils::Failure{expired, QStringLiteral("no verification id")};
    }
    utils::Failure failure;
    try {
        if (!services_.account) throw std::runtime_error("the cloud offers no phone sign-in");
        auto signingIn = services_.account->signInWithPhoneCredential(cloud::PhoneCredential{*verificationId, code});
        const std::optional<QString> uid = co_await signingIn;
        if (!uid) {
            // No account and no reason: the error already published stands, else the plain one.
            const std::optional<QString> shown =
                alive.expired() ? std::nullopt : phoneCodeState().read(authErrorProvider);
            // This failure is returned but not published, since the text may itself come from the
            // published error.
            co_return utils::Failure{shown.value_or(QStringLiteral("Invalid OTP. Try again.")),
                                     QStringLiteral("no account signed in")};
        }
        // login() reads this uid first, which makes a successful check the step that lets the
        // owner in.
        if (!alive.expired()) verifiedUid_ = uid;
        co_return utils::Result<>();
    } catch (const cloud::auth::AuthFailure &f) {
        // The shown text is chosen from the failure's code and message, while the raw message is
        // kept as the cause.
        failure = utils::Failure{phone_code::codeCheckMessage(f.code(), f.message()), f.message()};
    } catch (...) {
        failure = utils::failureOf(QStringLiteral("Verification failed"));
        authLog(QStringLiteral("code check failed: %1").arg(failure.cause));
    }
    if (!alive.expired()) set(phoneCodeState(), authErrorProvider, std::optional<QString>(failure.message));
    co_return failure;
}

// Reads the signed-in account's user document. A missing account, document or name and a failed
// read give the same answer, none, so callers cannot tell them apart.
QCoro::Task<std::optional<QString>> AuthNotifier::fetchExistingName() {
    auto self = weak_from_this().lock();
    try {
        if (!services_.account || !services_.documents) co_return std::nullopt;
        const std::optional<QString> uid = services_.account->currentUserId();
        if (!uid) co_return std::nullopt;
        auto reading = services_.documents->getDocument(QStringLiteral("users/%1").arg(*uid));
        const std::optional<QVariantMap> user = co_await reading;
        if (!user) co_return std::nullopt;
        const QVariant name = user->value(QStringLiteral("name"));
        // A name of another type is refused instead of converted. A missing or null one passes on,
        // becomes empty text and is dropped below.
        if (name.isValid() && !name.isNull() && name.typeId() != QMetaType::QString) co_return std::nullopt;
        const QString trimmed = name.toString().trimmed();
        if (trimmed.isEmpty()) co_return std::nullopt;
        co_return trimmed;
    } catch (...) {
        co_return std::nullopt;
    }
}
