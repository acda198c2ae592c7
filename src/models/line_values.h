#pragma once

#include "models/menu.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

class MapReader;

// What bill lines and kitchen order lines compute alike.
namespace line_values {

// The add-on amount of one item: the sum of the add-ons' prices.
double addOnsUnitTotal(const std::vector<AddOn> &addOns);
// "<name> - <variation>", or the name alone without a variation.
QString displayName(const QString &name, const std::optional<QString> &variationName);
// "- <first>   - <second>"; empty for no components.
QString comboComponentsLine(const QStringList &components);

// Add-ons in their map form, and back: entries that are not maps are skipped.
QVariantList addOnMaps(const std::vector<AddOn> &addOns);
std::vector<AddOn> readAddOns(const MapReader &reader, const QString &key);

}  // namespace line_values
