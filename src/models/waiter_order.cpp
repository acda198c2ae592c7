/*
 * Reads and writes kitchen orders and their lines as QVariantMap documents, and works out the
 * totals, labels and map link derived from them. Each record has one field list that both toMap
 * and fromMap walk, so a key, its member and its default are stated once for both directions.
 * Small Form types step in where the stored value does not map straight onto the member: times,
 * the status and the order number. The remaining methods are const and compute from the members on
 * each call, and copyWith changes a copy, so an order in use elsewhere keeps its values.
 */
#include "models/waiter_order.h"

#include "cloud/value/timestamp.h"
#include "core/utils/optional_text.h"
#include "models/line_values.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace {

using namespace record_fields;

// The map search page that delivery points open in.
const QString kMapsSearchBase = QStringLiteral("https://maps.google.com/");

// The spaces are part of the constant, so labels are joined without adding their own.
const QString kMiddleDot = QStringLiteral(" \u00B7 ");

// A date-time value, ISO text or cloud timestamp, as local time; none for anything unreadable.
std::optional<DateTime> orderDate(const MapReader &r, const QString &key) {
    const QVariant *v = r.find(key);
    if (!v) return std::nullopt;
    if (v->metaType() == QMetaType::fromType<DateTime>()) return v->value<DateTime>().toLocal();
    if (v->typeId() == QMetaType::QString) {
        // Bad text comes back as an empty optional, so an unreadable date counts as absent and the
        // rest of the order can still be read.
        auto parsed = DateTime::tryParse(v->toString());
        if (!parsed) return std::nullopt;
        return parsed->toLocal();
    }
    if (v->metaType() == QMetaType::fromType<cloud::Timestamp>()) return v->value<cloud::Timestamp>().toDateTime();
    return std::nullopt;
}

