#pragma once

#include "models/restaurant_settings.h"

#include <QString>

#include <optional>

namespace features::settings {

// A void PIN is set when a hash is present and not empty ("" means removed, none unknown).
bool voidPinIsSet(const RestaurantSettings &settings);
// The discount limit as the field shows it first: "10", "7.5".
QString discountFieldText(double percent);
// What the discount field keeps of typed text: its leading part of at most three digits, an
// optional point and at most one digit ("12.55" -> "12.5", "1234" -> "123", "abc" -> "").
QString filterDiscountText(const QString &text);
// The number in the field, or none for "" and ".".
std::optional<double> discountFromText(const QString &text);
// The PIN dialog's message for its two (trimmed) entries, or none when the PIN may be saved.
std::optional<QString> pinEntryError(const QString &pin, const QString &confirmation);

}  // namespace features::settings
