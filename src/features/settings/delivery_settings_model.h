#pragma once

// What the "Delivery Settings" page shows: the rate fields, the charge example, the position.

#include <QString>
#include <QStringList>

#include <optional>

class RegionConfig;
struct RestaurantSettings;

namespace features::settings {

// A stored rate as its field shows it: "" for 0, "40" for 40.0, "2.5".
QString deliveryFieldText(double value);
// A field's number: its trimmed text, 0 when that is not a number ("", ".", "1.2.3").
double deliveryFieldNumber(const QString &text);
// base + max(0, km - free radius) × per-km; 0 when not above 0.
double deliveryCharge(double base, double perKm, double freeRadiusKm, double km);
// The example rows for 2, 5 and 10 km ("5 km  →  ₹50"); empty when base and per-km are not above 0.
QStringList deliveryExampleRows(const RegionConfig &region, double base, double perKm, double freeRadiusKm);
// "<lat>, <lng>" with 5 decimals, or none when the position is not set.
std::optional<QString> restaurantPositionText(const RestaurantSettings &settings);

}  // namespace features::settings