// The cloud numbers first-round orders; the number may come back as a number or as text.
std::optional<QString> orderNumberOf(const MapReader &r) {
    const QVariant *v = r.find(QStringLiteral("orderNumber"));
    if (!v) return std::nullopt;
    // Text is kept exactly as stored, without padding: "7" stays "7", while the number 7 becomes
    // "0007" below.
    if (v->typeId() == QMetaType::QString) return v->toString();
    if (!isNumber(*v)) return std::nullopt;
    const double d = std::trunc(v->toDouble());
    // Casting NaN, infinity or a double outside the int64_t range is undefined, and the limit lies
    // just under 2^63 (about 9.22e18), so such values give no number at all.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    // Whole numbers skip the detour through double, which is exact only up to 2^53; a fraction
    // such as 12.9 becomes 12.
    const int64_t n = isWholeNumber(*v) ? v->toLongLong() : static_cast<int64_t>(d);
    // Four is a minimum width, not a limit: 42 gives "0042" and 12345 stays "12345".
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

// Order times: a document without a readable one takes the time of reading.
struct OrderTimeForm : Form {
    // Because now() fills the gap, reading the same document twice can give two orders that differ
    // in this field and so compare unequal.
    static DateTime fromMap(const MapReader &r, const char *key) { return orderDate(r, key).value_or(DateTime::now()); }
};

// For times that may not have happened yet: absent or unreadable stays unset, so an open order
// never looks delivered or cancelled at the moment of reading.
struct OrderDateForm : Form {
    static std::optional<DateTime> fromMap(const MapReader &r, const char *key) { return orderDate(r, key); }
};

// The key argument is ignored because orderNumberOf looks up "orderNumber" itself; put on another
// field, this form would still read that key.
struct OrderNumberForm : Form {
    static std::optional<QString> fromMap(const MapReader &r, const char *) { return orderNumberOf(r); }
};

// The status is stored by name rather than by enum value, so reordering the enum does not change
// what stored documents mean.
struct StatusForm : Form {
    static QVariant toMap(OrderStatus s) { return OrderStatusExt::name(s); }
    static OrderStatus fromMap(const MapReader &r, const char *key) {
        // Pending is only the answer for an absent key; a status that is present is left to
        // fromName.
        return r.has(key) ? OrderStatusExt::fromName(r.text(key)) : OrderStatus::pending;
    }
};

// The line's document keys; the later ones are written only when set.
constexpr auto orderLineFields = [](auto &i, auto &&field) {
    // The record parameter is auto &, so one list serves a const line when writing and a mutable
    // one when reading.
    field({"menuItemId"}, i.menuItemId);
    field({"name"}, i.name, "Item");
    field({"price"}, i.price);
    field({"quantity", cutToWhole}, i.quantity, 1);
    field({"isVeg"}, i.isVeg, true);
    field({"variationName"}, i.variationName);
    field({"note"}, i.note);
    field({"addOns", omitUnset}, i.addOns, nested<AddOnAdapter>);
    field({"comboComponents", omitUnset}, i.comboComponents);
    field({"nameAr", omitUnset | omitEmpty}, i.nameAr);
    field({"station", omitUnset | omitEmpty}, i.station);
    field({"isDone", omitUnset}, i.isDone);
    field({"isServed", omitUnset}, i.isServed);
};

// The order's document keys; from "customerName" on they are written only when set.
constexpr auto orderFields = [](auto &o, auto &&field) {
    // A key changed here changes for reading and writing at once, so documents stored under the
    // old key would no longer fill the member.
    field({"id"}, o.id);
    field({"restaurantId"}, o.restaurantId);
    field({"tableNumber", cutToWhole}, o.tableNumber);
    field({"seatNumber", cutToWhole}, o.seatNumber);
    field({"waiterName"}, o.waiterName, "Waiter");
    field({"waiterId"}, o.waiterId);
    field({"items"}, o.items, nested<void>);
    field({"status"}, o.status, StatusForm{});
    field({"createdAt"}, o.createdAt, OrderTimeForm{});
    field({"updatedAt"}, o.updatedAt, OrderTimeForm{});
    field({"note"}, o.note);
    field({"orderType"}, o.orderType, "Dining");
    field({"customerName", omitUnset}, o.customerName);
    field({"customerPhone", omitUnset}, o.customerPhone);
    field({"deliveryAddress", omitUnset}, o.deliveryAddress);
    field({"deliveryLat", omitUnset}, o.deliveryLat);
    field({"deliveryLng", omitUnset}, o.deliveryLng);
    field({"assignedDeliveryBoyId", omitUnset}, o.assignedDeliveryBoyId);
    field({"assignedDeliveryBoyName", omitUnset}, o.assignedDeliveryBoyName);
    field({"driverLat", omitUnset}, o.driverLat);
    field({"driverLng", omitUnset}, o.driverLng);
    field({"deliveryCharge", omitUnset}, o.deliveryCharge);
    field({"paymentMethod", omitUnset}, o.paymentMethod);
    field({"collectedAmount", omitUnset}, o.collectedAmount);
    field({"deliveredAt", omitUnset}, o.deliveredAt, OrderDateForm{});
    field({"collectionVerified", omitUnset}, o.collectionVerified);
    field({"deliveryOtp", omitUnset}, o.deliveryOtp);
    field({"pickupPin", omitUnset}, o.pickupPin);
    field({"selfHandled", omitUnset | trueOnly}, o.selfHandled);
    field({"pickedUpAt", omitUnset}, o.pickedUpAt, OrderDateForm{});
    field({"onTheWayAt", omitUnset}, o.onTheWayAt, OrderDateForm{});
    field({"isRush", omitUnset}, o.isRush);
    field({"voiceRecordingUrl", omitUnset}, o.voiceRecordingUrl);
    field({"voiceRecordingDurationMs", omitUnset | cutToWhole}, o.voiceRecordingDurationMs);
    field({"orderNumber", omitUnset}, o.orderNumber, OrderNumberForm{});
    field({"cancelReason", omitUnset}, o.cancelReason);
    field({"cancelledBy", omitUnset}, o.cancelledBy);
    field({"cancelledAt", omitUnset}, o.cancelledAt, OrderDateForm{});
    field({"billNumber", omitUnset}, o.billNumber);
    field({"isPickup", omitUnset | trueOnly}, o.isPickup);
    field({"parentOrderId", omitUnset}, o.parentOrderId);
    field({"closeBatchId", omitUnset}, o.closeBatchId);
    field({"channel", omitUnset}, o.channel);
    field({"channelOrderId", omitUnset}, o.channelOrderId);
    field({"aggregatorRef", omitUnset}, o.aggregatorRef);
    field({"kotPrintedBy", omitUnset}, o.kotPrintedBy);
    field({"splitCash", omitUnset}, o.splitCash);
    field({"splitCard", omitUnset}, o.splitCard);
    field({"isRunningOrder", omitUnset}, o.isRunningOrder);
    field({"deliveryEtaMinutes", omitUnset | cutToWhole}, o.deliveryEtaMinutes);
    field({"acceptedAt", omitUnset}, o.acceptedAt, OrderDateForm{});
    field({"rejectReason", omitUnset}, o.rejectReason);
};

}  // namespace

