/*
 * Turns an item and its stock movements into the display text of the history view. valuationOf()
 * sums up the item as it stands, and movementRow() makes one row per movement, taking its wording
 * from movementKind() and its time from shortDateTime(). Money is formatted by the region passed
 * in, and nothing is stored.
 */
#include "features/inventory/item_history_model.h"

#include "core/printer/ticket_dates.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/qty_sheet_model.h"

namespace features::inventory {

namespace {

// A rate to the paisa, a value in whole units, both grouped the region's way: ₹1,212.63, -₹600.
QString rateText(double rate, const RegionConfig &region) {
    return region.moneyWithDecimals(rate);
}

QString amountText(double amount, const RegionConfig &region) {
    return region.wholeMoney(amount);
}

}  // namespace

Valuation valuationOf(const InventoryItem &item, const RegionConfig &region) {
    Valuation v;
    v.inStock = qtyFixed(item.quantity) + QLatin1Char(' ') + item.unit;
    v.avgCost = rateText(item.costRate, region) + QLatin1Char('/') + item.unit;
    // Multiplied from the unrounded numbers, not from the texts above: 12.5 in stock at 40 gives
    // 500. lowLine stays empty unless the item is low.
    v.value = amountText(item.quantity * item.costRate, region);
    v.low = isLow(item);
    if (v.low)
        v.lowLine = QStringLiteral("Low stock (alert at %1 %2)").arg(qtyFixed(item.lowThreshold), item.unit);
    return v;
}

// A source outside the four named ones, including an empty one, falls back to the direction of the
// movement.
QString movementKind(const StockMovement &movement) {
    const QString &source = movement.source;
    if (source == QLatin1String("restock")) return QStringLiteral("Restock");
    if (source == QLatin1String("opening")) return QStringLiteral("Opening stock");
    if (source == QLatin1String("request")) return QStringLiteral("Kitchen request");
    if (source == QLatin1String("adjust")) return QStringLiteral("Correction");
    return movement.isOut() ? QStringLiteral("Used") : QStringLiteral("Added");
}

QString shortDateTime(const DateTime &at) {
    return ticket_dates::format(at, QStringLiteral("d MMM, h:mm AP"));
}

// The sign comes from isOut(), not from qty, so qty has to be non-negative or a second minus would
// appear. Using 2 at a rate of 300 gives an amount of 600 behind a minus sign (U+2212).
MovementRow movementRow(const StockMovement &movement, const RegionConfig &region) {
    MovementRow row;
    row.out = movement.isOut();
    const QString sign = row.out ? QStringLiteral("\u2212") : QStringLiteral("+");
    row.title = sign + qtyFixed(movement.qty) + QLatin1Char(' ') + movement.unit + QStringLiteral(" @ ") +
                rateText(movement.costRate, region);
    // Converted here because shortDateTime() formats the time it is given.
    row.detail = movementKind(movement) + QStringLiteral(" · ") + shortDateTime(movement.dateTime.toLocal());
    const QString note = movement.note.trimmed();
    if (!note.isEmpty()) row.detail += QStringLiteral(" · ") + note;
    row.amount = sign + amountText(movement.qty * movement.costRate, region);
    return row;
}

}  // namespace features::inventory
