/*
 * Closes a restaurant's waiter orders left untouched since a cutoff, or only counts them when
 * "apply" is not set. clear() settles whose orders they are and the cutoff, then goes over the
 * orders twice: the first pass sorts out the old ones and notes the seats still in use, the second
 * closes or counts what remains. The second pass needs the full set of busy seats, so the two
 * cannot be merged. Closing marks an order completed and cleared as stale; no document is removed.
 */
#include "cloud/functions/stale_kitchen_orders.h"

#include "cloud/auth/server_docs.h"
#include "cloud/functions/caller_scope.h"
#include "cloud/value/path.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "models/waiter_order.h"

#include <map>
#include <set>

namespace cloud::functions {

namespace {

// The restaurant root the caller may clear: the owner's own, or the one an admin or a
// manager works for; the business comes from the request.
QString rootOf(const Caller &caller, const QVariantMap &request) {
    requireSignedIn(caller);
    const QString role = textClaim(caller, QStringLiteral("role"));
    // Either staff claim, or a role, rules out the owner's branch, so a waiter's account is never
    // taken for the owner of a restaurant under its own uid.
    const bool staff = !textClaim(caller, QStringLiteral("staffId")).isEmpty() ||
                       !textClaim(caller, QStringLiteral("restaurantUid")).isEmpty();
    QString restaurant;
    if (!staff && role.isEmpty()) {
        requireOwner(caller);
        restaurant = caller.uid;
    } else {
        if (role != QLatin1String("admin") && role != QLatin1String("manager"))
            throw Error(ErrorCode::PermissionDenied,
                        QStringLiteral("only the owner or a manager may clear old orders"));
        // Taken from the caller alone: the request can choose a business but never another
        // restaurant.
        restaurant = scopeOf(caller).restaurantUid;
    }
    const QVariant business = request.value(QStringLiteral("businessId"));
    const QString businessId = business.isNull() ? QString() : business.toString().trimmed();
    // The id becomes part of a document path, so it is checked first. An empty one means the
    // restaurant's own root.
    if (!businessId.isEmpty() && !isPlainId(businessId))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("bad business id"));
    return CallerScope{restaurant, businessId}.rootPath();
}

QString cutoffOf(const QVariantMap &request) {
    const QVariant cutoff = request.value(QStringLiteral("cutoff"));
    if (cutoff.typeId() != QMetaType::QString || !DateTime::tryParse(cutoff.toString()))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("cutoff must be an ISO date-time text"));
    // The text is returned, not the parsed time, because clear() compares it as text with the
    // stored times. That follows the order of time as long as both are written in the same ISO
    // form.
    return cutoff.toString();
}

QString text(const QVariantMap &data, const char *key) {
    const QVariant v = data.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The order's last activity as stored: the later of its two time texts.
QString lastTouched(const QVariantMap &data) {
    // A missing or non-text time reads as empty and sorts before any other text, so the one that
    // is present wins. An order with neither counts as old.
    return std::max(text(data, "createdAt"), text(data, "updatedAt"));
}

bool isFinished(OrderStatus s) {
    return s == OrderStatus::billed || s == OrderStatus::completed || s == OrderStatus::cancelled ||
           s == OrderStatus::delivered;
}

using Seat = std::pair<int64_t, int64_t>;

struct Candidate {
    RemoteDocument doc;
    WaiterOrder order;
};

}  // namespace

