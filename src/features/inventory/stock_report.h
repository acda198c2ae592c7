#pragma once

// The stock report: every item by category with its value, the subtotals and the totals, as
// label/value rows the report ticket and the section PDF both take.

#include "core/region/region_config.h"
#include "core/utils/date_time.h"
#include "features/inventory/inventory_providers.h"
#include "models/restaurant_settings.h"

#include <QList>
#include <QPair>
#include <QString>

namespace features::inventory {

using ReportRows = QList<QPair<QString, QString>>;

inline const QString kStockReportTitle = QStringLiteral("Stock Report");

// Built-in categories, then the settings' custom ones, then any other an item has (as the
// list meets them); per category a header, the items, "  subtotal" and a separator; then the
// totals. Empty without items.
ReportRows stockReportRows(const InventoryItems &items, const RestaurantSettings &settings, double usedToday,
                           const RegionConfig &region);
// "5 Mar 2026, 2:07 PM".
QString stockReportDateText(const DateTime &at);

}  // namespace features::inventory
