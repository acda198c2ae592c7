/*
 * Keeps the widget object names of the delivery dialog, the saved-customer picker and the credit
 * dialog in one place. Parts are named after their dialog with a dotted suffix, so a name also
 * tells where the widget stands.
 */
#pragma once

#include <QString>

namespace features::cashier::customer_names {

// Inline constants give the including sources one shared object instead of a copy each.
inline const QString deliveryDialog = QStringLiteral("deliveryDialog");
inline const QString deliverySearch = QStringLiteral("deliveryDialog.searchSaved");
inline const QString deliveryPhone = QStringLiteral("deliveryDialog.phone");
inline const QString deliveryName = QStringLiteral("deliveryDialog.name");
inline const QString deliveryAddress = QStringLiteral("deliveryDialog.address");
inline const QString deliveryReturning = QStringLiteral("deliveryDialog.returning");
inline const QString deliverySave = QStringLiteral("deliveryDialog.save");
inline const QString deliveryCancel = QStringLiteral("deliveryDialog.cancel");

inline const QString picker = QStringLiteral("customerPicker");
// The line edit inside the search field takes this name with ".input" added.
inline const QString pickerSearch = QStringLiteral("customerPicker.search");
inline const QString pickerLoading = QStringLiteral("customerPicker.loading");
inline const QString pickerEmpty = QStringLiteral("customerPicker.empty");
// Completed with the row's position from 0: the first row shown is customerPicker.row0, whichever
// customer that is.
inline const QString pickerRowPrefix = QStringLiteral("customerPicker.row");

inline const QString creditDialog = QStringLiteral("creditDialog");
inline const QString creditPhone = QStringLiteral("creditDialog.phone");
inline const QString creditName = QStringLiteral("creditDialog.name");
inline const QString creditReturning = QStringLiteral("creditDialog.returning");
inline const QString creditBalance = QStringLiteral("creditDialog.balance");
inline const QString creditSave = QStringLiteral("creditDialog.save");
inline const QString creditCancel = QStringLiteral("creditDialog.cancel");

}  // namespace features::cashier::customer_names
