#pragma once

#include "cloud/engine/engine.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace cloud::auth {

// A sign-in account: its id, the phone number it signs in with (empty for accounts made by
// custom tokens) and the claims its identity tokens carry.
struct Account {
    QString uid;
    QString phoneNumber;
    QVariantMap claims;
};

// The accounts, kept as server documents "_system/auth/accounts/<uid>". Failures throw cloud::Error.
class AccountStore {
public:
    explicit AccountStore(engine::Engine &engine) : engine_(engine) {}

    std::optional<Account> find(const QString &uid) const;
    std::optional<Account> findByPhone(const QString &phoneNumber) const;
    // The account of the phone number, made (with a new random id) when there is none.
    Account signInByPhone(const QString &phoneNumber);
    // The account of a custom token: made when missing; the token's claims are merged in.
    Account signInByCustomToken(const QString &uid, const QVariantMap &claims);
    // Sets claims (an invalid QVariant removes its key); fails with not-found for no account.
    Account mergeClaims(const QString &uid, const QVariantMap &claims);
    void remove(const QString &uid);

    static QString newUid();

private:
    void save(const Account &account, bool created);

    engine::Engine &engine_;
};

}  // namespace cloud::auth
