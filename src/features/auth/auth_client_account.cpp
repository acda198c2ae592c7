/*
 * Adapts the device's sign-in client to the account interface the session uses, reducing a
 * signed-in user to a uid. Waiting for the first sign-in state is the involved part: it turns a
 * listener that may fire repeatedly into one awaited value. The listener and the waiting coroutine
 * meet in a small shared record that the coroutine owns.
 */
#include "features/auth/auth_client_account.h"

#include "cloud/client/services/auth_client.h"

#include <coroutine>

namespace {

// The first sign-in state the client announces; the waiter resumes when it comes.
struct FirstState {
    bool arrived = false;
    // None also when the announced state has no user, so only `arrived` tells "signed out" from
    // "not announced yet".
    std::optional<QString> uid;
    std::coroutine_handle<> waiter;
    qint64 listener = 0;
};

struct FirstStateAwaiter {
    FirstState *state;
    // If the listener already fired during registration, the coroutine must not suspend, since no
    // later call would resume it.
    bool await_ready() const noexcept { return state->arrived; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<std::optional<QString>> AuthClientAccount::firstAuthState() {
    // The local copy keeps the client alive through the wait, even if this object is destroyed
    // meanwhile.
    auto auth = auth_;
    auto state = std::make_shared<FirstState>();
    std::weak_ptr<FirstState> weak = state;
    state->listener = auth->addAuthStateListener([weak](const std::optional<cloud::AuthUser> &user) {
        auto s = weak.lock();
        // Later announcements are ignored, and one that comes after the coroutine has ended finds
        // no record.
        if (!s || s->arrived) return;
        s->arrived = true;
        if (user) s->uid = user->uid;
        if (auto h = std::exchange(s->waiter, {})) h.resume();
    });
    co_await FirstStateAwaiter{state.get()};
    auth->removeListener(state->listener);
    co_return state->uid;
}

std::optional<QString> AuthClientAccount::currentUserId() const {
    const auto user = auth_->currentUser();
    if (!user) return std::nullopt;
    return user->uid;
}

QCoro::Task<QVariantMap> AuthClientAccount::tokenClaims() {
    auto reading = auth_->getIdTokenClaims();
    co_return co_await reading;
}

QCoro::Task<void> AuthClientAccount::signOut() {
    auto signingOut = auth_->signOut();
    co_await signingOut;
}

void AuthClientAccount::verifyPhoneNumber(QString number, qint64 autoRetrievalTimeoutMs,
                                          std::optional<qint64> resendToken,
                                          cloud::PhoneVerificationHandlers handlers) {
    auth_->verifyPhoneNumber(number, autoRetrievalTimeoutMs, resendToken, std::move(handlers));
}

QCoro::Task<std::optional<QString>> AuthClientAccount::signInWithPhoneCredential(cloud::PhoneCredential credential) {
    auto auth = auth_;
    auto signingIn = auth->signInWithPhoneCredential(std::move(credential));
    const cloud::AuthUser user = co_await signingIn;
    // An empty uid counts as no account, so callers need to test only the optional.
    if (user.uid.isEmpty()) co_return std::nullopt;
    co_return user.uid;
}
