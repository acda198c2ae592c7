/*
 * Carries the writes of a delivery order's life: accepting or rejecting it, giving it to a rider
 * or keeping it in house, the rider's stages and the handover. The methods share the document
 * handle docs_ and differ in how strictly they write. Acceptance is decided in a transaction,
 * assignment and self-handling read the order and write on condition that it is unchanged, and the
 * stages write directly. Claims and delivery codes are passed to the judge functions held by that
 * handle. Results are either a Result with a cause or a short word such as "gone".
 */
#include "features/waiter/order/order_documents.h"
#include "features/waiter/order/waiter_order_service.h"

#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/optional_text.h"
#include "core/utils/result.h"

#include <memory>

namespace features::waiter {

using namespace detail;
using namespace order_bounds;
using utils::trimmed;

namespace {

// The rider's id and name are written from several methods here, so the keys are kept in one
// place.
const QString kRiderId = QStringLiteral("assignedDeliveryBoyId");
const QString kRiderName = QStringLiteral("assignedDeliveryBoyName");
const QString kDelivery = QStringLiteral("Delivery");
// Compared with the raw stored text, before any conversion to OrderStatus.
const QString kAwaitingAcceptance = QStringLiteral("awaitingAcceptance");
// Conflicting writes of another device met before the judgement is given up.
constexpr int kJudgements = 3;

// Writes the fields `fields` gives while the order still awaits acceptance, decided in one
// transaction; `write` names the step in the log.
QCoro::Task<utils::Result<>> updateWhileAwaitingAcceptance(Docs docs, QString orderId, QString write,
                                                           std::function<QVariantMap()> fields) {
    // If another device has accepted or rejected the order first, the stored status differs and
    // the callback gives no fields, so nothing is written. The last argument is the reason for
    // that case.
    return updateAsStored(
        std::move(docs), orderId, write,
        [fields](const cloud::DocumentSnapshot &snap) -> std::optional<QVariantMap> {
            if (!snap.exists() || snap.data().value(kStatus).toString() != kAwaitingAcceptance) return std::nullopt;
            // Called when the order has been judged, so acceptDeliveryOrder() takes its time at
            // this point and not when it was called.
            return fields();
        },
        QStringLiteral("no longer awaiting acceptance"));
}

// Orders in these states keep the customer details they ended with; see updateDeliveryCustomer().
bool finished(OrderStatus status) {
    return status == OrderStatus::cancelled || status == OrderStatus::delivered;
}

// None becomes an explicit null, which overwrites the stored value where leaving the key out would
// keep it.
QVariant textOrNull(const std::optional<QString> &text) {
    return text ? QVariant(*text) : null();
}

// Returns the text shown to the user, or an empty string when the change is allowed. The tests go
// from the kind of order to its state, so a pickup order is told that it is one and not that its
// status is wrong. Everything but the last test also applies when self-handling is switched off.
QString takeOverRefusal(const WaiterOrder &order, bool selfHandled) {
    if (order.orderType != kDelivery) return QStringLiteral("Only a delivery order can be taken over.");
    if (order.isPickup) return QStringLiteral("This is a pickup order — the customer collects it.");
    // A channel that is missing or empty means that no partner brings the order.
    if (order.channel && !order.channel->isEmpty())
        return QStringLiteral("%1 sends its own rider for this order.").arg(*order.channel);
    switch (order.status) {
        case OrderStatus::placed:
        case OrderStatus::preparing:
        case OrderStatus::ready:
        case OrderStatus::served:
        case OrderStatus::outForDelivery:
            break;
        // Catches, among others, delivered and cancelled orders, where there is nothing left to
        // take over.
        default:
            return QStringLiteral("This order is \"%1\" — it can only be taken over while it is still being cooked or "
                                  "delivered.")
                .arg(OrderStatusExt::name(order.status));
    }
    const QString rider = trimmed(order.assignedDeliveryBoyId);
    // A rider blocks the takeover after leaving with the order. One who is assigned to an order
    // still in the kitchen does not, and setSelfHandled() then clears the assignment.
    if (selfHandled && order.status == OrderStatus::outForDelivery && !rider.isEmpty()) {
        const QString name = trimmed(order.assignedDeliveryBoyName);
        return QStringLiteral("%1 has already left with this order. Unassign them first if they are not delivering it.")
            .arg(name.isEmpty() ? QStringLiteral("A rider") : name);
    }
    return QString();
}

}  // namespace

// Moves the order to placed together with its promised time, as long as it still awaits
// acceptance. The failure case is the same as for a rejection, so of two devices answering at once
// one gets through.
QCoro::Task<utils::Result<>> WaiterOrderService::acceptDeliveryOrder(QString orderId, int64_t etaMinutes) const {
    auto writing = updateWhileAwaitingAcceptance(docs_, orderId, QStringLiteral("acceptDeliveryOrder"), [etaMinutes] {
        // One reading of the clock, so acceptedAt and updatedAt agree exactly.
        const QString now = localNow();
        return QVariantMap{{kStatus, OrderStatusExt::name(OrderStatus::placed)},
                           {QStringLiteral("deliveryEtaMinutes"), qlonglong(etaMinutes)},
                           {QStringLiteral("acceptedAt"), now},
                           {kUpdatedAt, now}};
    });
    co_return co_await writing;
}

QCoro::Task<utils::Result<>> WaiterOrderService::rejectDeliveryOrder(QString orderId, QString rejectedBy,
                                                                     QString reason) const {
    QString why = reason.trimmed();
    // Both reason fields below are thus filled even when staff typed nothing or just blanks.
    if (why.isEmpty()) why = QStringLiteral("The restaurant could not take this order.");
    const QString now = utcNow();
    auto writing =
        updateWhileAwaitingAcceptance(docs_, orderId, QStringLiteral("rejectDeliveryOrder"), [why, rejectedBy, now] {
            // A reason "Kitchen closed" is stored as it is in rejectReason and as "Delivery
            // rejected: Kitchen closed" in cancelReason.
            return QVariantMap{{kStatus, OrderStatusExt::name(OrderStatus::cancelled)},
                               {QStringLiteral("cancelReason"), QStringLiteral("Delivery rejected: ") + why},
                               {QStringLiteral("rejectReason"), why},
                               {QStringLiteral("cancelledBy"), rejectedBy},
                               {QStringLiteral("cancelledAt"), now},
                               {kUpdatedAt, now}};
        });
    co_return co_await writing;
}

// Answers with the judge's word. Two cases are settled here without asking it: no order reference
// or no claim function gives "gone", and a PIN that was given but is blank gives "wrong_pin".
QCoro::Task<QString> WaiterOrderService::claimDelivery(QString orderId, QString riderId, QString riderName,
                                                       std::optional<QString> pin) const {
    // The rider is the signed-in staff member: the server takes it from the token, not from here.
    (void)riderId;
    const Docs docs = docs_;  // holds the judge while it answers
    if (!docs->orderRef(orderId) || !docs->judge.claim) co_return QStringLiteral("gone");
    // No PIN at all is a different case from a blank one: it is passed on for the judge to decide.
    if (pin) {
        pin = pin->trimmed();
        if (pin->isEmpty()) co_return QStringLiteral("wrong_pin");
    }
    auto claiming = docs->judge.claim(orderId, riderName, pin);
    co_return co_await claiming;
}

// Without a judge the answer is "unreachable" and not "gone", so the caller can tell a check that
// could not be made from an order that is not there.
QCoro::Task<QString> WaiterOrderService::checkDeliveryCode(QString orderId, std::optional<QString> code) const {
    const Docs docs = docs_;
    if (!docs->orderRef(orderId)) co_return QStringLiteral("gone");
    if (!docs->judge.checkCode) co_return QStringLiteral("unreachable");
    auto checking = docs->judge.checkCode(orderId, code);
    co_return co_await checking;
}

// Sets the rider, or clears both fields when `riderId` is none. Setting reads the order first and
// is refused unless it goes out with a rider of the house. Clearing needs no such judgement and is
// written at once.
QCoro::Task<utils::Result<>> WaiterOrderService::assignDeliveryBoy(QString orderId, std::optional<QString> riderId,
                                                                   std::optional<QString> riderName) const {
    const auto ref = docs_->orderRef(orderId);
    if (!ref) co_return notConnected();
    try {
        // Each pass judges a fresh copy. A conflict means that the order changed after it was
        // read, so the earlier judgement no longer counts.
        for (int judgement = 0; judgement < kJudgements; ++judgement) {
            // Stays at its default when the rider is being cleared, since there is no snapshot to
            // compare with.
            cloud::Precondition unchanged;
            if (riderId) {
                auto read = ref->get();
                const cloud::DocumentSnapshot snap = co_await read;
                if (!snap.exists()) co_return notApplicable(QStringLiteral("assignDeliveryBoy: order gone"));
                const WaiterOrder order = WaiterOrder::fromMap(snap.data());
                if (!order.isRiderDelivery()) {
                    // Serves the log line alone: the word pickup, or the name of the partner.
                    const QString kind = order.isPickup ? QStringLiteral("pickup") : order.channel.value_or(QString());
                    logLine(QStringLiteral("[assignDeliveryBoy] refused %1 — %2 order is not ours to deliver")
                                .arg(orderId, kind));
                    co_return notApplicable(QStringLiteral("assignDeliveryBoy: not a rider delivery"));
                }
                // Ties the write to the version just judged; without it a rider could be put on an
                // order that became a pickup in between.
                unchanged = cloud::unchangedSince(snap);
            }
            try {
                auto write = ref->update(
                    {{kRiderId, textOrNull(riderId)}, {kRiderName, textOrNull(riderName)}, {kUpdatedAt, localNow()}},
                    unchanged);
                co_await write;
                co_return utils::Result<>();
            } catch (const std::exception &e) {
                // A conflict while setting a rider goes round the loop again. Anything else leaves
                // through the outer handler, which logs it and returns the failure.
                if (!riderId || !isConflict(e)) throw;
            }
        }
    } catch (...) {
        auto failure = caughtWrite();
        logLine(QStringLiteral("assignDeliveryBoy failed for %1: %2").arg(orderId, failure.cause));
        co_return failure;
    }
    // Reached after kJudgements conflicts in a row.
    co_return notApplicable(QStringLiteral("assignDeliveryBoy: the order kept changing"));
}

// Switches between delivery by the house itself and delivery by a rider. It follows the read,
// judge and conditional write of assignDeliveryBoy(), but its failures carry sentences meant for
// the user, and the write is bounded in time.
QCoro::Task<utils::Result<>> WaiterOrderService::setSelfHandled(QString orderId, bool selfHandled) const {
    const auto ref = docs_->orderRef(orderId);
    if (!ref)
        co_return utils::Failure{QStringLiteral("The till is not connected to a restaurant."),
                                 QStringLiteral("no restaurant")};
    try {
        for (int judgement = 0; judgement < kJudgements; ++judgement) {
            auto read = ref->get();
            const cloud::DocumentSnapshot snap = co_await read;
            if (!snap.exists())
                co_return utils::Failure{QStringLiteral("That order no longer exists."),
                                         QStringLiteral("no order ") + orderId};
            // Judged again in each pass, because a conflict may come from a rider who has just
            // left with the order.
            const QString refusal = takeOverRefusal(WaiterOrder::fromMap(snap.data()), selfHandled);
            if (!refusal.isEmpty()) co_return utils::Failure{refusal, QStringLiteral("refused")};
            QVariantMap fields{{QStringLiteral("selfHandled"), selfHandled}, {kUpdatedAt, localNow()}};
            // Taking over removes the rider in the same write, so the order is not shown as
            // belonging to both. Switching it off leaves the rider fields as they are.
            if (selfHandled) {
                fields.insert(kRiderId, null());
                fields.insert(kRiderName, null());
            }
            try {
                auto bounded = async::withTimeout(ref->update(fields, cloud::unchangedSince(snap)), kSelfHandledMs);
                co_await bounded;  // written, or queued when the bound expired
                co_return utils::Result<>();
            } catch (const std::exception &e) {
                // After a conflict the loop reads again; other errors go to the outer handler.
                if (!isConflict(e)) throw;
            }
        }
        // Thrown so that giving up shares the log line and the user's message of the handler
        // below.
        throw cloud::Error(cloud::ErrorCode::Aborted, QStringLiteral("the order kept changing"));
    } catch (...) {
        auto failure = utils::failureOf(QStringLiteral("Could not save — check the connection."));
        logLine(QStringLiteral("setSelfHandled failed for %1: %2").arg(orderId, failure.cause));
        co_return failure;
    }
}

// Answers "ok", "not_delivery", "finished" or "gone". The last also covers a missing reference and
// a read or write that failed, the failure being logged.
QCoro::Task<QString> WaiterOrderService::updateDeliveryCustomer(QString orderId, QString address, QString customerName,
                                                                QString customerPhone) const {
    const QString gone = QStringLiteral("gone");
    const auto ref = docs_->orderRef(orderId);
    if (!ref) co_return gone;
    try {
        auto read = ref->get();
        const cloud::DocumentSnapshot snap = co_await read;
        if (!snap.exists()) co_return gone;
        const WaiterOrder order = WaiterOrder::fromMap(snap.data());
        if (order.orderType != kDelivery) co_return QStringLiteral("not_delivery");
        // A delivered or cancelled order is a record, so its address and customer stay unchanged.
        if (finished(order.status)) co_return QStringLiteral("finished");
        const QString newAddress = address.trimmed();
        QVariantMap fields{{QStringLiteral("customerName"), customerName.trimmed()},
                           {QStringLiteral("customerPhone"), customerPhone.trimmed()},
                           {QStringLiteral("deliveryAddress"), newAddress},
                           {kUpdatedAt, localNow()}};
        // The stored coordinates belong to the old address and would send the rider there. Both
        // sides are trimmed, so "Block 4 " against "Block 4" counts as no change and keeps them.
        if (newAddress != trimmed(order.deliveryAddress)) {
            fields.insert(QStringLiteral("deliveryLat"), null());
            fields.insert(QStringLiteral("deliveryLng"), null());
        }
        auto write = ref->update(fields);
        co_await write;
        co_return QStringLiteral("ok");
    } catch (const std::exception &e) {
        logLine(QStringLiteral("updateDeliveryCustomer failed for %1: %2").arg(orderId, utils::errorText(std::current_exception())));
    }
    // Reached after an exception.
    co_return gone;
}

namespace {

// A rider stage: done only when written within the bound.
QCoro::Task<utils::Result<>> markStage(Docs docs, QString orderId, QString stageKey) {
    // `stageKey` is both the field that takes the time and the name used in the log. The status is
    // written along with it, so either stage puts the order out for delivery even if the other was
    // skipped.
    const auto ref = docs->orderRef(orderId);
    if (!ref) co_return notConnected();
    const QString now = localNow();
    try {
        auto bounded = async::withTimeout(
            ref->update(
                {{kStatus, OrderStatusExt::name(OrderStatus::outForDelivery)}, {stageKey, now}, {kUpdatedAt, now}}),
            kRiderStageMs);
        // An expired bound gives no value and falls through to the failure at the end, so the
        // rider is not told that an unconfirmed stage is done.
        if (co_await bounded) co_return utils::Result<>();
    } catch (...) {
        auto failure = caughtWrite();
        logLine(QStringLiteral("%1 failed for %2: %3").arg(stageKey, orderId, failure.cause));
        co_return failure;
    }
    co_return notWritten(stageKey + QStringLiteral(" not confirmed in time"));
}

}  // namespace

QCoro::Task<utils::Result<>> WaiterOrderService::markPickedUp(QString orderId) const {
    auto stage = markStage(docs_, orderId, QStringLiteral("pickedUpAt"));
    co_return co_await stage;
}

QCoro::Task<utils::Result<>> WaiterOrderService::markOnTheWay(QString orderId) const {
    auto stage = markStage(docs_, orderId, QStringLiteral("onTheWayAt"));
    co_return co_await stage;
}

// Closes the order with its payment. `boyId` is optional, and without it the order is written
// without being read first. An expired bound counts as success here, unlike in markStage().
QCoro::Task<utils::Result<>> WaiterOrderService::markDelivered(QString orderId, QString paymentMethod,
                                                               double collectedAmount, double cardPart, double cashPart,
                                                               std::optional<QString> boyId,
                                                               std::optional<QString> boyName) const {
    const auto ref = docs_->orderRef(orderId);
    if (!ref) co_return notConnected();
    const QString now = localNow();
    try {
        bool recordRider = boyId.has_value();
        if (recordRider) {
            auto read = ref->get();
            const cloud::DocumentSnapshot snap = co_await read;
            // A pickup or partner order has no rider of the house, so whoever closes it is not
            // entered as one.
            if (snap.exists()) recordRider = WaiterOrder::fromMap(snap.data()).isRiderDelivery();
        }
        QVariantMap fields{{kStatus, OrderStatusExt::name(OrderStatus::delivered)},
                           {QStringLiteral("paymentMethod"), paymentMethod},
                           {QStringLiteral("collectedAmount"), collectedAmount},
                           {QStringLiteral("deliveredAt"), now},
                           {kUpdatedAt, now}};
        // The two parts count for split payments alone: 200 by card and 300 in cash are stored as
        // splitCard 200 and splitCash 300. They are not compared with collectedAmount. Note that
        // the card part comes before the cash part in the parameters.
        if (paymentMethod == QLatin1String("Split")) {
            fields.insert(QStringLiteral("splitCash"), cashPart);
            fields.insert(QStringLiteral("splitCard"), cardPart);
        }
        if (recordRider) {
            fields.insert(kRiderId, *boyId);
            // Without a name the stored one is left as it is, and not set to null.
            if (boyName) fields.insert(kRiderName, *boyName);
        }
        auto bounded = async::withTimeout(ref->update(fields), kRiderStageMs);
        co_await bounded;  // an expired bound: queued, lands on reconnect
        co_return utils::Result<>();
    } catch (...) {
        auto failure = caughtWrite();
        logLine(QStringLiteral("markDelivered failed for %1: %2").arg(orderId, failure.cause));
        co_return failure;
    }
}

// Writes the flag either way, so false takes back an earlier confirmation.
QCoro::Task<utils::Result<>> WaiterOrderService::setCollectionVerified(QString orderId, bool verified) const {
    auto write = updateOrder(docs_, orderId, {{QStringLiteral("collectionVerified"), verified}},
                             QStringLiteral("setCollectionVerified"), false);
    co_return co_await write;
}

// Returns nothing, so the caller does not learn whether a position was stored.
QCoro::Task<> WaiterOrderService::updateDriverLocation(QString orderId, double latitude, double longitude) const {
    auto write =
        updateOrder(docs_, orderId, {{QStringLiteral("driverLat"), latitude}, {QStringLiteral("driverLng"), longitude}},
                    QStringLiteral("updateDriverLocation"), false);
    // The next position follows within seconds; a lost one is not worth a log line.
    const utils::Result<> sent = co_await write;
    (void)sent;
}

}  // namespace features::waiter
