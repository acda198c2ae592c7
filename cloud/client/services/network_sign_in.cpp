/*
 * Passes the auth client's sign-in state and tokens on to a network link that the listeners hold
 * only weakly.
 */
#include "cloud/client/services/network_sign_in.h"

namespace cloud {

qint64 followSignIn(AuthClient &auth, const std::shared_ptr<NetworkTransport> &link) {
    if (auth.currentUser()) link->awaitToken();
    // Set at once because the listener's first call comes later on the event loop.
    link->setSignInKept(auth.currentUser().has_value());
    std::weak_ptr<NetworkTransport> weak = link;
    auth.addAuthStateListener([weak](const std::optional<AuthUser> &user) {
        if (auto l = weak.lock()) l->setSignInKept(user.has_value());
    });
    return auth.addIdTokenListener([weak](const QString &token) {
        if (auto l = weak.lock()) l->setToken(token);
    });
}

}  // namespace cloud
