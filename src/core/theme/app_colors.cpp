/*
 * Writes colours as style sheet text and makes translucent or flattened tints of them.
 */
#include "core/theme/app_colors.h"

QString cssColor(const QColor &color) {
    if (color.alpha() == 255) return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor tinted(const QColor &color, int alpha) {
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

QColor tintedOnWhite(const QColor &color, int alpha) {
    // Blends over white (255); adding 127 rounds to the nearest. Channel 0 at alpha 128: (32385 +
    // 127) / 255 = 127.
    const auto mix = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}
