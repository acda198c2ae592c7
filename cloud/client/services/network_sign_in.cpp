#include "cloud/client/services/network_sign_in.h"

namespace cloud {

qint64 followSignIn(AuthClient &auth, const std::shared_ptr<NetworkTransport> &link) {
    if (auth.currentUser()) link->awaitToken();
    std::weak_ptr<NetworkTransport> weak = link;
    return auth.addIdTokenListener([weak](const QString &token) {
        if (auto l = weak.lock()) l->setToken(token);
    });
}

}  // namespace cloud
