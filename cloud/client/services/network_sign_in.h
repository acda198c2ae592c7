#pragma once

#include "cloud/client/network/network_transport.h"
#include "cloud/client/services/auth_client.h"

#include <memory>

namespace cloud {

// Keeps a link to a zerbano-cloud server speaking for the auth client's user: each identity
// token goes to the link. A sign-in kept on the device has no token until its refresh answers,
// so the link's first hello waits for that token, and the writes the device queued wait for it
// rather than failing as signed out. Before link->start(); returns the token listener's id on
// `auth`.
qint64 followSignIn(AuthClient &auth, const std::shared_ptr<NetworkTransport> &link);

}  // namespace cloud
