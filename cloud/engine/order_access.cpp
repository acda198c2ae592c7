/*
 * Decides what floor staff may change in an order and what they see of orders and bills.
 * floorMayChangeOrder compares the order before and after a write: it first refuses a change to
 * the code fields, then applies the rider's rules or the waiter's. restaurantReadView gives a
 * function that withholds some orders and bills from riders and masks the codes in those that
 * floor staff may read. Both take the caller's role and staff id from the claims, and a text of
 * the wrong type reads as empty.
 */
#include "cloud/engine/order_access.h"

#include "cloud/engine/access_rules.h"
#include "cloud/value/value.h"

#include <QSet>
#include <QStringList>

namespace cloud::engine {

namespace {

const QString kDelivery = QStringLiteral("Delivery");
const QString kRiderRole = QStringLiteral("delivery");
const QString kStatus = QStringLiteral("status");
const QString kRiderId = QStringLiteral("assignedDeliveryBoyId");
const QString kDelivered = QStringLiteral("delivered");
const QString kOutForDelivery = QStringLiteral("outForDelivery");

QString text(const QVariantMap *data, const QString &key) {
    if (!data) return {};
    const QVariant v = data->value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QString claim(const Caller &caller, const char *name) {
    const QVariant v = caller.claims.value(QLatin1String(name));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Only a real boolean counts: the text true or the number 1 does not.
bool isTrue(const QVariantMap *data, const QString &key) {
    const QVariant v = data ? data->value(key) : QVariant();
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// A key that appears or goes away is a change even when its value is null.
bool changed(const QVariantMap *before, const QVariantMap *after, const QString &key) {
    const bool had = before && before->contains(key), has = after && after->contains(key);
    if (had != has) return true;
    return had && !valuesEqual(before->value(key), after->value(key));
}

// With no state before, as for a new order, each key of the new one counts as changed; the
// waiter's rules rely on that.
QSet<QString> changedKeys(const QVariantMap *before, const QVariantMap *after) {
    QSet<QString> keys;
    if (before) keys.unite(QSet<QString>(before->keyBegin(), before->keyEnd()));
    if (after) keys.unite(QSet<QString>(after->keyBegin(), after->keyEnd()));
    QSet<QString> out;
    for (const QString &key : keys)
        if (changed(before, after, key)) out.insert(key);
    return out;
}

// The lines without what the kitchen ticks off as it cooks and serves.
QVariant linesAsOrdered(const QVariant &items) {
    if (items.typeId() != QMetaType::QVariantList) return items;
    QVariantList out;
    // Two item lists that differ only in these marks come out equal: ticking isDone on a soup
    // passes, changing its quantity does not. A line that is not a map is kept as it is.
    for (const QVariant &line : items.toList()) {
        QVariantMap m = line.toMap();
        m.remove(QStringLiteral("isDone"));
        m.remove(QStringLiteral("isServed"));
        out.push_back(line.typeId() == QMetaType::QVariantMap ? QVariant(m) : line);
    }
    return out;
}

// What only the counter decides of a delivery: what it costs, how it is paid, who carries it.
const QSet<QString> &counterKeys() {
    static const QSet<QString> kKeys = {
        QStringLiteral("deliveryCharge"),   QStringLiteral("paymentMethod"),   QStringLiteral("collectedAmount"),
        QStringLiteral("splitCash"),        QStringLiteral("splitCard"),       kRiderId,
        QStringLiteral("assignedDeliveryBoyName"), QStringLiteral("orderType"), QStringLiteral("isPickup"),
        QStringLiteral("channel"),          QStringLiteral("selfHandled"),     QStringLiteral("collectionVerified"),
    };
    return kKeys;
}

// A rider's stages and what its delivered mark records.
const QSet<QString> &riderStageKeys() {
    static const QSet<QString> kKeys = {
        kStatus,
        QStringLiteral("pickedUpAt"),
        QStringLiteral("onTheWayAt"),
        QStringLiteral("deliveredAt"),
        QStringLiteral("updatedAt"),
        QStringLiteral("driverLat"),
        QStringLiteral("driverLng"),
        QStringLiteral("assignedDeliveryBoyName"),
        QStringLiteral("paymentMethod"),
        QStringLiteral("collectedAmount"),
        QStringLiteral("splitCash"),
        QStringLiteral("splitCard"),
    };
    return kKeys;
}

const QSet<QString> &paymentKeys() {
    static const QSet<QString> kKeys = {QStringLiteral("paymentMethod"), QStringLiteral("collectedAmount"),
                                        QStringLiteral("splitCash"), QStringLiteral("splitCard")};
    return kKeys;
}

// Each test can only refuse, and a write that passes them all is allowed. The order must be a
// delivery that carries this rider's staff id both before and after, so a rider can neither take
// one over nor hand it on here. The code test reads the old state, so a write cannot bring its own
// proof.
bool riderMayChange(const Caller &caller, const AccessRequest &r) {
    const QString me = claim(caller, "staffId");
    // A rider takes an order only through the server's PIN check, and never makes one.
    if (me.isEmpty() || r.access != Access::Update || !r.before || !r.after) return false;
    if (text(r.before, QStringLiteral("orderType")) != kDelivery) return false;
    if (text(r.before, kRiderId).trimmed() != me || text(r.after, kRiderId).trimmed() != me) return false;
    const QSet<QString> keys = changedKeys(r.before, r.after);
    // Given the check above, a changed rider id can differ only in the spaces around it, so that
    // key is let through.
    for (const QString &key : keys)
        if (key != kRiderId && !riderStageKeys().contains(key)) return false;
    const QString status = text(r.after, kStatus);
    // Only the step into delivered counts; a later write to a delivered order may not touch the
    // payment fields.
    const bool delivering = status == kDelivered && text(r.before, kStatus) != kDelivered;
    if (keys.contains(kStatus) && status != kOutForDelivery && status != kDelivered) return false;
    if (!delivering)
        for (const QString &key : paymentKeys())
            if (keys.contains(key)) return false;
    // At the door the customer's code decides, as the server checked it (or the rider's
    // override, which the server recorded).
    if (delivering && !text(r.before, kDeliveryOtp).trimmed().isEmpty() && !isTrue(r.before, kDeliveryCodeVerified) &&
        !isTrue(r.before, kDeliveryCodeSkipped))
        return false;
    return true;
}

// An order that is not a delivery before or after is open to the waiter. For the rest the order
// type is itself a counter key, so making a new delivery, or turning another order into one, is
// refused because orderType changes.
bool waiterMayChange(const AccessRequest &r) {
    const bool delivery = text(r.before, QStringLiteral("orderType")) == kDelivery ||
                          text(r.after, QStringLiteral("orderType")) == kDelivery;
    if (!delivery) return true;
    const QSet<QString> keys = changedKeys(r.before, r.after);
    for (const QString &key : keys)
        if (counterKeys().contains(key)) return false;
    if (keys.contains(QStringLiteral("items"))) {
        const QVariant before = r.before ? r.before->value(QStringLiteral("items")) : QVariant();
        const QVariant after = r.after ? r.after->value(QStringLiteral("items")) : QVariant();
        if (!r.before || !valuesEqual(linesAsOrdered(before), linesAsOrdered(after))) return false;
    }
    const QString status = text(r.after, kStatus);
    return !keys.contains(kStatus) || (status != kOutForDelivery && status != kDelivered);
}

bool hideCodes(QVariantMap &data) {
    bool hid = false;
    for (const QString &key : {kPickupPin, kDeliveryOtp}) {
        const QVariant v = data.value(key);
        if (v.typeId() != QMetaType::QString) {
            if (data.contains(key) && !v.isNull()) {
                data.remove(key);
                hid = true;
            }
            continue;
        }
        // An empty code stays empty, so a reader can still tell that none is set; one already
        // masked does not count as hidden again.
        if (v.toString().trimmed().isEmpty() || v.toString() == kHiddenCode) continue;
        data.insert(key, kHiddenCode);
        hid = true;
    }
    return hid;
}

}  // namespace

// Both forms end in collection and id: restaurants/r/bills/b or
// restaurants/r/businesses/x/bills/b. The four-part test also accepts restaurants/r/businesses/x,
// with businesses as the collection, so callers must check the collection.
std::optional<SalesPath> salesPathOf(const QString &path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() == 4 && parts[0] == QLatin1String("restaurants")) return SalesPath{parts[1], {}, parts[2], parts[3]};
    if (parts.size() == 6 && parts[0] == QLatin1String("restaurants") && parts[2] == QLatin1String("businesses"))
        return SalesPath{parts[1], parts[3], parts[4], parts[5]};
    return std::nullopt;
}

bool floorMayChangeOrder(const Caller &caller, const AccessRequest &request) {
    // The codes are the counter's to make: no floor write sets, changes or clears them, nor
    // what the server records of them.
    for (const QString &key : {kPickupPin, kDeliveryOtp, kDeliveryCodeVerified, kDeliveryCodeSkipped})
        if (changed(request.before, request.after, key)) return false;
    if (claim(caller, "role") == kRiderRole) return riderMayChange(caller, request);
    return waiterMayChange(request);
}

ReadView restaurantReadView(const Storage &storage) {
    // The function holds storage by reference, so storage must outlive it. It returns false to
    // withhold the document and may edit data in place.
    return [&storage](const Caller &caller, const QString &path, QVariantMap &data, QString &view) {
        const QString restaurant = claim(caller, "restaurantUid");
        // Callers without a restaurant claim, the restaurant's own account and managing roles pass
        // with the data untouched.
        if (restaurant.isEmpty() || restaurant == caller.uid || isManagingRole(claim(caller, "role"))) return true;
        const auto sales = salesPathOf(path);
        if (!sales || sales->restaurant != restaurant) return true;
        const bool order = sales->collection == QLatin1String("waiter_orders");
        if (!order && sales->collection != QLatin1String("bills")) return true;
        if (claim(caller, "role") == kRiderRole) {
            if (order && text(&data, QStringLiteral("orderType")) != kDelivery) return false;
            // A bill with a customer's phone and address is the rider's only for its own delivery.
            if (!order) {
                const QString kitchenOrder = text(&data, QStringLiteral("kitchenOrderId"));
                // A slash would add path segments and point the lookup below at another document.
                if (kitchenOrder.isEmpty() || kitchenOrder.contains(QLatin1Char('/'))) return false;
                // Dropping the last two segments keeps the business, if there is one:
                // restaurants/r/businesses/x/bills/b leads to
                // restaurants/r/businesses/x/waiter_orders/ and the order's id.
                const QString orderPath = path.section(QLatin1Char('/'), 0, -3) + QStringLiteral("/waiter_orders/") + kitchenOrder;
                // An empty staff id is refused, since it would equal the empty rider id of an
                // unassigned order.
                const auto delivery = storage.get(orderPath);
                if (!delivery || !delivery->exists ||
                    text(&delivery->data, kRiderId).trimmed() != claim(caller, "staffId") || claim(caller, "staffId").isEmpty())
                    return false;
            }
        }
        if (hideCodes(data)) view = QStringLiteral("codes-hidden");
        return true;
    };
}

}  // namespace cloud::engine
