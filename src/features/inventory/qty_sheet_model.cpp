/*
 * Turns the sheet's raw texts into preview rows or a save plan, with no widgets involved. Both
 * functions parse the quantity the same way and treat unreadable text as 0, so what gives no
 * preview for its quantity is also refused on saving.
 */
#include "features/inventory/qty_sheet_model.h"

#include "core/database/repositories/inventory_repository.h"
#include "core/region/figure_bounds.h"
#include "features/inventory/inventory_constants.h"

namespace features::inventory {

QString plainSymbol(const RegionConfig &region) {
    return region.currencySymbol.trimmed();
}

std::vector<PreviewRow> averagePreview(const InventoryItem &item, const QString &quantityText, const QString &rateText,
                                       const RegionConfig &region) {
    const double added = parseDecimal(quantityText).value_or(0);
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // numbers.
    if (!(added > 0)) return {};
    const double paid = parseDecimal(rateText).value_or(item.costRate);
    const double q = item.quantity;
    const double r = item.costRate;
    const double average = InventoryRepository::weightedAvgRate(q, r, added, paid);
    const QString &unit = item.unit;
    std::vector<PreviewRow> rows;
    // An item without stock has no current line. For 10 kg at 50 with 5 kg typed at 80, the rows
    // come to 500, then 400, then 15 kg at the new average.
    if (q > 0)
        rows.push_back({QStringLiteral("Current: %1 %2 × %3").arg(qtyStr(q), unit, region.wholeMoney(r)),
                        region.wholeMoney(q * r)});
    rows.push_back({QStringLiteral("Adding: %1 %2 × %3").arg(qtyStr(added), unit, region.wholeMoney(paid)),
                    region.wholeMoney(added * paid)});
    const double after = q + added;
    rows.push_back({QStringLiteral("New avg: %1 %2 @ %3/%2").arg(qtyStr(after), unit, region.moneyWithDecimals(average)),
                    region.wholeMoney(after * average), true});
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
            // A refused plan carries neither rate nor quantity, only its text.
            save.rate.reset();
            save.refusal = bounds::amountLimitText(region);
            return save;
        }
    }
    // Set only after every check has passed, because callers read its presence as acceptance.
    save.quantity = quantity;
    save.note = noteText.trimmed();
    return save;
}

}  // namespace features::inventory
