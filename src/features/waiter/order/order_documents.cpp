/*
 * Builds order paths under the current restaurant root and carries out the two kinds of order
 * write. Both writes look up the document reference first and give up with notConnected() when
 * there is no root. After that, updateOrder writes given fields blindly, while updateAsStored
 * decides inside a transaction from what is stored. Exceptions thrown by either write come back as
 * failures through caughtWrite().
 */
#include "features/waiter/order/order_documents.h"

#include "cloud/value/error.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

namespace features::waiter::detail {

// An unset root function counts the same as one that answers none. The root is asked on each call,
// so a change of restaurant shows in the next path built.
std::optional<QString> OrderDocs::ordersPath() const {
    const std::optional<QString> at = root ? root() : std::nullopt;
    if (!at) return std::nullopt;
    return *at + QLatin1Char('/') + kCollection;
}

std::optional<cloud::CollectionReference> OrderDocs::orders() const {
    const auto path = ordersPath();
    if (!path) return std::nullopt;
    return client.collection(*path);
}

std::optional<cloud::DocumentReference> OrderDocs::orderRef(const QString &orderId) const {
    const auto path = ordersPath();
    if (!path) return std::nullopt;
    return client.doc(*path + QLatin1Char('/') + orderId);
}

QString localNow() {
    return DateTime::now().toIso8601String();
}

QString utcNow() {
    return DateTime::now().toUtc().toIso8601String();
}

// A valid QVariant holding a null pointer, which differs from a default-constructed, invalid one.
QVariant null() {
    return QVariant::fromValue(nullptr);
}

utils::Failure notConnected() {
    return {QStringLiteral("This device is not connected to a restaurant."), QStringLiteral("no restaurant scope")};
}

utils::Failure notWritten(QString cause) {
    return {QStringLiteral("Could not save the order — check the connection."), std::move(cause)};
}

utils::Failure notApplicable(QString cause) {
    return {QStringLiteral("That order has changed on another device."), std::move(cause)};
}

// Relies on the exception being handled right now; outside a catch block current_exception() is
// empty.
utils::Failure caughtWrite() {
    return notWritten(utils::errorText(std::current_exception()));
}

// An exception that is not a cloud::Error fails the cast and answers false.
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

QCoro::Task<utils::Result<>> updateOrder(Docs docs, QString orderId, QVariantMap fields, QString operation,
                                         bool logFailure) {
    const auto ref = docs->orderRef(orderId);
    if (!ref) co_return notConnected();
    // A caller's own stamp is kept; the default one is local time, not UTC.
    if (!fields.contains(kUpdatedAt)) fields.insert(kUpdatedAt, localNow());
    try {
        auto write = ref->update(fields);
        co_await write;
        co_return utils::Result<>();
    } catch (...) {
        auto failure = caughtWrite();
        if (logFailure) logLine(QStringLiteral("%1 failed for %2: %3").arg(operation, orderId, failure.cause));
        co_return failure;
    }
}

// Unlike updateOrder, this adds no updatedAt, so `update` must supply it where it is wanted.
QCoro::Task<utils::Result<>> updateAsStored(Docs docs, QString orderId, QString operation, StoredUpdate update,
                                            QString refused) {
    const auto ref = docs->orderRef(orderId);
    if (!ref) co_return notConnected();
    // The body returns nothing, so this shared flag carries its outcome out. Each run resets it
    // first, so a repeated run cannot inherit true from an earlier one.
    auto written = std::make_shared<bool>(false);
    std::function<QCoro::Task<void>(cloud::Transaction &)> body =
        [ref = *ref, update, written](cloud::Transaction &t) -> QCoro::Task<void> {
        *written = false;
        auto read = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await read;
        const std::optional<QVariantMap> fields = update(snap);
        // Declining is no error: the body ends normally without a write, and the flag stays false.
        if (!fields) co_return;
        t.update(ref, *fields);
        *written = true;
    };
    try {
        auto run = docs->client.runTransaction(body);
        co_await run;
    } catch (...) {
        auto failure = caughtWrite();
        logLine(QStringLiteral("%1 failed for %2: %3").arg(operation, orderId, failure.cause));
        co_return failure;
    }
    // The transaction went through but `update` gave no fields, so the caller gets the refusal,
    // which is not logged here.
    if (!*written) co_return notApplicable(std::move(refused));
    co_return utils::Result<>();
}

}  // namespace features::waiter::detail
