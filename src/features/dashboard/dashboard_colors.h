#pragma once

// The dashboard's accents beside the theme's palette: order types, payment methods and badges.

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
    return QColor::fromRgba(0xFF22A35A);
}
inline QColor amber() {
    return QColor::fromRgba(0xFFD97706);
}
inline QColor pink() {
    return QColor::fromRgba(0xFFDB2777);
}
inline QColor indigo() {
    return QColor::fromRgba(0xFF4F46E5);
}
inline QColor grey() {
    return QColor::fromRgba(0xFF6B7280);
}

// A tint of `colour` for backgrounds: rgba with the given alpha.
QString tint(const QColor &colour, int alpha);

}  // namespace features::dashboard::colors
