/*
 * Keeps the object names of the purchase controls in one place, so the code that sets a name and
 * the code that looks it up use the same string. Fixed controls have a constant, while bills and
 * entry rows get their names from small functions that add a number or an index. EntryRowCard
 * names its controls through row(). A lookup by object name finds nothing when the strings differ,
 * and the compiler cannot notice that.
 */
#pragma once

// The controls tests and people drive, as `<screen>.<control>`.

#include <QString>

namespace features::purchases::names {

// Each name is written out in full, as QStringLiteral takes only a literal; a new prefix therefore
// has to be changed in every line that carries it. Being inline, a constant is one object shared
// by all files that include this header.
inline const QString purchases = QStringLiteral("purchases");
inline const QString tabs = QStringLiteral("purchases.tabs");
inline const QString newPurchase = QStringLiteral("purchases.newPurchase");
inline const QString search = QStringLiteral("purchases.search");
inline const QString clearSearch = QStringLiteral("purchases.clearSearch");
inline const QString categories = QStringLiteral("purchases.categories");
inline const QString message = QStringLiteral("purchases.message");
// "purchases.bill.<number>"
inline QString bill(const QString &number) { return QStringLiteral("purchases.bill.") + number; }

inline const QString detail = QStringLiteral("purchaseDetail");
inline const QString detailEdit = QStringLiteral("purchaseDetail.edit");

// The constant and its string do not always match word for word: here the string ends in month, so
// search for the string as well when renaming.
inline const QString monthTitle = QStringLiteral("purchases.month");
inline const QString previousMonth = QStringLiteral("purchases.previousMonth");
inline const QString nextMonth = QStringLiteral("purchases.nextMonth");
inline const QString totalToPay = QStringLiteral("purchases.totalToPay");

// From here on the prefix is that of the entry screen, which the names built by row() share.
inline const QString entry = QStringLiteral("purchaseEntry");
inline const QString supplier = QStringLiteral("purchaseEntry.supplier");
inline const QString invoiceNo = QStringLiteral("purchaseEntry.invoiceNo");
inline const QString date = QStringLiteral("purchaseEntry.date");
inline const QString credit = QStringLiteral("purchaseEntry.credit");
inline const QString cash = QStringLiteral("purchaseEntry.cash");
inline const QString paidFromTill = QStringLiteral("purchaseEntry.paidFromTill");
inline const QString inclusive = QStringLiteral("purchaseEntry.inclusive");
inline const QString exclusive = QStringLiteral("purchaseEntry.exclusive");
inline const QString creditDays = QStringLiteral("purchaseEntry.creditDays");
inline const QString addRow = QStringLiteral("purchaseEntry.addRow");
inline const QString billDiscount = QStringLiteral("purchaseEntry.billDiscount");
inline const QString remarks = QStringLiteral("purchaseEntry.remarks");
inline const QString save = QStringLiteral("purchaseEntry.save");
inline const QString subtotal = QStringLiteral("purchaseEntry.subtotal");
inline const QString afterDiscount = QStringLiteral("purchaseEntry.afterDiscount");
inline const QString taxLabel = QStringLiteral("purchaseEntry.taxLabel");
inline const QString tax = QStringLiteral("purchaseEntry.tax");
inline const QString taxSplit = QStringLiteral("purchaseEntry.taxSplit");
inline const QString grandTotal = QStringLiteral("purchaseEntry.grandTotal");
// "purchaseEntry.row<i>.<field>": item, pick, taxChip, delete, qty, unit, category, unitCost, discount, total
inline QString row(int index, const char *field) {
    // The index is used as given, with no dot before it: row(2, "qty") gives
    // purchaseEntry.row2.qty. The field is not checked against the list above, so a misspelt one
    // still yields a name.
    return QStringLiteral("purchaseEntry.row%1.%2").arg(index).arg(QLatin1String(field));
}

// The pickers and the small forms for a new supplier or category have prefixes of their own, not
// the entry screen's.
inline const QString itemPicker = QStringLiteral("itemPicker");
inline const QString itemSearch = QStringLiteral("itemPicker.search");
inline const QString newItem = QStringLiteral("itemPicker.newItem");
inline const QString supplierPicker = QStringLiteral("supplierPicker");
inline const QString supplierSearch = QStringLiteral("supplierPicker.search");
inline const QString newSupplier = QStringLiteral("supplierPicker.newSupplier");
inline const QString newSupplierName = QStringLiteral("newSupplier.name");
inline const QString newSupplierPhone = QStringLiteral("newSupplier.phone");
inline const QString newSupplierAdd = QStringLiteral("newSupplier.add");
inline const QString newSupplierCancel = QStringLiteral("newSupplier.cancel");
inline const QString newCategoryName = QStringLiteral("newCategory.name");
inline const QString newCategoryAdd = QStringLiteral("newCategory.add");
inline const QString newCategoryCancel = QStringLiteral("newCategory.cancel");

}  // namespace features::purchases::names
