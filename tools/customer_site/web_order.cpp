/*
 * Checks a customer's order, turns it into a waiter order document and writes it under the
 * restaurant's root, or marks a stored order as cancelled. Both writes first read the root
 * document to settle the time zone, then take the current time and store it as the restaurant's
 * wall-clock text. The functions that build the documents touch no network; the coroutines at the
 * end join them to the cloud.
 */
#include "tools/customer_site/web_order.h"

#include "core/region/region_config.h"
#include "models/waiter_order.h"
#include "tools/customer_site/amount_checks.h"
#include "tools/customer_site/join_link.h"

#include <QDateTime>
#include <QUuid>

#include <stdexcept>

namespace customer_site {

// Answers the first problem found. The checks on lines and amounts come before the table shortcut,
// so they hold for dine-in orders too; phone, address and coordinates matter only after it.
std::optional<QString> problemWith(const WebOrder &order) {
    if (order.lines.empty()) return QStringLiteral("an order needs at least one item");
    for (const WebOrderLine &line : order.lines) {
        if (line.name.trimmed().isEmpty()) return QStringLiteral("every item needs a name");
        if (line.quantity < 1) return QStringLiteral("\"%1\": the quantity must be 1 or more").arg(line.name);
        if (line.price < 0) return QStringLiteral("\"%1\": the price cannot be negative").arg(line.name);
    }
    if (auto wrong = amountProblem(order)) return wrong;
    if (order.tableNumber < 0) return QStringLiteral("the table number cannot be negative");
    if (order.tableNumber > 0) return std::nullopt;  // at the table: no phone or address needed
    if (order.customerPhone.trimmed().isEmpty()) return QStringLiteral("the customer's phone is missing");
    // A pickup needs a phone but no address.
    if (!order.pickup && order.address.trimmed().isEmpty()) return QStringLiteral("a delivery needs an address");
    if (order.latitude.has_value() != order.longitude.has_value())
        return QStringLiteral("give both coordinates or neither");
    if (order.deliveryCharge < 0) return QStringLiteral("the delivery charge cannot be negative");
    return std::nullopt;
}

// When the system does not know the zone's name, a fixed offset is used: 4 * 3600 = 14400 seconds
// (UTC+4) for "AE", otherwise 5 * 3600 + 1800 = 19800 seconds (UTC+5:30).
QTimeZone restaurantZone(const QVariantMap &restaurantRoot) {
    const RegionConfig &region = RegionConfig::fromCountry(restaurantRoot.value(QStringLiteral("country")).toString());
    QTimeZone zone(region.timeZoneName.toLatin1());
    if (zone.isValid()) return zone;
    // Without the zone database the region's fixed offset still tells the wall clock (neither
    // region keeps summer time).
    return QTimeZone(region.country == QLatin1String("AE") ? 4 * 3600 : 5 * 3600 + 1800);
}

// A blank or unknown name is no error here: the region's zone takes its place. Callers that want
// to report a wrong name must check it beforehand.
QTimeZone zoneNamed(const QString &name, const QVariantMap &restaurantRoot) {
    const QTimeZone zone(name.trimmed().toLatin1());
    return !name.trimmed().isEmpty() && zone.isValid() ? zone : restaurantZone(restaurantRoot);
}

// The text carries no offset, so a reader must know the zone: 12:00 UTC in Asia/Kolkata becomes
// "17:30:00.000" after the date.
QString restaurantTimeText(const DateTime &instant, const QTimeZone &zone) {
    return QDateTime::fromMSecsSinceEpoch(instant.millisecondsSinceEpoch(), zone)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QVariantMap webOrderDocument(const WebOrder &order, const QString &restaurantUid, const QString &id,
                             const DateTime &now, const QTimeZone &zone) {
    WaiterOrder doc;
    doc.id = id;
    doc.restaurantId = restaurantUid;
    doc.waiterId = QStringLiteral("web_customer");
    doc.waiterName = QStringLiteral("Online order");
    // Delivery awaiting acceptance is the starting point, for pickups too, which differ by
    // isPickup; a table number replaces these values below.
    doc.orderType = QStringLiteral("Delivery");
    doc.status = OrderStatus::awaitingAcceptance;
    if (order.tableNumber > 0) {
        doc.orderType = QStringLiteral("Dining");
        doc.status = OrderStatus::placed;
        doc.tableNumber = order.tableNumber;
        doc.waiterName = QStringLiteral("Table QR");
    }
    doc.createdAt = now;
    doc.updatedAt = now;
    for (const WebOrderLine &line : order.lines) {
        WaiterOrderItem item;
        item.name = line.name.trimmed();
        // An id made from the name is lower case with underscores for spaces: "Masala Tea" becomes
        // "masala_tea".
        item.menuItemId = line.menuItemId.isEmpty() ? item.name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'))
                                                    : line.menuItemId;
        item.price = line.price;
        item.quantity = line.quantity;
        item.variationName = line.variation;
        doc.items.push_back(std::move(item));
    }
    doc.customerName = order.customerName.trimmed();
    doc.customerPhone = order.customerPhone.trimmed();
    // A blank address leaves the field unset instead of storing an empty text.
    if (!order.address.trimmed().isEmpty()) doc.deliveryAddress = order.address.trimmed();
    doc.deliveryLat = order.latitude;
    doc.deliveryLng = order.longitude;
    doc.deliveryOtp = order.deliveryOtp;
    doc.pickupPin = order.pickupPin;
    doc.paymentMethod = order.paymentMethod;
    doc.isPickup = order.pickup;
    doc.deliveryCharge = order.deliveryCharge;
    QVariantMap map = doc.toMap();
    // Replaces the two times that toMap wrote, so the stored text follows the restaurant's zone.
    // This has to come after toMap, or the map would keep its own form of them.
    const QString at = restaurantTimeText(now, zone);
    map.insert(QStringLiteral("createdAt"), at);
    map.insert(QStringLiteral("updatedAt"), at);
    return map;
}

namespace {

// The restaurant's zone as this order names it or its root document tells.
QCoro::Task<QTimeZone> zoneOf(cloud::Firestore db, QString root, std::optional<QString> named) {
    // The root document is read even when a zone is named, because its country is needed if that
    // name proves unknown.
    auto reading = db.doc(root).get();
    const cloud::DocumentSnapshot snapshot = co_await reading;
    co_return zoneNamed(named.value_or(QString()), snapshot.data());
}

}  // namespace

// Places the order under the owner's main root; a business below it goes through placeWebOrderAt
// with its own root.
QCoro::Task<QString> placeWebOrder(cloud::Firestore db, QString restaurantUid, WebOrder order) {
    auto placing = placeWebOrderAt(db, QStringLiteral("restaurants/") + restaurantUid, restaurantUid, std::move(order));
    co_return co_await placing;
}

QCoro::Task<QString> placeWebOrderAt(cloud::Firestore db, QString root, QString restaurantUid, WebOrder order) {
    // Thrown before anything is read or written. As this is a coroutine, the caller meets the
    // exception when it awaits the task.
    if (const auto problem = problemWith(order)) throw std::invalid_argument(problem->toStdString());
    // Id128 gives 32 hex digits without braces or dashes; the first 12 in upper case follow
    // "WEB-", making an id of 16 characters.
    const QString id = QStringLiteral("WEB-") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    const QString path = root + QStringLiteral("/waiter_orders/") + id;
    auto zoning = zoneOf(db, root, order.timeZone);
    const QTimeZone zone = co_await zoning;
    // The time is taken after the zone has arrived, so waiting for that read does not make the
    // order look older.
    auto writing = db.doc(path).set(webOrderDocument(order, restaurantUid, id, DateTime::now(), zone));
    co_await writing;
    co_return id;
}

// Holds just the fields a cancellation changes, so that an update leaves the rest of the order
// alone. Blank names and reasons get a default text, and both times share one value.
QVariantMap cancellationFields(const QString &customerName, const QString &reason, const DateTime &now,
                               const QTimeZone &zone) {
    const QString at = restaurantTimeText(now, zone);
    const QString who = customerName.trimmed();
    const QString why = reason.trimmed();
    return {{QStringLiteral("status"), OrderStatusExt::name(OrderStatus::cancelled)},
            {QStringLiteral("cancelReason"), why.isEmpty() ? QStringLiteral("Cancelled by the customer") : why},
            {QStringLiteral("cancelledBy"), who.isEmpty() ? QStringLiteral("Customer") : who},
            {QStringLiteral("cancelledAt"), at},
            {QStringLiteral("updatedAt"), at}};
}

QCoro::Task<> cancelWebOrder(cloud::Firestore db, QString root, QString orderId, QString customerName, QString reason) {
    // The id becomes part of a path, where a slash would lead to a different document.
    if (!isDocumentId(orderId)) throw std::invalid_argument("the order id cannot name a document");
    // No zone is named here, so the times follow the region given by the root document's country.
    auto zoning = zoneOf(db, root, std::nullopt);
    const QTimeZone zone = co_await zoning;
    // An update, never a set: an order id that is not there stays not there.
    auto writing = db.doc(root + QStringLiteral("/waiter_orders/") + orderId)
                       .update(cancellationFields(customerName, reason, DateTime::now(), zone));
    co_await writing;
}

}  // namespace customer_site
