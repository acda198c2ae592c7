/*
 * Registers a token listener that verifies each identity token and makes its caller the link's,
 * falling back to an empty caller when the token is empty or refused.
 */
#include "cloud/client/services/in_process_sign_in.h"

#include "core/utils/log.h"

namespace cloud {

qint64 followSignIn(AuthClient &auth, std::shared_ptr<InProcessTransport> link, const auth::IdentityTokens &tokens) {
    // The listener does not keep the link alive, but it holds tokens by reference, so tokens must
    // outlive it.
    std::weak_ptr<InProcessTransport> weak = link;
    return auth.addIdTokenListener([weak, &tokens](const QString &idToken) {
        auto target = weak.lock();
        if (!target) return;
        if (idToken.isEmpty()) {
            target->setCaller({});
            return;
        }
        try {
            target->setCaller(tokens.verifyIdToken(idToken));
        } catch (const Error &e) {
            logLine(QStringLiteral("[Auth] an identity token was refused: %1").arg(e.message()));
            target->setCaller({});
        }
    });
}

}  // namespace cloud
