#pragma once

// What the cashier's menu grid shows and does, as plain functions over the menu lists: the
// visible rail and cards, the search, the Enter rule, where a tap leads, the columns, and the
// drag reorders worked out on the full lists.

#include "models/menu.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace features::cashier {

struct CurrentOrder;

using MenuList = std::vector<MenuItem>;
using CategoryList = std::vector<Category>;

// The rail selection that shows the menu's own popular items.
inline const QString kPopularSelection = QStringLiteral("__popular__");

// Available, with no stock count or one above 0.
bool isSellable(const MenuItem &item);

struct MenuGridView {
    CategoryList rail;  // categories with something of the meal period (all without one)
    MenuList items;     // the cards, in menu order or, while searching, in rank order
    bool operator==(const MenuGridView &) const = default;
};

// The rail and the cards for the meal period, the rail selection (none: all) and the search
// as typed. A search ignores rail and meal period and ranks the whole sellable menu.
MenuGridView menuGridViewOf(const MenuList &menu, const CategoryList &categories, const std::optional<QString> &meal,
                            const std::optional<QString> &selection, const QString &search);

// The selection after a tap on a rail tile (Popular: kPopularSelection, All: none, else the
// category id): tapping the selected tile returns to All.
std::optional<QString> railSelectionAfterTap(const std::optional<QString> &current,
                                             const std::optional<QString> &tapped);

// Enter in the search field: the top hit of the whole sellable menu, none for a blank text or
// no match (the text then stays).
std::optional<MenuItem> quickAddTarget(const MenuList &menu, const QString &search);

// Where adding an item goes next.
enum class AddStep { variationPicker, addOnsPicker, addNow, dialPad };
// A card tap: pickers first, then an immediate add (fast add) or the dial pad.
AddStep tapStepFor(const MenuItem &item, bool fastAdd);
// Enter on a top hit: pickers first, else an immediate add whatever fast add says.
AddStep enterStepFor(const MenuItem &item);

// The names of a combo's component items found in `menu`, in the combo's order; missing ones
// are left out.
QStringList comboComponentNames(const MenuItem &item, const MenuList &menu);
// The kitchen instructions of the category, empty when there is none.
QStringList categoryInstructions(const QString &categoryId, const CategoryList &categories);
// The category's emoji, the plate when the item's category is unknown.
QString categoryEmoji(const QString &categoryId, const CategoryList &categories);

// Columns of the card grid for the width it has: tablet width/120 held to 4..6, phone
// width/115 held to 3..4 (rounded halves away from zero).
int gridColumns(double width, bool tablet);

// The full menu with the dragged item moved to the index the target had before the removal;
// none when either is missing. Items the view hides keep their relative order.
std::optional<MenuList> reorderedMenu(const MenuList &full, const QString &draggedId, const QString &targetId);
// The full category list after a rail move from `oldIndex` to `newIndex` (a slot between the
// rail's tiles: above the old index it is lowered by one; past the end means the last tile).
std::optional<CategoryList> reorderedCategories(const CategoryList &full, const CategoryList &rail, int oldIndex,
                                                int newIndex);

// The card's badge: the quantities of the item's lines in the active parcel set.
int64_t quantityInActiveSet(const CurrentOrder &cart, const QString &itemId);

}  // namespace features::cashier
