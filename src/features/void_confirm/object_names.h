/*
 * Names the void dialog's widgets, so that the dialog sets and other code finds them by the same
 * constants. Each text must stay unique within the dialog, since a lookup by name takes the first
 * match.
 */
#pragma once

#include <QString>

namespace features::void_confirm::object_names {
inline const QString dialog = QStringLiteral("voidConfirm");
inline const QString title = QStringLiteral("voidConfirm.title");
inline const QString explanation = QStringLiteral("voidConfirm.explanation");
inline const QString warning = QStringLiteral("voidConfirm.warning");
// Reason 4, for example, becomes "voidConfirm.reason.4".
inline const QString reasonPrefix = QStringLiteral("voidConfirm.reason.");  // + the reason's index
inline const QString otherReason = QStringLiteral("voidConfirm.otherReason");
inline const QString pin = QStringLiteral("voidConfirm.pin");
inline const QString error = QStringLiteral("voidConfirm.error");
inline const QString keep = QStringLiteral("voidConfirm.keep");
inline const QString confirm = QStringLiteral("voidConfirm.confirm");
}  // namespace features::void_confirm::object_names
