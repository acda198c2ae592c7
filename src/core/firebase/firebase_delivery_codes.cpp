/*
 * Asks cloud functions whether a rider may take a delivery order and whether a delivery code is
 * right. Both methods build a request and pass it to one helper, which turns a thrown error or an
 * unusable answer into a fallback word, so callers get a text either way.
 */
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/log.h"

namespace {

constexpr int64_t kCodeCallWaitMs = 15'000;

// The "result" text the function answers; `otherwise` when it did not answer one (logged).
QCoro::Task<QString> resultOf(QString function, QString orderId, QVariantMap request, QString otherwise) {
    try {
        auto calling = firebase::detail::callFunction(function, request, std::nullopt, kCodeCallWaitMs);
        const QVariantMap answer = co_await calling;
        const QVariant result = answer.value(QStringLiteral("result"));
        // A number, a missing key or an empty text is no result: it is logged and the fallback is
        // answered.
        if (result.typeId() == QMetaType::QString && !result.toString().isEmpty()) co_return result.toString();
        logLine(QStringLiteral("%1 failed for %2: the answer has no result").arg(function, orderId));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("%1 failed for %2: %3").arg(function, orderId, QString::fromUtf8(e.what())));
    }
    co_return otherwise;
}

}  // namespace

QCoro::Task<QString> FirebaseService::claimDeliveryOrder(QString orderId, QString riderName, std::optional<QString> pin) {
    QVariantMap request{{QStringLiteral("orderId"), orderId}, {QStringLiteral("riderName"), riderName}};
    // Without a pin the key is left out; an empty pin is still sent.
    if (pin) request.insert(QStringLiteral("pin"), *pin);
    auto asking = resultOf(QStringLiteral("claimDelivery"), orderId, request, QStringLiteral("gone"));
    co_return co_await asking;
}

// The request carries either the code or the withoutCode mark, not both, so a missing code is
// stated openly. The fallback is "unreachable".
QCoro::Task<QString> FirebaseService::checkDeliveryCode(QString orderId, std::optional<QString> code) {
    QVariantMap request{{QStringLiteral("orderId"), orderId}};
    if (code)
        request.insert(QStringLiteral("code"), *code);
    else
        request.insert(QStringLiteral("withoutCode"), true);
    auto asking = resultOf(QStringLiteral("checkDeliveryCode"), orderId, request, QStringLiteral("unreachable"));
    co_return co_await asking;
}
