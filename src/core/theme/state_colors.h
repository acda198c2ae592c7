#pragma once

#include <QColor>

// Beside the palette of AppColors: the colours of table, order and stock states, the same on
// every screen that shows them. Nothing else names these colours.
struct StateColors {
    static QColor amber() { return QColor::fromRgba(0xFFF59E0B); }   // occupied, waiting
    static QColor orange() { return QColor::fromRgba(0xFFF97316); }  // cooking, a parcel, stock used
    static QColor cyan() { return QColor::fromRgba(0xFF06B6D4); }    // a running order
    static QColor blue() { return QColor::fromRgba(0xFF3B82F6); }    // served, stock value
    static QColor violet() { return QColor::fromRgba(0xFF8B5CF6); }  // reserved, delivered
    static QColor teal() { return QColor::fromRgba(0xFF14B8A6); }    // out for delivery
};
