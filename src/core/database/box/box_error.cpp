/*
 * Builds the full message while the base exception is being constructed.
 */
#include "core/database/box/box_error.h"

namespace box {

namespace {
std::string message(const QString &box, const QString &reason, const QString &detail) {
    // Both arguments go in at once, so a "%2" inside the box name stays as it is.
    QString text = QStringLiteral("box \"%1\": %2").arg(box, reason);
    if (!detail.isEmpty()) text += QStringLiteral(" (%1)").arg(detail);
    return text.toStdString();
}
}  // namespace

BoxError::BoxError(const QString &box, const QString &reason, const QString &detail)
    : std::runtime_error(message(box, reason, detail)), box_(box), reason_(reason) {}

}  // namespace box
