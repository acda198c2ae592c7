#pragma once

#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// One printable slip of an order split by kitchen station.
struct StationSlip {
    QByteArray bytes;
    QString station;  // the station key of its lines
};

// The kitchen order ticket: one ticket with every line of the order, or one slip per station.
// Text form when all its texts are ASCII, one drawn picture otherwise.
namespace kitchen_ticket {

// What a slip says about itself besides its lines.
struct SlipLabel {
    std::optional<int> slipCount;
    std::optional<int> slipIndex;
    std::optional<QString> stationLabel;
};

// The line's station trimmed and in capitals; "KITCHEN" when it has none.
QString stationKey(const WaiterOrderItem &line);

// "TABLE 4  SEAT 2", "PARCEL - TAKEAWAY", "DELIVERY ORDER", "TALABAT ORDER", ...
QString destination(const WaiterOrder &order, bool drawn);
// aggregatorRef, else channelOrderId when aggregatorRef is absent; trimmed.
QString partnerReference(const WaiterOrder &order);

bool printsAsText(const WaiterOrder &order, const std::vector<WaiterOrderItem> &lines,
                  const std::optional<QString> &zoneName, const SlipLabel &label);

QCoro::Task<QByteArray> buildKot(WaiterOrder order, RestaurantSettings settings, std::vector<WaiterOrderItem> lines,
                                 std::optional<QString> zoneName, SlipLabel label);
QCoro::Task<QByteArray> renderKotRaster(WaiterOrder order, RestaurantSettings settings,
                                        std::vector<WaiterOrderItem> lines, std::optional<QString> zoneName,
                                        SlipLabel label);

QCoro::Task<QByteArray> generateKot(WaiterOrder order, RestaurantSettings settings, std::optional<QString> zoneName);
QCoro::Task<QList<StationSlip>> generateStationKots(WaiterOrder order, RestaurantSettings settings,
                                                    std::optional<QString> zoneName);

}  // namespace kitchen_ticket
