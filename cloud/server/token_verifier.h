#pragma once

#include "cloud/model/protocol.h"

#include <QString>

namespace cloud::server {

// Turns the token a device signs in with into the caller it speaks for: the account's uid
// and its claims ("restaurantUid", "businessId", "staffId", "role", "superadmin").
// Throws cloud::Error (unauthenticated) for a token that is forged, expired or unreadable.
class TokenVerifier {
public:
    virtual ~TokenVerifier() = default;
    virtual Caller verify(const QString &token) const = 0;
};

// Accepts no token at all: a server without sign-in serves only signed-out devices.
class NoSignInVerifier final : public TokenVerifier {
public:
    Caller verify(const QString &token) const override;
};

}  // namespace cloud::server
