/*
 * Turns delivery rates into field text and back, and works out the example charges and the
 * position line shown on the page.
 */
#include "features/settings/delivery_settings_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "models/restaurant_settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace features::settings {

QString deliveryFieldText(double value) {
    if (value == 0) return QString();
    if (value == std::floor(value)) return fmt::fixed(value, 0);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

double deliveryFieldNumber(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

double deliveryCharge(double base, double perKm, double freeRadiusKm, double km) {
    // Inside the free radius the distance part is held at 0. With base 0, 8 per km and 3 km free,
    // 2 km costs 0 and 5 km costs 16.
    const double charge = base + std::max(0.0, km - freeRadiusKm) * perKm;
    return charge > 0 ? charge : 0;
}

QStringList deliveryExampleRows(const RegionConfig &region, double base, double perKm, double freeRadiusKm) {
    QStringList rows;
    if (!(base > 0) && !(perKm > 0)) return rows;
    for (const int km : {2, 5, 10})
        rows << QStringLiteral("%1 km  →  %2").arg(km).arg(region.money(deliveryCharge(base, perKm, freeRadiusKm, km)));
    return rows;
}

std::optional<QString> restaurantPositionText(const RestaurantSettings &settings) {
    // Tests whether the coordinates are present, so a stored 0 still counts as a position.
    if (!settings.restaurantLat || !settings.restaurantLng) return std::nullopt;
    return fmt::fixed(*settings.restaurantLat, 5) + QStringLiteral(", ") + fmt::fixed(*settings.restaurantLng, 5);
}

}  // namespace features::settings
