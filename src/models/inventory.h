#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One stock item with its quantity on hand and weighted-average cost.
struct InventoryItem {
    QString id;
    QString name;
    QString category;
    QString unit;
    double quantity = 0;  // may fall below 0: consumption does not stop at 0
    double costRate = 0;
    double lowThreshold = 0;  // 0 when none is set
    QString note;
    DateTime updatedAt;

    box::Link boxLink{};

    // Missing category "Other", unit "pcs"; an unreadable time is now. Throws MapReadError
    // for a number of the wrong kind.
    static InventoryItem fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    // A new item with the quantity and, where given, the cost and time replaced.
    InventoryItem copyWith(double quantity, const std::optional<double> &costRate = std::nullopt,
                           const std::optional<DateTime> &updatedAt = std::nullopt) const;

    bool operator==(const InventoryItem &) const = default;
};

struct InventoryItemAdapter {
    static constexpr uint8_t typeId = 10;
    static constexpr const char *name = "InventoryItem";
    static box::RecordBody write(const InventoryItem &item);
    static InventoryItem read(const box::RecordBody &body);
};

// One change of an item's stock. Movements are only ever added.
struct StockMovement {
    QString id;
    QString itemId;
    QString itemName;
    QString category;
    QString unit;
    double qty = 0;  // above 0; the direction is in `type`
    double costRate = 0;
    QString type;    // "in" or "out"
    QString source;  // "opening", "restock", "purchase", "purchase-edit", "manual", "request", "adjust"
    DateTime dateTime;
    QString note;

    box::Link boxLink{};

    // Missing type "out", source "manual", category "Other", unit "pcs".
    static StockMovement fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool isOut() const { return type == QLatin1String("out"); }

    bool operator==(const StockMovement &) const = default;
};

struct StockMovementAdapter {
    static constexpr uint8_t typeId = 11;
    static constexpr const char *name = "StockMovement";
    static box::RecordBody write(const StockMovement &movement);
    static StockMovement read(const box::RecordBody &body);
};

// A kitchen's request for stock, sent to the owner. Cloud only.
struct InventoryRequest {
    QString id;
    QString itemId;
    QString itemName;
    QString unit;
    double qty = 0;
    QString requestedBy;
    QString status;  // "pending", "fulfilled" or "rejected"
    DateTime createdAt;
    QString note;

    // Missing unit "pcs", status "pending".
    static InventoryRequest fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const InventoryRequest &) const = default;
};
