#include "models/waiter_order.h"

#include "cloud/value/timestamp.h"
#include "models/line_values.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace {

// The map search page that delivery points open in.
const QString kMapsSearchBase = QStringLiteral("https://maps.google.com/");

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

template <typename T>
void putIfSet(QVariantMap &m, const char *key, const std::optional<T> &value) {
    if (value) m.insert(QString::fromLatin1(key), mapval::orNull(value));
}

void putIfTrue(QVariantMap &m, const char *key, bool value) {
    if (value) m.insert(QString::fromLatin1(key), true);
}

void putIfAbove0(QVariantMap &m, const char *key, double value) {
    if (value > 0) m.insert(QString::fromLatin1(key), value);
}

void putIfNotEmpty(QVariantMap &m, const char *key, const std::optional<QString> &value) {
    if (value && !value->isEmpty()) m.insert(QString::fromLatin1(key), *value);
}

// A date-time value, ISO text or cloud timestamp, as local time; none for anything unreadable.
std::optional<DateTime> orderDate(const MapReader &r, const QString &key) {
    const QVariant *v = r.find(key);
    if (!v) return std::nullopt;
    if (v->metaType() == QMetaType::fromType<DateTime>()) return v->value<DateTime>().toLocal();
    if (v->typeId() == QMetaType::QString) {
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
    if (v->typeId() == QMetaType::QString) return v->toString();
    if (!isNumber(*v)) return std::nullopt;
    const double d = std::trunc(v->toDouble());
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    const int64_t n = isWholeNumber(*v) ? v->toLongLong() : static_cast<int64_t>(d);
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

QString trimmedOrEmpty(const std::optional<QString> &text) {
    return text ? text->trimmed() : QString();
}

}  // namespace

// --- WaiterOrderItem --------------------------------------------------------------------

WaiterOrderItem WaiterOrderItem::copyWith(const Changes &c) const {
    WaiterOrderItem i = *this;
    if (c.quantity) i.quantity = *c.quantity;
    if (c.isDone) i.isDone = *c.isDone;
    if (c.isServed) i.isServed = *c.isServed;
    return i;
}

double WaiterOrderItem::addOnsUnitTotal() const {
    return line_values::addOnsUnitTotal(addOns);
}

double WaiterOrderItem::total() const {
    return (price + addOnsUnitTotal()) * static_cast<double>(quantity);
}

QString WaiterOrderItem::displayName() const {
    return line_values::displayName(name, variationName);
}

QString WaiterOrderItem::comboComponentsLine() const {
    return line_values::comboComponentsLine(comboComponents);
}

QVariantMap WaiterOrderItem::toMap() const {
    QVariantMap m{
        {"menuItemId", menuItemId},
        {"name", name},
        {"price", price},
        {"quantity", mapval::whole(quantity)},
        {"isVeg", isVeg},
        {"variationName", mapval::orNull(variationName)},
        {"note", mapval::orNull(note)},
    };
    if (!addOns.empty()) m.insert("addOns", line_values::addOnMaps(addOns));
    if (!comboComponents.isEmpty()) m.insert("comboComponents", mapval::texts(comboComponents));
    putIfNotEmpty(m, "nameAr", nameAr);
    putIfNotEmpty(m, "station", station);
    putIfTrue(m, "isDone", isDone);
    putIfTrue(m, "isServed", isServed);
    return m;
}

WaiterOrderItem WaiterOrderItem::fromMap(const QVariantMap &map) {
    MapReader r(map, QStringLiteral("order line"));
    WaiterOrderItem i;
    i.menuItemId = r.text("menuItemId");
    i.name = r.text("name", QStringLiteral("Item"));
    i.price = r.amount("price");
    i.quantity = r.truncated("quantity", 1);
    i.isVeg = r.flag("isVeg", true);
    i.variationName = r.optionalText("variationName");
    i.note = r.optionalText("note");
    i.addOns = line_values::readAddOns(r, "addOns");
    i.comboComponents = r.textList("comboComponents");
    i.nameAr = r.optionalText("nameAr");
    i.station = r.optionalText("station");
    i.isDone = r.flag("isDone");
    i.isServed = r.flag("isServed");
    return i;
}

// --- WaiterOrder ------------------------------------------------------------------------

WaiterOrder WaiterOrder::copyWith(const Changes &c) const {
    WaiterOrder o = *this;
    if (c.items) o.items = *c.items;
    if (c.orderNumber) o.orderNumber = *c.orderNumber;
    o.updatedAt = DateTime::now();
    return o;
}

QString WaiterOrder::displayOrderNumber() const {
    if (orderNumber && !orderNumber->isEmpty()) return *orderNumber;
    if (id.size() <= 4) return id;
    return id.right(4).toUpper();
}

double WaiterOrder::subtotal() const {
    double sum = 0;
    for (const WaiterOrderItem &i : items) sum += i.total();
    return sum;
}

int64_t WaiterOrder::itemCount() const {
    int64_t count = 0;
    for (const WaiterOrderItem &i : items) count += i.quantity;
    return count;
}

bool WaiterOrder::isRiderDelivery() const {
    return orderType == QLatin1String("Delivery") && !isPickup && !isAggregator() && !selfHandled;
}

QString WaiterOrder::placedByRole() const {
    if (waiterId == QLatin1String("web_customer")) return QStringLiteral("Customer");
    if (waiterId == QLatin1String("cashier")) return QStringLiteral("Cashier");
    if (isAggregator()) return QStringLiteral("Partner");
    return QStringLiteral("Waiter");
}

QString WaiterOrder::placedByShort() const {
    if (waiterId == QLatin1String("web_customer")) return QStringLiteral("Self Order");
    const QString name = waiterName.trimmed();
    const bool cashierDefault = waiterId == QLatin1String("cashier") && name == QLatin1String("Waiter");
    if (!name.isEmpty() && !cashierDefault) return name;
    return placedByRole();
}

QString WaiterOrder::whereLabel() const {
    const QString customer = trimmedOrEmpty(customerName);
    if (orderType == QLatin1String("Delivery")) {
        QString tag;
        if (isPickup) {
            tag = QStringLiteral("Pickup");
        } else {
            const QString ref = trimmedOrEmpty(aggregatorRef ? aggregatorRef : channelOrderId);
            if (!ref.isEmpty()) tag = QStringLiteral("#") + ref;
        }
        if (!tag.isEmpty() && !customer.isEmpty()) return tag + kMiddleDot + customer;
        if (!tag.isEmpty()) return tag;
        if (!customer.isEmpty()) return customer;
        return QStringLiteral("Delivery");
    }
    if (orderType == QLatin1String("Parcel") && tableNumber == 0)
        return customer.isEmpty() ? QStringLiteral("Parcel") : customer;
    if (tableNumber <= 0) return QStringLiteral("Dine-in");
    QString label = QStringLiteral("Table %1").arg(tableNumber);
    if (seatNumber > 0) label += kMiddleDot + QStringLiteral("Seat %1").arg(seatNumber);
    return label;
}

std::optional<QString> WaiterOrder::deliveryMapsUrl() const {
    if (!deliveryLat || !deliveryLng) return std::nullopt;
    QUrl url(kMapsSearchBase);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), numberText(*deliveryLat) + QLatin1Char(',') + numberText(*deliveryLng));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QVariantMap WaiterOrder::toMap() const {
    QVariantList lines;
    lines.reserve(static_cast<qsizetype>(items.size()));
    for (const WaiterOrderItem &i : items) lines << i.toMap();
    QVariantMap m{
        {"id", id},
        {"restaurantId", restaurantId},
        {"tableNumber", mapval::whole(tableNumber)},
        {"seatNumber", mapval::whole(seatNumber)},
        {"waiterName", waiterName},
        {"waiterId", waiterId},
        {"items", lines},
        {"status", OrderStatusExt::name(status)},
        {"createdAt", mapval::iso(createdAt)},
        {"updatedAt", mapval::iso(updatedAt)},
        {"note", mapval::orNull(note)},
        {"orderType", orderType},
    };
    putIfSet(m, "customerName", customerName);
    putIfSet(m, "customerPhone", customerPhone);
    putIfSet(m, "deliveryAddress", deliveryAddress);
    putIfSet(m, "deliveryLat", deliveryLat);
    putIfSet(m, "deliveryLng", deliveryLng);
    putIfSet(m, "assignedDeliveryBoyId", assignedDeliveryBoyId);
    putIfSet(m, "assignedDeliveryBoyName", assignedDeliveryBoyName);
    putIfSet(m, "driverLat", driverLat);
    putIfSet(m, "driverLng", driverLng);
    putIfAbove0(m, "deliveryCharge", deliveryCharge);
    putIfSet(m, "paymentMethod", paymentMethod);
    putIfSet(m, "collectedAmount", collectedAmount);
    putIfSet(m, "deliveredAt", deliveredAt);
    putIfTrue(m, "collectionVerified", collectionVerified);
    putIfSet(m, "deliveryOtp", deliveryOtp);
    putIfSet(m, "pickupPin", pickupPin);
    putIfTrue(m, "selfHandled", selfHandled);
    putIfSet(m, "pickedUpAt", pickedUpAt);
    putIfSet(m, "onTheWayAt", onTheWayAt);
    putIfTrue(m, "isRush", isRush);
    putIfSet(m, "voiceRecordingUrl", voiceRecordingUrl);
    putIfSet(m, "voiceRecordingDurationMs", voiceRecordingDurationMs);
    putIfSet(m, "orderNumber", orderNumber);
    putIfSet(m, "cancelReason", cancelReason);
    putIfSet(m, "cancelledBy", cancelledBy);
    putIfSet(m, "cancelledAt", cancelledAt);
    putIfSet(m, "billNumber", billNumber);
    putIfTrue(m, "isPickup", isPickup);
    putIfSet(m, "parentOrderId", parentOrderId);
    putIfSet(m, "closeBatchId", closeBatchId);
    putIfSet(m, "channel", channel);
    putIfSet(m, "channelOrderId", channelOrderId);
    putIfSet(m, "aggregatorRef", aggregatorRef);
    putIfSet(m, "kotPrintedBy", kotPrintedBy);
    putIfAbove0(m, "splitCash", splitCash);
    putIfAbove0(m, "splitCard", splitCard);
    putIfTrue(m, "isRunningOrder", isRunningOrder);
    putIfSet(m, "deliveryEtaMinutes", deliveryEtaMinutes);
    putIfSet(m, "acceptedAt", acceptedAt);
    putIfSet(m, "rejectReason", rejectReason);
    return m;
}

