#pragma once

#include "cloud/auth/identity_tokens.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/client/services/auth_client.h"

#include <memory>

namespace cloud {

// Keeps an in-process link speaking for the auth client's user: each identity token is
// checked as the server would and its caller (uid and claims) goes to the link; signed out,
// the link speaks for nobody. Returns the listener id on `auth`.
qint64 followSignIn(AuthClient &auth, std::shared_ptr<InProcessTransport> link, const auth::IdentityTokens &tokens);

}  // namespace cloud
