/*
 * Gives the cashier screen, its pickers and the dial pad one set of object names, so that code
 * naming a widget and code looking it up share the same text. Fixed controls have constants, the
 * row constants are prefixes that take an index, and pills and dial keys get their names from the
 * two functions.
 */
#pragma once

#include <QString>

// The cashier screen's controls, as tests and people drive them.
namespace features::cashier::names {

// An inline variable has one definition across the program, so several sources can include this
// header without clashing at link time.
inline const QString kCashierScreen = QStringLiteral("cashier");
inline const QString kOrderEntry = QStringLiteral("cashier.orderEntry");
inline const QString kSearch = QStringLiteral("cashier.search");
inline const QString kSearchClear = QStringLiteral("cashier.searchClear");
inline const QString kGrid = QStringLiteral("cashier.grid");
inline const QString kNoItems = QStringLiteral("cashier.noItems");
inline const QString kRail = QStringLiteral("cashier.rail");
inline const QString kRailFixed = QStringLiteral("cashier.railFixed");  // Popular, All
inline const QString kRailCategories = QStringLiteral("cashier.railCategories");
inline const QString kBillBar = QStringLiteral("cashier.billBar");
inline const QString kBillBarItems = QStringLiteral("cashier.billBarItems");
inline const QString kBillSheet = QStringLiteral("cashier.billSheet");

inline const QString kTopBar = QStringLiteral("cashier.topBar");
// The value is "cashier.title", without the topBar part, so use the constant instead of deriving
// the text from its name.
inline const QString kTopBarTitle = QStringLiteral("cashier.title");
inline const QString kRefresh = QStringLiteral("cashier.refresh");
inline const QString kFullscreen = QStringLiteral("cashier.fullscreen");
// A pill: "cashier.pill.<name>" (meal values, "parcel", "delivery", "dining", "online",
// "parcelPay", "pending", "deliveries", "orders").
QString pillName(const QString &name);

inline const QString kVariationPicker = QStringLiteral("variationPicker");
inline const QString kVariationRow = QStringLiteral("variationPicker.row");  // + index
inline const QString kVariationCancel = QStringLiteral("variationPicker.cancel");
inline const QString kAddOnsPicker = QStringLiteral("addOnsPicker");
inline const QString kAddOnRow = QStringLiteral("addOnsPicker.row");  // + index
inline const QString kAddOnsCancel = QStringLiteral("addOnsPicker.cancel");
inline const QString kAddOnsConfirm = QStringLiteral("addOnsPicker.confirm");

// These share the "dialPad." prefix with the keys; a new constant must not start with
// "dialPad.key.", or it could collide with a result of dialKeyName().
inline const QString kDialPad = QStringLiteral("dialPad");
inline const QString kDialPadEntry = QStringLiteral("dialPad.entry");
inline const QString kDialPadSummary = QStringLiteral("dialPad.summary");
inline const QString kDialPadNote = QStringLiteral("dialPad.note");
inline const QString kDialPadAdd = QStringLiteral("dialPad.add");
// A key: "dialPad.key.<label>" ("0".."9", "x", "back").
QString dialKeyName(const QString &key);

}  // namespace features::cashier::names
