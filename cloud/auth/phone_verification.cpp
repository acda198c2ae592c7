/*
 * Issues codes for phone numbers and checks them, keeping each pending verification as one engine
 * document. sendCode passes the rate limiters, sweeps expired documents, picks a new or renewed
 * id, sends the code and only then stores its hash. checkCode reads that document back, and either
 * counts a wrong code on it or deletes it and answers the stored phone number. Both sides build
 * the hash with hashCode, so a change to its input breaks the verifications already stored.
 */
#include "cloud/auth/phone_verification.h"

#include "cloud/auth/auth_failure.h"
#include "cloud/auth/server_docs.h"
#include "cloud/auth/token_signer.h"
#include "cloud/engine/resume_point.h"
#include "cloud/value/field_value.h"
#include "cloud/value/path.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace cloud::auth {

namespace {

const QString kCollection = QStringLiteral("_system/auth/phoneVerifications");

qint64 nowMs() {
    return Clock::instance().nowMicros() / 1000;
}

// The id is part of the hashed text, so the same six digits give a different hash under another
// verification.
QString hashCode(const QString &verificationId, const QString &code) {
    return QString::fromLatin1(
        QCryptographicHash::hash((verificationId + QLatin1Char(':') + code).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// The upper bound is excluded, so the number runs from 0 to 999999. It is padded with zeros to the
// six digits checkCode insists on: 42 becomes "000042".
QString randomCode() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1'000'000), 6, 10, QLatin1Char('0'));
}

AuthFailure expired() {
    return AuthFailure(codes::sessionExpired, QStringLiteral("the verification has expired; ask for a new code"));
}

}  // namespace

PhoneVerification::PhoneVerification(engine::Engine &engine, std::shared_ptr<SmsSender> sender,
                                     PhoneVerificationSettings settings)
    : engine_(engine),
      sender_(std::move(sender)),
      settings_(std::move(settings)),
      perNumber_(engine, QStringLiteral("codesPerNumber"), settings_.codesPerNumber, settings_.limitWindowMs),
      perAddress_(engine, QStringLiteral("codesPerAddress"), settings_.codesPerAddress, settings_.limitWindowMs) {}

bool PhoneVerification::isPhoneNumber(const QString &text) {
    // A plus sign, a first digit that is not zero, then 7 to 14 more: 8 to 15 digits in all.
    static const QRegularExpression e164(QStringLiteral("^\\+[1-9][0-9]{7,14}$"));
    return e164.match(text).hasMatch();
}

std::optional<RemoteDocument> PhoneVerification::resendable(const QString &phoneNumber,
                                                            std::optional<qint64> resendToken) const {
    if (!resendToken) return std::nullopt;
    auto q = server_docs::collectionQuery(kCollection);
    q.filters.push_back({FieldPath::parse(QStringLiteral("resendToken")), Op::Equal, *resendToken});
    // The token alone does not decide: a token that belongs to another number is passed over, and
    // sendCode then starts a new verification.
    for (const auto &doc : server_docs::query(engine_, q))
        if (doc.data.value(QStringLiteral("phoneNumber")).toString() == phoneNumber) return doc;
    return std::nullopt;
}

