/*
 * Answers whether a typed PIN matches the owner's. With a stored hash on the device the PIN is
 * checked on the spot; without one the question goes to a server function, whose map answer
 * becomes a state. A missing client, a timeout, an odd answer or a thrown error is logged and ends
 * as unavailable, so callers can tell a wrong PIN from a check that did not happen.
 */
#include "core/security/void_pin.h"

#include "cloud/value/error.h"
#include "core/security/pin_hash.h"
#include "core/utils/async.h"
#include "core/utils/log.h"

namespace {

void logFailure(const QString &error) {
    logLine(QStringLiteral("[VoidPin] verify failed: ") + error);
}

// Built outside the coroutine: braced maps inside coroutine bodies trip GCC 12.
QVariant pinRequest(const VoidPin::Server &server, const QString &pin) {
    // With no callback, or one answering nullopt, the businessId key is left out altogether; an
    // empty id is still sent.
    QVariantMap request{{QStringLiteral("pin"), pin}};
    if (server.activeBusiness)
        if (const std::optional<QString> business = server.activeBusiness())
            request.insert(QStringLiteral("businessId"), *business);
    return request;
}

// {"configured": bool, "ok": bool}; only the bool true counts as true.
VoidPinState stateOf(const QVariantMap &answer) {
    const auto isTrue = [&](const char *key) {
        const QVariant v = answer.value(QString::fromLatin1(key));
        // toBool() alone would also turn the number 1 into true, hence the type test first.
        return v.typeId() == QMetaType::Bool && v.toBool();
    };
    if (!isTrue("configured")) return VoidPinState::notConfigured;
    return isTrue("ok") ? VoidPinState::ok : VoidPinState::wrong;
}

// Both parameters are taken by value, so the coroutine keeps its own copies while it is suspended.
QCoro::Task<VoidPinState> askServer(VoidPin::Server server, QString pin) {
    const VoidPin::FunctionCall call = server.call;
    try {
        // Caught below in this same function, so a missing client is logged and answered like a
        // failed call.
        if (!call) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("no cloud functions client"));
        auto bounded =
            async::withTimeout(call(QStringLiteral("verifyVoidPin"), pinRequest(server, pin)), VoidPin::kServerCheckWaitMs);
        const std::optional<QVariant> answer = co_await bounded;
        if (!answer) {
            logFailure(QStringLiteral("no answer within %1 ms").arg(VoidPin::kServerCheckWaitMs));
            co_return VoidPinState::unavailable;
        }
        // Anything but a map is a broken answer, never a sign that no PIN is set.
        if (answer->typeId() != QMetaType::QVariantMap) {
            logFailure(QStringLiteral("the answer is not a map"));
            co_return VoidPinState::unavailable;
        }
        co_return stateOf(answer->toMap());
    } catch (const cloud::Error &e) {
        logFailure(QStringLiteral("%1 %2").arg(cloud::errorCodeName(e.code()), e.message()));
    } catch (const std::exception &e) {
        logFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        logFailure(QStringLiteral("unknown error"));
    }
    // The handlers above only log; each falls through to this answer.
    co_return VoidPinState::unavailable;
}

}  // namespace

bool VoidPin::isRequired(const std::optional<QString> &storedHash) {
    return !storedHash || !storedHash->isEmpty();
}

QCoro::Task<VoidPinState> VoidPin::verify(std::optional<QString> storedHash, QString pin, Server server) {
    // Must come before the hash check, where an empty hash would read as a wrong PIN.
    if (storedHash && storedHash->isEmpty()) co_return VoidPinState::notConfigured;
    if (storedHash) co_return PinHash::verify(pin, *storedHash) ? VoidPinState::ok : VoidPinState::wrong;
    auto asking = askServer(std::move(server), std::move(pin));
    co_return co_await asking;
}
