/*
 * Gathers the object names of the inventory widgets in one place, so that the code that sets a
 * name and the code that looks it up use the same text. Fixed controls have constants, and rows
 * that repeat per record have functions that append the record's id to a prefix. The texts are
 * what a lookup outside the program sees, so changing one breaks such lookups even though
 * everything still compiles.
 */
#pragma once

// The `<screen>.<control>` names of the stock screens, for tests and the automation endpoint.

#include <QString>

namespace features::inventory::names {

// The names here are short and general, such as screen, empty and print, so callers keep the
// names:: qualifier in front of them.
inline const QString screen = QStringLiteral("inventory");
inline const QString print = QStringLiteral("inventory.print");
inline const QString share = QStringLiteral("inventory.share");
inline const QString requests = QStringLiteral("inventory.requests");
inline const QString badge = QStringLiteral("inventory.badge");
inline const QString addItem = QStringLiteral("inventory.addItem");
inline const QString stockValue = QStringLiteral("inventory.stockValue");
inline const QString usedToday = QStringLiteral("inventory.usedToday");
inline const QString chips = QStringLiteral("inventory.chips");
inline const QString empty = QStringLiteral("inventory.empty");
// "inventory.tile.<item id>", with ".use" and ".add" for its buttons.
inline QString tile(const QString &id) { return QStringLiteral("inventory.tile.") + id; }

// Both modes of the quantity sheet share these names. The rate and preview widgets are made in add
// mode only, so a lookup for them finds nothing in use mode.
inline const QString qtySheet = QStringLiteral("qtySheet");
inline const QString qtyQuantity = QStringLiteral("qtySheet.quantity");
inline const QString qtyRate = QStringLiteral("qtySheet.rate");
inline const QString qtyNote = QStringLiteral("qtySheet.note");
inline const QString qtyPreview = QStringLiteral("qtySheet.preview");
inline const QString qtySave = QStringLiteral("qtySheet.save");

inline const QString itemForm = QStringLiteral("itemForm");
inline const QString formCategories = QStringLiteral("itemForm.categories");
inline const QString formCommon = QStringLiteral("itemForm.common");
inline const QString formName = QStringLiteral("itemForm.name");
inline const QString formQuantity = QStringLiteral("itemForm.quantity");
inline const QString formUnit = QStringLiteral("itemForm.unit");
inline const QString formRate = QStringLiteral("itemForm.rate");
// The text ends in lowAlert while the constant is formLow; search for both when renaming.
inline const QString formLow = QStringLiteral("itemForm.lowAlert");
inline const QString formNote = QStringLiteral("itemForm.note");
inline const QString formSave = QStringLiteral("itemForm.save");
inline const QString formDelete = QStringLiteral("itemForm.delete");
inline const QString formNewCategory = QStringLiteral("itemForm.newCategory");
// The dialog is a root of its own, so its field is not under the itemForm prefix.
inline const QString newCategoryDialog = QStringLiteral("newCategoryDialog");
inline const QString newCategoryName = QStringLiteral("newCategoryDialog.name");

// The history screen shows at most one of notFound and empty: the first when the item is gone, the
// second when it exists but has no movements.
inline const QString history = QStringLiteral("itemHistory");
inline const QString historyEdit = QStringLiteral("itemHistory.edit");
inline const QString historyNotFound = QStringLiteral("itemHistory.notFound");
inline const QString historyEmpty = QStringLiteral("itemHistory.empty");

inline const QString requestsScreen = QStringLiteral("stockRequests");
inline const QString requestsPrint = QStringLiteral("stockRequests.print");
inline const QString requestsShare = QStringLiteral("stockRequests.share");
inline const QString requestsEmpty = QStringLiteral("stockRequests.empty");
// "stockRequests.card.<request id>", with ".fulfil" and ".reject".
inline QString requestCard(const QString &id) { return QStringLiteral("stockRequests.card.") + id; }

// These constants start with kitchen but their texts start with requestStock, which keeps them
// apart from the stockRequests names above.
inline const QString kitchenRequest = QStringLiteral("requestStock");
inline const QString kitchenSend = QStringLiteral("requestStock.send");
inline const QString kitchenEmpty = QStringLiteral("requestStock.empty");
// "requestStock.qty.<item id>".
inline QString kitchenQty(const QString &id) { return QStringLiteral("requestStock.qty.") + id; }

}  // namespace features::inventory::names
