/*
 * Keeps sign-in accounts as documents in the engine, one per uid, and turns them into Account
 * values and back. Both sign-in methods look for an account first, then go through save, which
 * either creates the document or merges into it and stamps the sign-in time. Claims can also be
 * changed without a sign-in. The store caches nothing, so each lookup reads the engine again.
 */
#include "cloud/auth/accounts.h"

#include "cloud/auth/server_docs.h"
#include "cloud/value/field_value.h"
#include "cloud/value/path.h"

namespace cloud::auth {

namespace {

QString accountPath(const QString &uid) {
    return server_docs::systemPath(QStringLiteral("auth"), QStringLiteral("accounts"), uid);
}

// A field absent from the document reads as an empty string or an empty map, not as an error.
Account accountOf(const RemoteDocument &doc) {
    return Account{doc.data.value(QStringLiteral("uid")).toString(),
                   doc.data.value(QStringLiteral("phoneNumber")).toString(),
                   doc.data.value(QStringLiteral("claims")).toMap()};
}

}  // namespace

// One generated id lengthened by the first eight characters of a second.
QString AccountStore::newUid() {
    return paths::autoId() + paths::autoId().left(8);
}

std::optional<Account> AccountStore::find(const QString &uid) const {
    // The uid becomes one segment of a document path. A slash would point the lookup at a
    // different path, so such a uid counts as having no account.
    if (uid.isEmpty() || uid.contains(QLatin1Char('/'))) return std::nullopt;
    auto doc = server_docs::get(engine_, accountPath(uid));
    if (!doc) return std::nullopt;
    return accountOf(*doc);
}

std::optional<Account> AccountStore::findByPhone(const QString &phoneNumber) const {
    auto q = server_docs::collectionQuery(QStringLiteral("_system/auth/accounts"));
    q.filters.push_back({FieldPath::parse(QStringLiteral("phoneNumber")), Op::Equal, phoneNumber});
    q.limit = 1;
    const auto docs = server_docs::query(engine_, q);
    if (docs.empty()) return std::nullopt;
    return accountOf(docs.front());
}

// A new account is written only if its document is still missing, so creation can't overwrite an
// existing one. A returning account is merged, which leaves its createdAt in place.
void AccountStore::save(const Account &account, bool created) {
    QVariantMap data{{QStringLiteral("uid"), account.uid},
                     {QStringLiteral("phoneNumber"), account.phoneNumber},
                     {QStringLiteral("claims"), account.claims},
                     {QStringLiteral("lastSignInAt"), FieldValue::serverTimestamp()}};
    if (created) data.insert(QStringLiteral("createdAt"), FieldValue::serverTimestamp());
    server_docs::commit(engine_,
                        {created ? server_docs::setWrite(accountPath(account.uid), data, Precondition::missing())
                                 : server_docs::mergeWrite(accountPath(account.uid), data)});
}

Account AccountStore::signInByPhone(const QString &phoneNumber) {
    if (auto existing = findByPhone(phoneNumber)) {
        save(*existing, false);
        return *existing;
    }
    Account account{newUid(), phoneNumber, {}};
    save(account, true);
    return account;
}

Account AccountStore::signInByCustomToken(const QString &uid, const QVariantMap &claims) {
    auto existing = find(uid);
    Account account = existing ? *existing : Account{uid, QString(), {}};
    // The token wins on a shared key and other stored claims stay: stored {a: 1, b: 2} with token
    // {b: 3} gives {a: 1, b: 3}.
    for (auto it = claims.begin(); it != claims.end(); ++it) account.claims.insert(it.key(), it.value());
    save(account, !existing);
    return account;
}

Account AccountStore::mergeClaims(const QString &uid, const QVariantMap &claims) {
    auto account = find(uid);
    if (!account) throw Error(ErrorCode::NotFound, QStringLiteral("no account %1").arg(uid));
    for (auto it = claims.begin(); it != claims.end(); ++it) {
        if (it.value().isValid())
            account->claims.insert(it.key(), it.value());
        else
            account->claims.remove(it.key());
    }
    // The claims map is replaced whole, so a removed key does not linger in a merge.
    server_docs::commit(engine_,
                        {server_docs::updateWrite(accountPath(uid), {{QStringLiteral("claims"), account->claims}})});
    return *account;
}

void AccountStore::remove(const QString &uid) {
    // An unusable uid is ignored silently, as no account can be found under it.
    if (uid.isEmpty() || uid.contains(QLatin1Char('/'))) return;
    server_docs::commit(engine_, {server_docs::deleteWrite(accountPath(uid))});
}

}  // namespace cloud::auth
