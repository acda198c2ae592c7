/*
 * Holds the stock area's fixed lists and its rules for showing, reading and judging quantities.
 * The category names tie the lists together: the icon and common item lookups use them as exact,
 * case-sensitive keys and have a fallback for names they lack. The lists are function-local
 * statics handed out by reference, so callers share one copy. Numbers go out through qtyStr() or
 * qtyFixed() and come in through parseDecimal().
 */
#include "features/inventory/inventory_constants.h"

#include "core/utils/number_format.h"

#include <QHash>

#include <cmath>

namespace features::inventory {

const QStringList &inventoryCategories() {
    static const QStringList categories = {QStringLiteral("Vegetables"), QStringLiteral("Grocery"),
                                           QStringLiteral("Meat"),       QStringLiteral("Dairy"),
                                           QStringLiteral("Spices"),     QStringLiteral("Beverages"),
                                           QStringLiteral("Other")};
    return categories;
}

// "Other" has no entry of its own, so it gets the general inventory icon, as does a name outside
// the list.
Icon::Name inventoryCategoryIcon(const QString &category) {
    static const QHash<QString, Icon::Name> icons = {
        {QStringLiteral("Vegetables"), Icon::eco},        {QStringLiteral("Grocery"), Icon::shoppingBasket},
        {QStringLiteral("Meat"), Icon::setMeal},          {QStringLiteral("Dairy"), Icon::egg},
        {QStringLiteral("Spices"), Icon::localFireDepartment}, {QStringLiteral("Beverages"), Icon::localDrink},
    };
    return icons.value(category, Icon::inventory);
}

const QStringList &commonItems(const QString &category) {
    static const QHash<QString, QStringList> items = {
        {QStringLiteral("Vegetables"),
         {"Tomato", "Onion", "Potato", "Carrot", "Beans", "Cabbage", "Cauliflower", "Brinjal", "Ladies Finger",
          "Capsicum", "Green Chilli", "Ginger", "Garlic", "Coriander Leaves", "Curry Leaves", "Mint", "Lemon",
          "Cucumber", "Beetroot", "Drumstick", "Spinach", "Peas", "Mushroom", "Sweet Corn"}},
        {QStringLiteral("Grocery"),
         {"Rice", "Wheat Flour", "Sugar", "Salt", "Cooking Oil", "Toor Dal", "Urad Dal", "Moong Dal", "Chana Dal",
          "Besan", "Rava", "Maida", "Tamarind", "Jaggery", "Tea Powder", "Coffee Powder", "Vermicelli", "Poha",
          "Papad", "Coconut", "Cashew", "Groundnut"}},
        {QStringLiteral("Meat"), {"Chicken", "Mutton", "Fish", "Prawns", "Egg", "Beef", "Country Chicken"}},
        {QStringLiteral("Dairy"), {"Milk", "Curd", "Butter", "Ghee", "Paneer", "Cheese", "Fresh Cream"}},
        {QStringLiteral("Spices"),
         {"Chilli Powder", "Turmeric", "Coriander Powder", "Garam Masala", "Cumin", "Mustard", "Black Pepper",
          "Cardamom", "Cloves", "Cinnamon", "Bay Leaf", "Fennel", "Asafoetida", "Fenugreek", "Star Anise"}},
        {QStringLiteral("Beverages"), {"Water Can", "Soft Drink", "Soda", "Juice", "Buttermilk", "Mineral Water"}},
    };
    // The function returns a reference, so the empty result must be a static as well. constFind()
    // is used because value() would return a temporary copy, and a reference to that would dangle.
    static const QStringList none;
    const auto found = items.constFind(category);
    return found == items.constEnd() ? none : *found;
}

const QStringList &inventoryUnits() {
    static const QStringList units = {QStringLiteral("kg"),  QStringLiteral("g"),      QStringLiteral("L"),
                                      QStringLiteral("mL"),  QStringLiteral("pcs"),    QStringLiteral("packet"),
                                      QStringLiteral("bottle")};
    return units;
}

namespace {

// The finite check comes first because infinity equals its own rounding and would otherwise pass
// as whole.
bool isWhole(double value) {
    return std::isfinite(value) && value == std::round(value);
}

}  // namespace

// Shows up to two decimals without trailing zeros: 2.5 becomes "2.50", then "2.5".
QString qtyStr(double quantity) {
    if (isWhole(quantity)) return fmt::fixed(quantity, 0);
    QString text = fmt::fixed(quantity, 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // Zeros go before the point, and the point stops that loop from eating whole digits: 99.999
    // gives "100.00", then "100.", then "100".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // A tiny negative such as -0.001 can round to "-0.00" and be cut down to "-0"; it is shown as
    // plain zero.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

// Unlike qtyStr(), keeps both decimals when there is a fraction: 3 gives "3" and 2.5 gives "2.50".
QString qtyFixed(double quantity) {
    return fmt::fixed(quantity, isWhole(quantity) ? 0 : 2);
}

QString rateField(double rate) {
    return qtyFixed(rate);
}

// A threshold of 0 turns the check off, even for an item with nothing left. Reaching the threshold
// counts as low: 5 left with a threshold of 5 is low.
bool isLow(const InventoryItem &item) {
    return item.lowThreshold > 0 && item.quantity <= item.lowThreshold;
}

// Returns nothing for input it refuses, so a typed 0 stays distinct from an empty field. A result
// is zero or more, as signs are refused; a caller that needs more than zero must check that
// itself.
std::optional<double> parseDecimal(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Digits with at most one point and at least one digit; no signs, exponents or blanks.
    int points = 0;
    int digits = 0;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return std::nullopt;
    }
    // "1.2.3" fails on its two points and "." on having no digit, while ".5" goes on to be
    // converted.
    if (points > 1 || digits == 0) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace features::inventory
