/*
 * Fixed name strings for the update dialog and its parts, each part's name being the dialog's name
 * plus a dotted suffix.
 */
#pragma once

#include <QString>

namespace update_names {
inline const QString dialog = QStringLiteral("update");
inline const QString title = QStringLiteral("update.title");
inline const QString message = QStringLiteral("update.message");
inline const QString notes = QStringLiteral("update.notes");
inline const QString later = QStringLiteral("update.later");
inline const QString download = QStringLiteral("update.download");
}  // namespace update_names
