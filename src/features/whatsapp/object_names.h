/*
 * Holds the object names of the bill dialog's widgets, so that the dialog that sets them and the
 * code that finds them by name use the same strings.
 */
#pragma once

#include <QString>

namespace features::whatsapp::object_names {
inline const QString billDialog = QStringLiteral("whatsappBill");
inline const QString billTitle = QStringLiteral("whatsappBill.title");
inline const QString billPrompt = QStringLiteral("whatsappBill.prompt");
inline const QString billPhone = QStringLiteral("whatsappBill.phone");
inline const QString billError = QStringLiteral("whatsappBill.error");
inline const QString billCancel = QStringLiteral("whatsappBill.cancel");
inline const QString billSend = QStringLiteral("whatsappBill.send");
}  // namespace features::whatsapp::object_names
