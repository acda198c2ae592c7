/*
 * Gives fixed strings to the menu screen, the category dialog, the item form and the online prices
 * sheet, which set them on widgets as Qt object names. A lookup such as findChild then finds a
 * control by the same string, so both sides must agree on the exact text. The part before the dot
 * names the screen or dialog that holds the control, and a bare name stands for that screen or
 * dialog itself. The constants are inline, so several source files can include them and share one
 * definition.
 */
#pragma once

// The object names of the menu screens' controls, as tests and people drive them.
namespace features::menu::names {

inline constexpr const char *screen = "menu";
inline constexpr const char *addCategory = "menu.addCategory";
inline constexpr const char *search = "menu.search";
inline constexpr const char *categories = "menu.categories";
inline constexpr const char *categoryHint = "menu.categoryHint";
inline constexpr const char *grid = "menu.grid";
inline constexpr const char *empty = "menu.empty";
inline constexpr const char *addItem = "menu.addItem";
inline constexpr const char *refresh = "menu.refresh";

inline constexpr const char *categoryDialog = "categoryDialog";
inline constexpr const char *categoryName = "categoryDialog.name";
inline constexpr const char *categoryStation = "categoryDialog.station";
inline constexpr const char *categoryStations = "categoryDialog.stations";
inline constexpr const char *categoryInstructions = "categoryDialog.instructions";
inline constexpr const char *categoryInstruction = "categoryDialog.instruction";
inline constexpr const char *categoryAddInstruction = "categoryDialog.addInstruction";
inline constexpr const char *categoryIcons = "categoryDialog.icons";
inline constexpr const char *categoryPreview = "categoryDialog.preview";
inline constexpr const char *categorySave = "categoryDialog.save";
inline constexpr const char *categoryCancel = "categoryDialog.cancel";
inline constexpr const char *categoryDelete = "categoryDialog.delete";

// The menu pictures look this name up as a plain literal, not through the constant, and skip their
// scrolling when no widget carries it. A new text here has to be repeated there.
inline constexpr const char *itemForm = "itemForm";
inline constexpr const char *itemPhoto = "itemForm.photo";
inline constexpr const char *itemRemovePhoto = "itemForm.removePhoto";
inline constexpr const char *itemName = "itemForm.name";
inline constexpr const char *itemNameAr = "itemForm.nameAr";
inline constexpr const char *itemShortCode = "itemForm.shortCode";
inline constexpr const char *itemStation = "itemForm.station";
inline constexpr const char *itemPrice = "itemForm.price";
inline constexpr const char *itemParcel = "itemForm.parcelPrice";
inline constexpr const char *itemOnlinePrices = "itemForm.onlinePrices";
inline constexpr const char *itemCategory = "itemForm.category";
inline constexpr const char *itemAddVariation = "itemForm.addVariation";
inline constexpr const char *itemAddAddOn = "itemForm.addAddOn";
inline constexpr const char *itemCombo = "itemForm.combo";
inline constexpr const char *itemUpsell = "itemForm.upsell";
inline constexpr const char *itemVeg = "itemForm.veg";
inline constexpr const char *itemNonVeg = "itemForm.nonVeg";
inline constexpr const char *itemPopular = "itemForm.popular";
inline constexpr const char *itemAvailable = "itemForm.available";
inline constexpr const char *itemTrackStock = "itemForm.trackStock";
inline constexpr const char *itemStock = "itemForm.stock";
inline constexpr const char *itemSave = "itemForm.save";
inline constexpr const char *itemDelete = "itemForm.delete";

// Names that depend on a channel or a price row are not constants: the sheet builds them while
// drawing, as in "onlinePrices.field.<key>" or "onlinePrices.channel.<channel>".
inline constexpr const char *onlinePrices = "onlinePrices";
inline constexpr const char *onlinePricesClose = "onlinePrices.close";
inline constexpr const char *onlinePricesFill = "onlinePrices.fill";
// Sits inside the warning card, so it exists only while the shown channel has one price for all
// sizes.
inline constexpr const char *onlinePricesSplit = "onlinePrices.split";
inline constexpr const char *onlinePricesWarning = "onlinePrices.warning";

}  // namespace features::menu::names
