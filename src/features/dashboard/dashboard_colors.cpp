/*
 * Formats a colour as rgba() style sheet text, taking the alpha from the argument, not the colour.
 */
#include "features/dashboard/dashboard_colors.h"

#include <QString>

namespace features::dashboard::colors {

QString tint(const QColor &colour, int alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

}  // namespace features::dashboard::colors
