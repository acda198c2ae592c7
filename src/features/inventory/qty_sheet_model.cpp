#include "features/inventory/qty_sheet_model.h"

#include "core/database/repositories/inventory_repository.h"
#include "core/region/figure_bounds.h"
#include "core/utils/number_format.h"
#include "features/inventory/inventory_constants.h"

namespace features::inventory {

QString storedSymbol(const RegionConfig &region) {
    return region.currencySymbol;
}

QString plainSymbol(const RegionConfig &region) {
    return storedSymbol(region).trimmed();
}

std::vector<PreviewRow> averagePreview(const InventoryItem &item, const QString &quantityText, const QString &rateText,
                                       const RegionConfig &region) {
    const double added = parseDecimal(quantityText).value_or(0);
    if (!(added > 0)) return {};
    const double paid = parseDecimal(rateText).value_or(item.costRate);
    const double q = item.quantity;
    const double r = item.costRate;
    const double average = InventoryRepository::weightedAvgRate(q, r, added, paid);
    const QString symbol = storedSymbol(region);
    const QString &unit = item.unit;
    std::vector<PreviewRow> rows;
    if (q > 0)
        rows.push_back({QStringLiteral("Current: %1 %2 × %3%4").arg(qtyStr(q), unit, symbol, fmt::fixed(r, 0)),
                        symbol + fmt::fixed(q * r, 0)});
    rows.push_back({QStringLiteral("Adding: %1 %2 × %3%4").arg(qtyStr(added), unit, symbol, fmt::fixed(paid, 0)),
                    symbol + fmt::fixed(added * paid, 0)});
    const double after = q + added;
    rows.push_back({QStringLiteral("New avg: %1 %2 @ %3%4/%2").arg(qtyStr(after), unit, symbol, fmt::fixed(average, 2)),
                    symbol + fmt::fixed(after * average, 0), true});
    return rows;
}

QtySave qtySave(QtyMode mode, const QString &quantityText, const QString &rateText, const QString &noteText,
                const RegionConfig &region) {
    QtySave save;
    const double quantity = parseDecimal(quantityText).value_or(0);
    if (!(quantity > 0)) {
        save.refusal = QStringLiteral("Enter a valid quantity");
        return save;
    }
    if (!bounds::isQuantityWithin(quantity)) {
        save.refusal = bounds::quantityLimitText(region);
        return save;
    }
    if (mode == QtyMode::add) {
        save.rate = parseDecimal(rateText);
        if (save.rate && !bounds::isAmountWithin(*save.rate)) {
            save.rate.reset();
            save.refusal = bounds::amountLimitText(region);
            return save;
        }
    }
    save.quantity = quantity;
    save.note = noteText.trimmed();
    return save;
}

}  // namespace features::inventory
