/*
 * Declares the account implementation that forwards to a shared sign-in client and hands users
 * back as bare uids.
 */
#pragma once

#include "features/auth/session_services.h"

namespace cloud {
class AuthClient;
}

// The session's cloud account over the device's sign-in client.
class AuthClientAccount final : public CloudAccount {
public:
    explicit AuthClientAccount(std::shared_ptr<cloud::AuthClient> auth) : auth_(std::move(auth)) {}

    QCoro::Task<std::optional<QString>> firstAuthState() override;
    std::optional<QString> currentUserId() const override;
    QCoro::Task<QVariantMap> tokenClaims() override;
    QCoro::Task<void> signOut() override;
    void verifyPhoneNumber(QString number, qint64 autoRetrievalTimeoutMs, std::optional<qint64> resendToken,
                           cloud::PhoneVerificationHandlers handlers) override;
    QCoro::Task<std::optional<QString>> signInWithPhoneCredential(cloud::PhoneCredential credential) override;

private:
    // Shared, so that a coroutine can copy it and go on using the client after this object is
    // gone.
    std::shared_ptr<cloud::AuthClient> auth_;
};