WaiterOrder WaiterOrder::fromMap(const QVariantMap &map) {
    const QString id = map.value(QStringLiteral("id")).typeId() == QMetaType::QString
                           ? map.value(QStringLiteral("id")).toString()
                           : QString();
    MapReader r(map, QStringLiteral("waiter_orders/") + id);
    WaiterOrder o;
    o.id = r.text("id");
    o.restaurantId = r.text("restaurantId");
    o.tableNumber = r.truncated("tableNumber");
    o.seatNumber = r.truncated("seatNumber");
    o.waiterName = r.text("waiterName", QStringLiteral("Waiter"));
    o.waiterId = r.text("waiterId");
    for (const QVariant &e : r.list("items"))
        if (e.typeId() == QMetaType::QVariantMap) o.items.push_back(WaiterOrderItem::fromMap(e.toMap()));
    o.status = r.has("status") ? OrderStatusExt::fromName(r.text("status")) : OrderStatus::pending;
    o.createdAt = orderDate(r, "createdAt").value_or(DateTime::now());
    o.updatedAt = orderDate(r, "updatedAt").value_or(DateTime::now());
    o.note = r.optionalText("note");
    o.orderType = r.text("orderType", QStringLiteral("Dining"));
    o.customerName = r.optionalText("customerName");
    o.customerPhone = r.optionalText("customerPhone");
    o.deliveryAddress = r.optionalText("deliveryAddress");
    o.deliveryLat = r.optionalAmount("deliveryLat");
    o.deliveryLng = r.optionalAmount("deliveryLng");
    o.assignedDeliveryBoyId = r.optionalText("assignedDeliveryBoyId");
    o.assignedDeliveryBoyName = r.optionalText("assignedDeliveryBoyName");
    o.driverLat = r.optionalAmount("driverLat");
    o.driverLng = r.optionalAmount("driverLng");
    o.deliveryCharge = r.amount("deliveryCharge");
    o.paymentMethod = r.optionalText("paymentMethod");
    o.collectedAmount = r.optionalAmount("collectedAmount");
    o.deliveredAt = orderDate(r, "deliveredAt");
    o.collectionVerified = r.flag("collectionVerified");
    o.deliveryOtp = r.optionalText("deliveryOtp");
    o.pickupPin = r.optionalText("pickupPin");
    o.selfHandled = r.isTrue("selfHandled");
    o.pickedUpAt = orderDate(r, "pickedUpAt");
    o.onTheWayAt = orderDate(r, "onTheWayAt");
    o.isRush = r.flag("isRush");
    o.voiceRecordingUrl = r.optionalText("voiceRecordingUrl");
    o.voiceRecordingDurationMs = r.optionalTruncated("voiceRecordingDurationMs");
    o.orderNumber = orderNumberOf(r);
    o.cancelReason = r.optionalText("cancelReason");
    o.cancelledBy = r.optionalText("cancelledBy");
    o.cancelledAt = orderDate(r, "cancelledAt");
    o.billNumber = r.optionalText("billNumber");
    o.isPickup = r.isTrue("isPickup");
    o.parentOrderId = r.optionalText("parentOrderId");
    o.closeBatchId = r.optionalText("closeBatchId");
    o.channel = r.optionalText("channel");
    o.channelOrderId = r.optionalText("channelOrderId");
    o.aggregatorRef = r.optionalText("aggregatorRef");
    o.kotPrintedBy = r.optionalText("kotPrintedBy");
    o.splitCash = r.amount("splitCash");
    o.splitCard = r.amount("splitCard");
    o.isRunningOrder = r.flag("isRunningOrder");
    o.deliveryEtaMinutes = r.optionalTruncated("deliveryEtaMinutes");
    o.acceptedAt = orderDate(r, "acceptedAt");
    o.rejectReason = r.optionalText("rejectReason");
    return o;
}