// --- WaiterOrderItem --------------------------------------------------------------------

WaiterOrderItem WaiterOrderItem::copyWith(const Changes &c) const {
    WaiterOrderItem i = *this;
    // The tests ask whether a change was given, not whether it is true, so isDone given as false
    // does clear the mark.
    if (c.quantity) i.quantity = *c.quantity;
    if (c.isDone) i.isDone = *c.isDone;
    if (c.isServed) i.isServed = *c.isServed;
    return i;
}

double WaiterOrderItem::addOnsUnitTotal() const {
    return line_values::addOnsUnitTotal(addOns);
}

double WaiterOrderItem::total() const {
    // Add-ons are charged for each unit: a price of 100 with add-ons of 15 and quantity 3 gives
    // 345.
    return (price + addOnsUnitTotal()) * static_cast<double>(quantity);
}

QString WaiterOrderItem::displayName() const {
    return line_values::displayName(name, variationName);
}

QString WaiterOrderItem::comboComponentsLine() const {
    return line_values::comboComponentsLine(comboComponents);
}

QVariantMap WaiterOrderItem::toMap() const {
    return record_fields::toMap(*this, orderLineFields);
}

WaiterOrderItem WaiterOrderItem::fromMap(const QVariantMap &map) {
    WaiterOrderItem i;
    record_fields::readMap(i, orderLineFields, MapReader(map, QStringLiteral("order line")));
    return i;
}

// --- WaiterOrder ------------------------------------------------------------------------

WaiterOrder WaiterOrder::copyWith(const Changes &c) const {
    WaiterOrder o = *this;
    // An empty list that is given removes all lines; only a list that is not given keeps the old
    // ones.
    if (c.items) o.items = *c.items;
    if (c.orderNumber) o.orderNumber = *c.orderNumber;
    o.updatedAt = DateTime::now();
    return o;
}

QString WaiterOrder::displayOrderNumber() const {
    // An empty number counts as none, so the label falls back to the id.
    if (orderNumber && !orderNumber->isEmpty()) return *orderNumber;
    // Ids of up to four characters are returned whole and keep their case; a longer one such as
    // "k3f9a" becomes "3F9A".
    if (id.size() <= 4) return id;
    return id.right(4).toUpper();
}

double WaiterOrder::subtotal() const {
    // Only the lines are added up; deliveryCharge is not part of this sum, and an order without
    // lines gives 0.
    double sum = 0;
    for (const WaiterOrderItem &i : items) sum += i.total();
    return sum;
}

