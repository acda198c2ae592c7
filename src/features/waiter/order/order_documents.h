#pragma once

// What the parts of the order service share: the service's inputs with the scoped collection,
// time stamps and the plain field update.

#include "cloud/client/firestore.h"
#include "core/utils/result.h"
#include "features/waiter/order/waiter_order_service.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace features::waiter::detail {

inline const QString kCollection = QStringLiteral("waiter_orders");
inline const QString kStatus = QStringLiteral("status");
inline const QString kUpdatedAt = QStringLiteral("updatedAt");
inline const QString kCreatedAt = QStringLiteral("createdAt");

// What one service reads and writes through: its cloud client, the active root (resolved afresh
// at every operation) and the server's delivery judgements.
struct OrderDocs {
    cloud::Firestore client;
    WaiterOrderService::RootPath root;
    DeliveryJudge judge;

    // "<root>/waiter_orders", or none without a restaurant scope.
    std::optional<QString> ordersPath() const;
    std::optional<cloud::CollectionReference> orders() const;
    std::optional<cloud::DocumentReference> orderRef(const QString &orderId) const;
};
// Held shared: an operation keeps its own reference, so it may outlive the service that began it.
using Docs = std::shared_ptr<const OrderDocs>;

// The current time as stored text: local, and UTC ending in "Z".
QString localNow();
QString utcNow();
QVariant null();

// The failures the order writes hand back. Screens that show one keep their own wording.
// No restaurant scope: nothing was read or written.
utils::Failure notConnected();
// The cloud refused the write or could not be reached; `cause` for the log.
utils::Failure notWritten(QString cause);
// The stored order no longer allows the write (gone, changed, or in another state).
utils::Failure notApplicable(QString cause);
// Inside a catch block: the caught error as a failed write.
utils::Failure caughtWrite();
// The cloud could not be reached (the write, if any, stays queued).
bool isUnreachable(const std::exception &e);
// The stored document is no longer as it was read.
bool isConflict(const std::exception &e);

// A field update of one order with "updatedAt" = now (unless `fields` has its own); done when the cloud confirmed it.
// A failure is logged as "<operation> failed for <order id>: <error>" when `logFailure`.
QCoro::Task<utils::Result<>> updateOrder(Docs docs, QString orderId, QVariantMap fields, QString operation,
                                         bool logFailure);

// The fields to write for the order as stored (`snap` may not exist); none writes nothing.
using StoredUpdate = std::function<std::optional<QVariantMap>(const cloud::DocumentSnapshot &snap)>;
// Reads the order and writes what `update` makes of it, in one transaction. Nothing written is
// notApplicable(`refused`); a failed write is logged as "<operation> failed for <order id>: <error>".
QCoro::Task<utils::Result<>> updateAsStored(Docs docs, QString orderId, QString operation, StoredUpdate update,
                                            QString refused);

}  // namespace features::waiter::detail
