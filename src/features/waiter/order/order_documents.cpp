#include "features/waiter/order/order_documents.h"

#include "cloud/value/error.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

namespace features::waiter::detail {

std::optional<QString> ordersPath() {
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return *root + QLatin1Char('/') + kCollection;
}

std::optional<cloud::CollectionReference> orders() {
    const auto path = ordersPath();
    if (!path) return std::nullopt;
    return FirebaseService::database().collection(*path);
}

std::optional<cloud::DocumentReference> orderRef(const QString &orderId) {
    const auto path = ordersPath();
    if (!path) return std::nullopt;
    return FirebaseService::database().doc(*path + QLatin1Char('/') + orderId);
}

QString localNow() {
    return DateTime::now().toIso8601String();
}

QString utcNow() {
    return DateTime::now().toUtc().toIso8601String();
}

QVariant null() {
    return QVariant::fromValue(nullptr);
}

QString errorText(const std::exception &e) {
    if (const auto *cloudError = dynamic_cast<const cloud::Error *>(&e)) return cloudError->toString();
    return QString::fromUtf8(e.what());
}

QString errorText(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception &error) {
        return errorText(error);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

bool isUnreachable(const std::exception &e) {
    const auto *cloudError = dynamic_cast<const cloud::Error *>(&e);
    return cloudError && (cloudError->code() == cloud::ErrorCode::Unavailable ||
                          cloudError->code() == cloud::ErrorCode::DeadlineExceeded);
}

bool isConflict(const std::exception &e) {
    const auto *cloudError = dynamic_cast<const cloud::Error *>(&e);
    return cloudError && (cloudError->code() == cloud::ErrorCode::FailedPrecondition ||
                          cloudError->code() == cloud::ErrorCode::Aborted);
}

QCoro::Task<bool> updateOrder(QString orderId, QVariantMap fields, QString operation, bool logFailure) {
    const auto ref = orderRef(orderId);
    if (!ref) co_return false;
    if (!fields.contains(QStringLiteral("updatedAt"))) fields.insert(QStringLiteral("updatedAt"), localNow());
    try {
        auto write = ref->update(fields);
        co_await write;
        co_return true;
    } catch (const std::exception &e) {
        if (logFailure) logLine(QStringLiteral("%1 failed for %2: %3").arg(operation, orderId, errorText(e)));
    }
    co_return false;
}

QString trimmedText(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

}  // namespace features::waiter::detail