QVariant StaleKitchenOrders::clear(const Caller &caller, const QVariant &data) {
    const QVariantMap request = data.toMap();
    const QString root = rootOf(caller, request);
    const QString cutoff = cutoffOf(request);
    const QVariant applyValue = request.value(QStringLiteral("apply"));
    // Only a boolean true writes anything; the text "true" or the number 1 still gives a mere
    // count.
    const bool apply = applyValue.typeId() == QMetaType::Bool && applyValue.toBool();

    // In a run that only counts, the five skip counts and the total add up to `scanned`.
    int scanned = 0, alreadyClosed = 0, held = 0, delivery = 0, awaitingBill = 0, freshSibling = 0;
    std::set<Seat> busySeats;  // tables and seats with an open order newer than the cutoff
    std::vector<Candidate> old;
    for (auto &doc : server_docs::query(
             context_.engine, server_docs::collectionQuery(paths::join(root, QStringLiteral("waiter_orders"))))) {
        WaiterOrder order;
        try {
            order = WaiterOrder::fromMap(doc.data);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[Functions] clearStaleKitchenOrders skipped %1: %2")
                        .arg(doc.path, QString::fromUtf8(e.what())));
            // One unreadable order does not stop the run; it appears in none of the counts.
            continue;
        }
        // An order touched exactly at the cutoff is still fresh. If it is also open, it keeps
        // older orders of its seat from being closed; table 0 or below marks no seat.
        if (lastTouched(doc.data) >= cutoff) {
            if (!isFinished(order.status) && order.tableNumber > 0)
                busySeats.insert({order.tableNumber, order.seatNumber});
            continue;
        }
        ++scanned;
        // The first match decides, so each old order is counted once: a delivery awaiting payment
        // counts as held, not as delivery.
        if (isFinished(order.status)) {
            ++alreadyClosed;
        } else if (order.status == OrderStatus::awaitingPayment) {
            ++held;
        } else if (order.orderType == QLatin1String("Delivery")) {
            ++delivery;
        } else if (order.status == OrderStatus::served && !order.billNumber) {
            // Served but without a bill number, the order still has to be billed and stays open. A
            // served order that has its number goes on to be closed.
            ++awaitingBill;
        } else {
            old.push_back({std::move(doc), std::move(order)});
        }
    }

    int total = 0, paid = 0, unbilled = 0;
    double unbilledValue = 0;
    const QString now = DateTime::now().toIso8601String();
    for (const Candidate &c : old) {
        // With an old and a fresh open order both at table 4, seat 1, the old one is left alone.
        // The fresh one may come later in the query, which is why this waits for the second pass.
        if (busySeats.count({c.order.tableNumber, c.order.seatNumber}) && c.order.tableNumber > 0) {
            ++freshSibling;
            continue;
        }
        // The limit holds only for real closes, so a count shows the whole backlog. Going on
        // instead of stopping keeps counting the fresh siblings among the remaining orders.
        if (apply && total >= kCloseLimit) continue;
        if (apply) {
            try {
                // Only the order as read: one changed meanwhile is left for the next run.
                server_docs::commit(context_.engine,
                                    {server_docs::updateWrite(c.doc.path,
                                                              {{QStringLiteral("status"), QStringLiteral("completed")},
                                                               {QStringLiteral("clearedAsStale"), true},
                                                               {QStringLiteral("updatedAt"), now}},
                                                              Precondition::atVersion(c.doc.version))});
            } catch (const Error &e) {
                // A refused write is not added to the total, so it uses up none of the limit
                // either.
                logLine(QStringLiteral("[Functions] clearStaleKitchenOrders left %1: %2").arg(c.doc.path, e.message()));
                continue;
            }
        }
        ++total;
        // "Paid" here means that the order has a bill number; only orders without one add to the
        // unbilled value.
        if (c.order.billNumber) {
            ++paid;
        } else {
            ++unbilled;
            unbilledValue += c.order.subtotal();
        }
    }
    if (apply)
        logLine(QStringLiteral("[Functions] clearStaleKitchenOrders closed %1 orders under %2").arg(total).arg(root));
    // The sum is rounded once, here, so no rounding error builds up from order to order.
    return QVariantMap{{QStringLiteral("total"), total},
                       {QStringLiteral("paid"), paid},
                       {QStringLiteral("unbilled"), unbilled},
                       {QStringLiteral("unbilledValue"), money::roundToHundredths(unbilledValue)},
                       {QStringLiteral("scanned"), scanned},
                       {QStringLiteral("skippedAlreadyClosed"), alreadyClosed},
                       {QStringLiteral("skippedHeld"), held},
                       {QStringLiteral("skippedDelivery"), delivery},
                       {QStringLiteral("skippedAwaitingBill"), awaitingBill},
                       {QStringLiteral("skippedFreshSibling"), freshSibling}};
}

}  // namespace cloud::functions
