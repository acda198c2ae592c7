#pragma once

// The rows of the variation and add-on pickers, priced from the cart as it was when the picker
// opened, and the add-ons a confirmation hands on.

#include "models/menu.h"

#include <QSet>
#include <QString>

#include <vector>

class RegionConfig;

namespace features::cashier {

struct CurrentOrder;

struct VariationRow {
    QString name;
    double price = 0;  // for the cart's channel and order type
    bool operator==(const VariationRow &) const = default;
};
std::vector<VariationRow> variationRows(const MenuItem &item, const CurrentOrder &cart);

struct AddOnRow {
    QString id;
    QString name;
    double price = 0;
    QString priceText;  // "+<money>", or "Free" at 0
    bool free = false;
    bool operator==(const AddOnRow &) const = default;
};
std::vector<AddOnRow> addOnRows(const MenuItem &item, const CurrentOrder &cart, const RegionConfig &region);

// "ADD" with fast add, else "Continue".
QString addOnsConfirmText(bool fastAdd);
// The item's add-ons whose ids are ticked, in the item's order, as stored on the item.
std::vector<AddOn> chosenAddOns(const MenuItem &item, const QSet<QString> &ticked);

// The dial pad's unit value: the variation price when given, else the cart's price of the item,
// plus the add-ons priced for the cart.
double dialPadUnitValue(const MenuItem &item, const CurrentOrder &cart, const std::optional<QString> &variationName,
                        std::optional<double> variationPrice, const std::vector<AddOn> &addOns);
// "<item name> - <variation>", or the item name.
QString dialPadTitle(const MenuItem &item, const std::optional<QString> &variationName);

}  // namespace features::cashier
