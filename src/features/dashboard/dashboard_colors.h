#pragma once

// The dashboard's accents beside the theme's palette: order types, payment methods and badges.

#include <QColor>

namespace features::dashboard::colors {

inline QColor blue() {
    return QColor::fromRgba(0xFF3B82F6);
}
inline QColor orange() {
    return QColor::fromRgba(0xFFF97316);
}
inline QColor teal() {
    return QColor::fromRgba(0xFF14B8A6);
}
inline QColor purple() {
    return QColor::fromRgba(0xFF8B5CF6);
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
