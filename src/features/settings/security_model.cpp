/*
 * Decides when a void PIN counts as set, turns the discount limit into field text and back, and
 * checks a new PIN's two entries.
 */
#include "features/settings/security_model.h"

#include <QRegularExpression>

#include <cmath>

namespace features::settings {

bool voidPinIsSet(const RestaurantSettings &settings) {
    return settings.voidPinHash && !settings.voidPinHash->isEmpty();
}

QString discountFieldText(double percent) {
    // Whole values drop the decimal point, so 10.0 gives "10"; others round to one place, the most
    // filterDiscountText() keeps.
    if (percent == std::floor(percent)) return QString::number(int64_t(percent));
    return QString::number(percent, 'f', 1);
}

QString filterDiscountText(const QString &text) {
    // Each part is optional, so even "abc" matches, with an empty capture.
    static const QRegularExpression leading(QStringLiteral("^\\d{0,3}(\\.\\d?)?"));
    return leading.match(text).captured(0);
}

std::optional<double> discountFromText(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QString> pinEntryError(const QString &pin, const QString &confirmation) {
    if (pin.size() < 4) return QStringLiteral("PIN must be at least 4 digits");
    if (pin != confirmation) return QStringLiteral("PINs do not match");
    return std::nullopt;
}

}  // namespace features::settings
