#pragma once

// The stock quantity sheet's rules: the prefilled rate, the average preview of stock added, and
// what a save stores.

#include "core/region/region_config.h"
#include "models/inventory.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::inventory {

enum class QtyMode { add, use };

struct PreviewRow {
    QString label;
    QString amount;
    bool total = false;  // the new average, in bold accent type
    bool operator==(const PreviewRow &) const = default;
};

// "₹" or "AED": the symbol without its blanks, for labels.
QString plainSymbol(const RegionConfig &region);

// The preview of adding `quantityText` at `rateText` (the item's rate when that does not read);
// none while the quantity is not above 0.
std::vector<PreviewRow> averagePreview(const InventoryItem &item, const QString &quantityText, const QString &rateText,
                                       const RegionConfig &region);

// A save: the quantity to store, or the refusal text.
struct QtySave {
    std::optional<double> quantity;       // none: refused
    std::optional<double> rate;           // add mode: none keeps the item's rate
    QString note;
    QString refusal;                      // "Enter a valid quantity"
};
QtySave qtySave(QtyMode mode, const QString &quantityText, const QString &rateText, const QString &noteText,
                const RegionConfig &region);

}  // namespace features::inventory
