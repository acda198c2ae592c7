#pragma once

#include "cloud/engine/engine.h"

#include <QString>

#include <memory>

namespace cloud::auth {

// Long-lived refresh tokens: random texts handed to a device once; the server keeps only
// their SHA-256 ("_system/auth/refreshTokens/<hash>"), so a copy of its data signs nobody in.
class RefreshTokens {
public:
    explicit RefreshTokens(engine::Engine &engine) : engine_(engine) {}

    QString issue(const QString &uid);
    // The account the token belongs to; fails with AuthFailure user-token-expired.
    QString redeem(const QString &token) const;
    void revoke(const QString &token);
    void revokeAll(const QString &uid);

private:
    engine::Engine &engine_;
};

}  // namespace cloud::auth