// The parameters are taken by value because the coroutine suspends while the SMS is sent, when
// references to a caller's strings could already dangle.
QCoro::Task<CodeSent> PhoneVerification::sendCode(QString phoneNumber, QString address,
                                                  std::optional<qint64> resendToken) {
    if (!isPhoneNumber(phoneNumber))
        throw AuthFailure(codes::invalidPhoneNumber,
                          QStringLiteral("the phone number is not in the form +<country code><number>"));
    const bool testNumber = settings_.testNumbers.contains(phoneNumber);
    const QString block = addressBlock(address);
    // Decided and counted in one step, so requests made at once never pass the limits together.
    const std::optional<qint64> fromAddress = perAddress_.reserve(block);
    bool numberRoom = fromAddress.has_value();
    // The address is reserved first, so a refused address uses up nothing of the number's budget.
    // With the default limits, a sixth code for one number within the hour is refused here and the
    // address gets its reservation back.
    if (fromAddress && !testNumber && !perNumber_.tryAcquire(phoneNumber)) {
        perAddress_.release(block, *fromAddress);  // not sent: the address keeps its try
        numberRoom = false;
    }
    if (!numberRoom) {
        logLine(QStringLiteral("[Auth] code requests over the limit for %1 from %2").arg(phoneNumber, address));
        throw AuthFailure(codes::tooManyRequests, QStringLiteral("too many code requests; try again later"));
    }

    server_docs::removeExpired(engine_, kCollection, QStringLiteral("expiresAtMs"), nowMs());
    const auto earlier = resendable(phoneNumber, resendToken);
    const QString id = earlier ? paths::lastSegment(earlier->path) : paths::autoId() + paths::autoId();
    // The range starts at 1, so a new token never equals the 0 that an unset CodeSent holds.
    const qint64 token = earlier ? *resendToken : qint64(QRandomGenerator::system()->bounded(1, 0x7fffffff));
    // A fixed code in testNumbers has to be six digits as well, or checkCode refuses it before
    // comparing hashes.
    const QString code = testNumber ? settings_.testNumbers.value(phoneNumber) : randomCode();
    if (!testNumber) {
        try {
            // A sender may start a process: it runs on the event loop, and this goes on after it.
            auto sending = engine::onEventLoop<void>(
                [sender = sender_, phoneNumber, code] { return sender->send(phoneNumber, code); });
            co_await std::move(sending);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[Auth] SMS to %1 failed: %2").arg(phoneNumber, QString::fromUtf8(e.what())));
            throw AuthFailure(codes::internalError, QStringLiteral("the code could not be sent"));
        }
    }
    // Written after the send, so a failed SMS leaves an earlier verification and its code as they
    // were. On a resend this replaces the whole document: the old code stops working, the
    // wrong-code count returns to 0 and the lifetime starts anew, counted from now and not from
    // before the send.
    server_docs::commit(engine_,
                        {server_docs::setWrite(paths::join(kCollection, id),
                                               {{QStringLiteral("phoneNumber"), phoneNumber},
                                                {QStringLiteral("codeHash"), hashCode(id, code)},
                                                {QStringLiteral("expiresAtMs"), nowMs() + settings_.codeLifetimeMs},
                                                {QStringLiteral("wrongCodes"), 0},
                                                {QStringLiteral("resendToken"), token}})});
    co_return CodeSent{id, token};
}

QString PhoneVerification::checkCode(const QString &verificationId, const QString &code) {
    // A slash in the id would make the joined path point below or outside this collection.
    if (verificationId.isEmpty() || verificationId.contains(QLatin1Char('/'))) throw expired();
    const QString path = paths::join(kCollection, verificationId);
    auto doc = server_docs::get(engine_, path);
    if (!doc) throw expired();
    const auto &d = doc->data;
    // With the default of 5, the fifth wrong code is still answered as wrong. The next check finds
    // the count at 5, deletes the verification and reports it expired, even if its code is right.
    if (d.value(QStringLiteral("expiresAtMs")).toLongLong() <= nowMs() ||
        d.value(QStringLiteral("wrongCodes")).toInt() >= settings_.maxWrongCodes) {
        server_docs::commit(engine_, {server_docs::deleteWrite(path)});
        throw expired();
    }
    const QByteArray expected = d.value(QStringLiteral("codeHash")).toString().toLatin1();
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    // A text that is not six digits counts as a wrong code too.
    if (!sixDigits.match(code).hasMatch() || !constantTimeEquals(hashCode(verificationId, code).toLatin1(), expected)) {
        // Counted against the state that was read, so two wrong codes at once both count.
        server_docs::commit(
            engine_, {server_docs::updateWrite(path, {{QStringLiteral("wrongCodes"), FieldValue::increment(1)}})});
        throw AuthFailure(codes::invalidVerificationCode, QStringLiteral("the code is not the one sent"));
    }
    // Spent once: a second check of the same state fails its precondition.
    try {
        // The version also changes when a resend or a wrong code lands in between; the delete then
        // fails and the caller has to start again.
        server_docs::commit(engine_, {server_docs::deleteWrite(path, Precondition::atVersion(doc->version))});
    } catch (const Error &) {
        throw expired();
    }
    return d.value(QStringLiteral("phoneNumber")).toString();
}

}  // namespace cloud::auth
