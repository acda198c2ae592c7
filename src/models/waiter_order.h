#pragma once

#include "core/utils/date_time.h"
#include "models/menu.h"
#include "models/order_status.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// One line of a kitchen order.
struct WaiterOrderItem {
    QString menuItemId{};
    QString name{};
    double price = 0;  // one item, add-ons not included
    int64_t quantity = 1;
    bool isVeg = true;
    std::optional<QString> variationName{};
    std::optional<QString> note{};
    std::vector<AddOn> addOns{};
    QStringList comboComponents{};
    std::optional<QString> nameAr{};
    std::optional<QString> station{};  // kitchen station that makes the line
    bool isDone = false;
    bool isServed = false;

    struct Changes {
        std::optional<int64_t> quantity{};
        std::optional<bool> isDone{};
        std::optional<bool> isServed{};
    };
    WaiterOrderItem copyWith(const Changes &changes) const;

    double addOnsUnitTotal() const;
    // (price + add-ons) x quantity, unrounded.
    double total() const;
    QString displayName() const;
    QString comboComponentsLine() const;

    QVariantMap toMap() const;
    static WaiterOrderItem fromMap(const QVariantMap &map);

    bool operator==(const WaiterOrderItem &) const = default;
};

// A kitchen order: the shared cloud document that waiters, the counter, online customers,
// the kitchen display and riders work on. Never changed in place.
struct WaiterOrder {
    QString id{};  // "WO-<epoch ms>" when made here; also the document name
    QString restaurantId{};
    int64_t tableNumber = 0;  // 0: none
    int64_t seatNumber = 0;
    QString waiterName = QStringLiteral("Waiter");
    QString waiterId{};  // a staff id, "cashier" or "web_customer"
    std::vector<WaiterOrderItem> items{};
    OrderStatus status = OrderStatus::pending;
    DateTime createdAt = DateTime::now();
    DateTime updatedAt = DateTime::now();
    std::optional<QString> note{};
    QString orderType = QStringLiteral("Dining");
    std::optional<QString> customerName{};
    std::optional<QString> customerPhone{};
    std::optional<QString> deliveryAddress{};
    std::optional<double> deliveryLat{};
    std::optional<double> deliveryLng{};
    std::optional<QString> assignedDeliveryBoyId{};
    std::optional<QString> assignedDeliveryBoyName{};
    std::optional<double> driverLat{};
    std::optional<double> driverLng{};
    double deliveryCharge = 0;
    std::optional<QString> paymentMethod{};
    std::optional<double> collectedAmount{};
    std::optional<DateTime> deliveredAt{};
    bool collectionVerified = false;
    std::optional<QString> deliveryOtp{};
    std::optional<QString> pickupPin{};
    bool selfHandled = false;
    std::optional<DateTime> pickedUpAt{};
    std::optional<DateTime> onTheWayAt{};
    bool isRush = false;
    std::optional<QString> voiceRecordingUrl{};
    std::optional<int64_t> voiceRecordingDurationMs{};
    std::optional<QString> orderNumber{};
    std::optional<QString> cancelReason{};
    std::optional<QString> cancelledBy{};
    std::optional<DateTime> cancelledAt{};
    std::optional<QString> billNumber{};
    bool isPickup = false;
    std::optional<QString> parentOrderId{};
    std::optional<QString> closeBatchId{};
    std::optional<QString> channel{};
    std::optional<QString> channelOrderId{};
    std::optional<QString> aggregatorRef{};
    std::optional<QString> kotPrintedBy{};
    double splitCash = 0;
    double splitCard = 0;
    bool isRunningOrder = false;
    std::optional<int64_t> deliveryEtaMinutes{};
    std::optional<DateTime> acceptedAt{};
    std::optional<QString> rejectReason{};

    // Not given keeps the old value; updatedAt always becomes now.
    struct Changes {
        std::optional<std::vector<WaiterOrderItem>> items{};
        std::optional<QString> orderNumber{};
    };
    WaiterOrder copyWith(const Changes &changes) const;

    // The order number, else the id, cut to its last four characters in upper case.
    QString displayOrderNumber() const;
    double subtotal() const;
    int64_t itemCount() const;
    bool isParcel() const { return orderType == QLatin1String("Parcel"); }
    bool isCounterParcel() const { return isParcel() && tableNumber == 0; }
    bool isAggregator() const { return channel && !channel->isEmpty(); }
    // A delivery that the restaurant's own riders carry.
    bool isRiderDelivery() const;
    bool isAssigned() const { return assignedDeliveryBoyId && !assignedDeliveryBoyId->isEmpty(); }
    // "Customer", "Cashier", "Partner" or "Waiter".
    QString placedByRole() const;
    QString placedByShort() const;
    // Where the order goes: "Table 4 · Seat 2", "Parcel", "#884 · Meera", ...
    QString whereLabel() const;
    // A map search link for the delivery point; none without both coordinates.
    std::optional<QString> deliveryMapsUrl() const;

    QVariantMap toMap() const;
    // A value of a wrong kind throws MapReadError; missing keys take their defaults.
    static WaiterOrder fromMap(const QVariantMap &map);

    bool operator==(const WaiterOrder &) const = default;
};
