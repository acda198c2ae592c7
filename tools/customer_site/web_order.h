#pragma once

// A stand-in for the restaurant's customer ordering site: it writes a delivery (or pickup) order
// as the site would, a "waiter_orders" document with the status "awaitingAcceptance" and the
// waiter "web_customer", for the counter to accept. The server's trigger gives it its number.

#include "cloud/client/firestore.h"
#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace customer_site {

struct WebOrderLine {
    QString name;
    double price = 0;
    int64_t quantity = 1;
    QString menuItemId;  // empty: made from the name
    std::optional<QString> variation;
};

struct WebOrder {
    QString customerName;
    QString customerPhone;
    QString address;
    std::vector<WebOrderLine> lines;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> deliveryOtp;
    std::optional<QString> pickupPin;
    std::optional<QString> paymentMethod;  // none: cash on delivery
    bool pickup = false;
    double deliveryCharge = 0;
    // Ordered at a table from its sticker: a dine-in order that goes to the kitchen as it is.
    int64_t tableNumber = 0;
    // The restaurant's zone by name ("Asia/Kolkata"); none: the zone of the restaurant's region.
    std::optional<QString> timeZone;
};

// Order times are the restaurant's wall-clock times, whatever zone this site runs in.
// The zone of the restaurant's region, from its root document's "country" (India when unset).
QTimeZone restaurantZone(const QVariantMap &restaurantRoot);
// The zone named, or the region's when the name is empty or unknown here.
QTimeZone zoneNamed(const QString &name, const QVariantMap &restaurantRoot);
// `instant` as the restaurant's clock shows it, in the orders' date-time text (no offset).
QString restaurantTimeText(const DateTime &instant, const QTimeZone &zone);

// Why the order cannot be placed, or none.
std::optional<QString> problemWith(const WebOrder &order);
// The order document as stored under the restaurant's root.
QVariantMap webOrderDocument(const WebOrder &order, const QString &restaurantUid, const QString &id,
                             const DateTime &now, const QTimeZone &zone);
// Writes the order with its times in the restaurant's zone; answers its id. Raises cloud::Error
// when the cloud refuses.
QCoro::Task<QString> placeWebOrder(cloud::Firestore db, QString restaurantUid, WebOrder order);
// The same under a business's root ("restaurants/<uid>/businesses/<id>"), whose settings give the zone.
QCoro::Task<QString> placeWebOrderAt(cloud::Firestore db, QString root, QString restaurantUid, WebOrder order);

// The customer calls the order off on the site: the fields it changes, as the till's own
// cancellation writes them (the reason, who, and when in the restaurant's date-time text).
QVariantMap cancellationFields(const QString &customerName, const QString &reason, const DateTime &now,
                               const QTimeZone &zone);
// Cancels the order under the root; not-found when there is no such order, std::invalid_argument
// for an id that names no document. Raises cloud::Error when the cloud refuses.
QCoro::Task<> cancelWebOrder(cloud::Firestore db, QString root, QString orderId, QString customerName, QString reason);

}  // namespace customer_site
