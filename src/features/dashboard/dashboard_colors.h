#pragma once

// The dashboard's accents by what they mark (order types, payment methods and badges), from AppColors.

#include "core/theme/app_colors.h"

#include <QColor>

namespace features::dashboard::colors {

inline QColor blue() {
    return AppColors::cardBlue();
}
inline QColor orange() {
    return AppColors::orange();
}
inline QColor teal() {
    return AppColors::teal();
}
inline QColor purple() {
    return AppColors::violet();
}
inline QColor green() {
    return AppColors::cashGreen();
}
inline QColor amber() {
    return AppColors::creditAmber();
}
inline QColor pink() {
    return AppColors::pink();
}
inline QColor indigo() {
    return AppColors::indigo();
}
inline QColor grey() {
    return AppColors::textSecondary();
}

// A tint of `colour` for backgrounds: rgba with the given alpha.
QString tint(const QColor &colour, int alpha);

}  // namespace features::dashboard::colors
