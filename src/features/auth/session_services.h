#pragma once

#include "core/database/box/box.h"

#include "cloud/client/services/auth_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

// The signed-in cloud account as the session sees it.
class CloudAccount {
public:
    virtual ~CloudAccount() = default;
    // The user id of the first sign-in state event (none when signed out); may never come.
    virtual QCoro::Task<std::optional<QString>> firstAuthState() = 0;
    virtual std::optional<QString> currentUserId() const = 0;
    // The claims of the current user's identity token; throws when it cannot be read.
    virtual QCoro::Task<QVariantMap> tokenClaims() = 0;
    virtual QCoro::Task<void> signOut() = 0;
    // Asks the cloud to send a code to `number` ("+<dial code><phone>"); the answers arrive
    // later through `handlers`. A request that cannot be started throws.
    virtual void verifyPhoneNumber(QString number, qint64 autoRetrievalTimeoutMs, std::optional<qint64> resendToken,
                                   cloud::PhoneVerificationHandlers handlers) = 0;
    // Signs in with a typed or read code: the user id, or none when it yields no user. A
    // refusal throws cloud::auth::AuthFailure with its code.
    virtual QCoro::Task<std::optional<QString>> signInWithPhoneCredential(cloud::PhoneCredential credential) = 0;
};

// The cloud documents the session reads and writes.
class CloudDocuments {
public:
    virtual ~CloudDocuments() = default;
    // The document at a slash path, or none when it does not exist.
    virtual QCoro::Task<std::optional<QVariantMap>> getDocument(QString path) = 0;
    // A merge write: nested maps merge key by key; `serverTimeKeys` take the server's time.
    virtual QCoro::Task<void> mergeDocument(QString path, QVariantMap fields, QStringList serverTimeKeys) = 0;
};

// What the session needs of the device: its session box, its local data and its identity.
class SessionDevice {
public:
    virtual ~SessionDevice() = default;
    // The open box "auth_session" (opened on first use, then kept open).
    virtual QCoro::Task<box::UntypedBox *> sessionBox() = 0;
    // The box "otp_cooldown" (phone -> milliseconds since the epoch of the last code sent).
    virtual QCoro::Task<box::UntypedBox *> otpCooldownBox() = 0;
    // Empties the local record boxes and the staff roster.
    virtual QCoro::Task<void> clearAllData() = 0;
    // Writes the country into the local settings record when it differs.
    virtual QCoro::Task<void> seedCountry(QString country) = 0;
    virtual QCoro::Task<QString> deviceId() = 0;
};

// The session's collaborators. Without an account (the cloud did not start, or offers no
// sign-in) nobody counts as signed in to the cloud; without documents nothing is read or written.
struct SessionServices {
    std::shared_ptr<CloudAccount> account;
    std::shared_ptr<CloudDocuments> documents;
    std::shared_ptr<SessionDevice> device;
};
