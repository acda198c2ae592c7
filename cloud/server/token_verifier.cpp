/*
 * Refuses each token by throwing Unauthenticated, without looking at what it says.
 */
#include "cloud/server/token_verifier.h"

#include "cloud/value/error.h"

namespace cloud::server {

Caller NoSignInVerifier::verify(const QString &) const {
    throw Error(ErrorCode::Unauthenticated, QStringLiteral("this server has no sign-in"));
}

}  // namespace cloud::server
