/*
 * Issues short one-time codes to an owner and exchanges a code for a custom sign-in token.
 * generateCode stores the owner's uid, the chosen business and an expiry under the code; pair
 * reads that record, deletes it, and only then checks the expiry and mints the token. The account
 * comes from the stored record, so the desktop sends nothing but the code.
 */
#include "cloud/functions/desktop_pairing.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/value/field_value.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace cloud::functions {

namespace {

qint64 nowMs() {
    return Clock::instance().nowMicros() / 1000;
}

QString codePath(const QString &code) {
    return server_docs::systemPath(QStringLiteral("pairing"), QStringLiteral("codes"), code);
}

// Letters and digits that cannot be mistaken for one another when typed from a phone.
QString newCode() {
    // I, O, 0 and 1 are left out, which leaves 32 characters; eight draws give 32^8, about 1.1
    // million million codes.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code = QStringLiteral("WIN-");
    for (int i = 0; i < 8; ++i) {
        // The second dash falls after four characters, as in "WIN-ABCD-2345"; pair accepts this
        // shape alone, so the two must change together.
        if (i == 4) code += QLatin1Char('-');
        code += alphabet[int(QRandomGenerator::system()->bounded(alphabet.size()))];
    }
    return code;
}

web::Response refuse(int status, const QString &message) {
    return web::Response::json(status, {{QStringLiteral("success"), false}, {QStringLiteral("message"), message}});
}

}  // namespace

DesktopPairing::DesktopPairing(FunctionContext context)
    : context_(context), attempts_(context.engine, QStringLiteral("pairingAttempts"), kAttemptsPerAddress, kAttemptWindowMs) {}

QVariant DesktopPairing::generateCode(const Caller &caller, const QVariant &data) {
    requireOwner(caller);
    const QString businessId = data.toMap().value(QStringLiteral("businessId")).toString().trimmed();
    // An empty businessId is allowed and means the owner's root restaurant. Any other id must be
    // plain before it goes into the path, and the business must exist under the caller's own uid.
    if (!businessId.isEmpty()) {
        if (!isPlainId(businessId) ||
            !server_docs::get(context_.engine,
                              QStringLiteral("restaurants/%1/businesses/%2").arg(caller.uid, businessId)))
            throw Error(ErrorCode::NotFound, QStringLiteral("This business does not exist."));
    }
    // Codes that ran out unspent are swept here, since pair deletes no code but the one it is
    // given.
    server_docs::removeExpired(context_.engine, QStringLiteral("_system/pairing/codes"), QStringLiteral("expiresAtMs"),
                               nowMs());
    const qint64 expiresAt = nowMs() + kCodeLifetimeMs;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString code = newCode();
        try {
            // The write demands that the code does not exist yet, so it can't replace another
            // owner's live code. A clash comes back as AlreadyExists and draws a new code, up to
            // five times; other errors leave at once.
            server_docs::commit(context_.engine,
                                {server_docs::setWrite(codePath(code),
                                                       {{QStringLiteral("uid"), caller.uid},
                                                        {QStringLiteral("businessId"), businessId},
                                                        {QStringLiteral("expiresAtMs"), expiresAt},
                                                        {QStringLiteral("createdAt"), FieldValue::serverTimestamp()}},
                                                       Precondition::missing())});
            return QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("expiresAtMs"), expiresAt}};
        } catch (const Error &e) {
            if (e.code() != ErrorCode::AlreadyExists) throw;
        }
    }
    throw Error(ErrorCode::Aborted, QStringLiteral("Could not generate a code. Try again."));
}

web::Response DesktopPairing::pair(const web::Request &request) {
    const auto body = request.jsonBody();
    // A code typed in lower case or with spaces around it still works; a body that is no JSON
    // object counts as an empty code.
    const QString code = body ? body->value(QStringLiteral("code")).toString().trimmed().toUpper() : QString();
    if (code.isEmpty()) return refuse(400, QStringLiteral("Enter the pairing code from your phone."));
    // An empty code was answered above and uses up no attempt, while a malformed or unknown one
    // does.
    if (!attempts_.tryAcquire(auth::addressBlock(request.remoteAddress)))
        return refuse(429, QStringLiteral("Too many attempts. Wait a few minutes and try again."));
    static const QRegularExpression shape(QStringLiteral("^WIN-[A-Z0-9]{4}-[A-Z0-9]{4}$"));
    // The shape is tested before the code becomes part of a document path, so a slash in the input
    // can't lead to another document.
    const auto stored = shape.match(code).hasMatch() ? server_docs::get(context_.engine, codePath(code)) : std::nullopt;
    if (!stored) return refuse(404, QStringLiteral("This code is not valid. Generate a new one on your phone."));
    // Spent atomically: of two desktops racing with one code, only one delete applies.
    try {
        server_docs::commit(context_.engine,
                            {server_docs::deleteWrite(stored->path, Precondition::atVersion(stored->version))});
    } catch (const Error &) {
        // Whatever made the delete fail, no token goes out unless the code is known to be spent.
        return refuse(404, QStringLiteral("This code is not valid. Generate a new one on your phone."));
    }
    // Tested after the delete, so an expired code is used up as well. The last millisecond is
    // exclusive: a code made at 0 works at 599999 and is refused at 600000.
    if (stored->data.value(QStringLiteral("expiresAtMs")).toLongLong() <= nowMs())
        return refuse(410, QStringLiteral("This code has expired. Generate a new one on your phone."));

    const QString uid = stored->data.value(QStringLiteral("uid")).toString();
    const QString businessId = stored->data.value(QStringLiteral("businessId")).toString();
    const CallerScope scope{uid, businessId};
    const auto business = server_docs::get(context_.engine, scope.rootPath());
    // Without a business both scopes name the same document, so a second read is saved.
    const auto root =
        businessId.isEmpty() ? business : server_docs::get(context_.engine, CallerScope{uid, {}}.rootPath());
    QJsonObject answer{{QStringLiteral("success"), true},
                       {QStringLiteral("token"), context_.auth.mintCustomToken(uid, {})},
                       {QStringLiteral("restaurantUid"), uid},
                       {QStringLiteral("businessId"), businessId}};
    // The business's own text wins and the root's fills in when it is missing or blank; when both
    // are blank, the key is left out of the answer.
    auto text = [&](const QString &key) {
        for (const auto &doc : {business, root})
            if (doc && !doc->data.value(key).toString().trimmed().isEmpty())
                return doc->data.value(key).toString().trimmed();
        return QString();
    };
    if (const QString name = text(QStringLiteral("restaurantName")); !name.isEmpty())
        answer.insert(QStringLiteral("name"), name);
    if (const QString country = text(QStringLiteral("country")); !country.isEmpty())
        answer.insert(QStringLiteral("country"), country);
    logLine(QStringLiteral("[Functions] pairWindowsDevice paired a desktop for %1").arg(uid));
    return web::Response::json(200, answer);
}

}  // namespace cloud::functions