int64_t WaiterOrder::itemCount() const {
    int64_t count = 0;
    // Counts units, not lines: two lines with quantities 2 and 3 give 5.
    for (const WaiterOrderItem &i : items) count += i.quantity;
    return count;
}

bool WaiterOrder::isRiderDelivery() const {
    // Any one of pickup, a non-empty channel or selfHandled is enough to take a delivery away from
    // the riders.
    return orderType == QLatin1String("Delivery") && !isPickup && !isAggregator() && !selfHandled;
}

QString WaiterOrder::placedByRole() const {
    // The waiterId is tested before the channel, so an order entered by "cashier" stays "Cashier"
    // even when it has a channel.
    if (waiterId == QLatin1String("web_customer")) return QStringLiteral("Customer");
    if (waiterId == QLatin1String("cashier")) return QStringLiteral("Cashier");
    if (isAggregator()) return QStringLiteral("Partner");
    return QStringLiteral("Waiter");
}

QString WaiterOrder::placedByShort() const {
    if (waiterId == QLatin1String("web_customer")) return QStringLiteral("Self Order");
    const QString name = waiterName.trimmed();
    // "Waiter" is the default that fills a missing waiterName, so on a cashier's order it tells
    // nothing and the role "Cashier" is shown instead. For other ids the name is shown as it is.
    const bool cashierDefault = waiterId == QLatin1String("cashier") && name == QLatin1String("Waiter");
    if (!name.isEmpty() && !cashierDefault) return name;
    return placedByRole();
}

QString WaiterOrder::whereLabel() const {
    const QString customer = utils::trimmed(customerName);
    if (orderType == QLatin1String("Delivery")) {
        QString tag;
        // Pickup comes first, so a pickup order shows that word even when it also has a partner
        // reference.
        if (isPickup) {
            tag = QStringLiteral("Pickup");
        } else {
            // channelOrderId is used only while aggregatorRef is unset.
            const QString ref = utils::trimmed(aggregatorRef ? aggregatorRef : channelOrderId);
            if (!ref.isEmpty()) tag = QStringLiteral("#") + ref;
        }
        if (!tag.isEmpty() && !customer.isEmpty()) return tag + kMiddleDot + customer;
        if (!tag.isEmpty()) return tag;
        if (!customer.isEmpty()) return customer;
        return QStringLiteral("Delivery");
    }
    // The same condition as isCounterParcel(). A parcel ordered at table 4 falls through and is
    // labelled by its table.
    if (orderType == QLatin1String("Parcel") && tableNumber == 0)
        return customer.isEmpty() ? QStringLiteral("Parcel") : customer;
    if (tableNumber <= 0) return QStringLiteral("Dine-in");
    QString label = QStringLiteral("Table %1").arg(tableNumber);
    // Seat 0 means no seat was given, so the label ends after the table.
    if (seatNumber > 0) label += kMiddleDot + QStringLiteral("Seat %1").arg(seatNumber);
    return label;
}

std::optional<QString> WaiterOrder::deliveryMapsUrl() const {
    // The test is for presence, so a coordinate of 0 is still a valid one.
    if (!deliveryLat || !deliveryLng) return std::nullopt;
    QUrl url(kMapsSearchBase);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), numberText(*deliveryLat) + QLatin1Char(',') + numberText(*deliveryLng));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QVariantMap WaiterOrder::toMap() const {
    return record_fields::toMap(*this, orderFields);
}

WaiterOrder WaiterOrder::fromMap(const QVariantMap &map) {
    // The id is needed before any field is read, because it goes into the reader's label. A
    // missing or non-text id leaves just "waiter_orders/" there.
    const QString id = map.value(QStringLiteral("id")).typeId() == QMetaType::QString
                           ? map.value(QStringLiteral("id")).toString()
                           : QString();
    WaiterOrder o;
    record_fields::readMap(o, orderFields, MapReader(map, QStringLiteral("waiter_orders/") + id));
    return o;
}
