/*
 * Converts menu records between their structs, the cloud document map and the box form, and holds
 * the small rules for copying, selling and routing them. One field table per record, a lambda that
 * pairs box number, document key and rules with a struct member, is handed to the record_fields
 * functions for both forms, so reading and writing follow the same list. Variations and add-ons
 * are nested in an item through their adapters. Fields that need their own conversion, channel
 * prices and stock, bring a form type with them.
 */
#include "models/menu.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

#include <cmath>

namespace {

using box::RecordReader;
using box::Value;
using namespace record_fields;

// --- channel prices ---------------------------------------------------------------------

Value channelPricesToBox(const ChannelPrices &prices) {
    // Channels and prices become a box map of key and value pairs, in the sorted key order of
    // QMap.
    box::ValueMap out;
    out.reserve(prices.size());
    for (auto it = prices.cbegin(); it != prices.cend(); ++it) out.emplace_back(Value(it.key()), Value(it.value()));
    return Value(std::move(out));
}

ChannelPrices channelPricesFromBox(const RecordReader &reader, uint8_t index, const char *what) {
    ChannelPrices out;
    const Value *v = reader.find(index);
    // A record without this field reads as having no channel prices, not as an error.
    if (!v) return out;
    for (const auto &[key, price] : v->toMap(what)) {
        // A price held as an integer is widened, so 12 reads as 12.0; toReal handles the other
        // kinds.
        const double amount =
            price.kind() == Value::Kind::Integer ? static_cast<double>(price.toInteger()) : price.toReal(what);
        out.insert(key.toText(what), amount);
    }
    return out;
}

QVariantMap channelPricesToMap(const ChannelPrices &prices) {
    QVariantMap out;
    for (auto it = prices.cbegin(); it != prices.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

ChannelPrices channelPricesFromMap(const MapReader &reader, const QString &key) {
    ChannelPrices out;
    const QVariantMap map = reader.map(key);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // One price that is not a number fails the whole map, and the error names the outer key,
        // not the channel.
        if (!isNumber(*it)) reader.fail(key, "a map of numbers");
        out.insert(it.key(), it->toDouble());
    }
    return out;
}

// Blank text counts as none: "  Grill " gives "Grill", while "   " gives none.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Portions left: a whole number, or a real cut toward zero; a real that names no count fails.
std::optional<int64_t> stockOf(const RecordReader &r, uint8_t index) {
    const Value *v = r.find(index);
    // None means that stock is not tracked, which differs from a stored 0.
    if (!v) return std::nullopt;
    if (v->kind() == Value::Kind::Integer) return v->toInteger();
    const double d = std::trunc(v->toReal(MenuItemAdapter::name));
    // The range is tested before the cast, which is undefined for NaN or a value beyond int64_t. A
    // stored 3.7 has become 3 by now and passes.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw box::ReadError("MenuItem field 15: stock out of range");
    return static_cast<int64_t>(d);
}

// An empty change keeps the field. Where the field is itself optional, T is that optional type, so
// a change holding an empty value clears the field.
template <typename T>
void apply(T &field, const std::optional<T> &change) {
    if (change) field = *change;
}

// --- field forms of the menu ------------------------------------------------------------

struct ChannelPricesForm : Form {
    // Replaces both directions of both forms, since a price map needs its own conversion
    // everywhere.
    static QVariant toMap(const ChannelPrices &p) { return channelPricesToMap(p); }
    static ChannelPrices fromMap(const MapReader &r, const char *key) { return channelPricesFromMap(r, key); }
    static Value toBox(const ChannelPrices &p) { return channelPricesToBox(p); }
    static ChannelPrices fromBox(const RecordReader &r, uint8_t index, const char *recordName) {
        return channelPricesFromBox(r, index, recordName);
    }
};

// Portions left: a fractional count in a document is cut toward zero.
struct StockForm : Form {
    // Only the two reads are defined here. The box read drops the record name because stockOf uses
    // the MenuItem name itself.
    static std::optional<int64_t> fromMap(const MapReader &r, const char *key) { return r.optionalTruncated(key); }
    static std::optional<int64_t> fromBox(const RecordReader &r, uint8_t index, const char *) {
        return stockOf(r, index);
    }
};

// Variations and add-ons share one shape. An add-on takes any plain value as its id and name
// and any number as its box price, and writes channel prices only when it has some.
constexpr auto pricedFields(unsigned textRule, unsigned priceRule, unsigned channelRule) {
    // The rules are captured by value, so the returned lambda can be kept as a constant after this
    // call ends. `p` is generic, which lets one table serve both structs as long as their member
    // names match.
    return [=](auto &p, auto &&field) {
        field({0, "id", required | textRule}, p.id);
        field({1, "name", required | textRule}, p.name);
        field({2, "price", required | priceRule}, p.price);
        field({3, "parcelPrice"}, p.parcelPrice);
        field({4, "channelPrice", channelRule}, p.channelPrice, ChannelPricesForm{});
    };
}
// The arguments are the rules for texts, price and channel prices, in that order.
constexpr auto variationFields = pricedFields(plain, realOnly, plain);
constexpr auto addOnFields = pricedFields(looseForm, plain, omitUnset);

// The item's fields in the box form's order of writing. Its times are kept in the box only; a
// document read takes the time of reading.
constexpr auto menuItemFields = [](auto &m, auto &&field) {
    // The number is the field's key in the box form and the text its key in the document. Both are
    // stored with the data, so changing or reusing one would make existing records read wrongly.
    field({0, "id", required}, m.id);
    field({1, "name", required}, m.name);
    field({2, "price", required | realOnly}, m.price);
    field({3, "categoryId", required}, m.categoryId);
    field({4, "isVeg", required}, m.isVeg, true);
    field({5, "isPopular", required}, m.isPopular);
    field({6, "isActive", required}, m.isActive, true);
    // With no document key, a map read leaves both times at the DateTime::now() that a new
    // MenuItem starts with.
    field({7, nullptr, required}, m.createdAt);
    field({8, nullptr, required}, m.updatedAt);
    field({9, "mealTimes"}, m.mealTimes, MenuItem::defaultMealTimes());
    field({10, "imagePath"}, m.imagePath);
    field({11, "sortOrder"}, m.sortOrder);
    // Each variation passes through its own adapter, so a change to variationFields also changes
    // what is stored inside items.
    field({12, "variations"}, m.variations, nested<MenuVariationAdapter>);
    field({13, "parcelPrice"}, m.parcelPrice);
    field({14, "isAvailable"}, m.isAvailable, true);
    // The number 15 is repeated in the error text of stockOf; change them together.
    field({15, "stock"}, m.stock, StockForm{});
    field({16, "addOns"}, m.addOns, nested<AddOnAdapter>);
    field({17, "isCombo"}, m.isCombo);
    field({18, "comboItemIds"}, m.comboItemIds);
    field({19, "nameAr"}, m.nameAr);
    field({20, "shortCode"}, m.shortCode);
    field({21, "suggestedItemIds"}, m.suggestedItemIds);
    field({22, "channelPrice"}, m.channelPrice, ChannelPricesForm{});
    field({23, "upsellEnabled"}, m.upsellEnabled);
    field({24, "counter"}, m.counter);
};

constexpr auto categoryFields = [](auto &c, auto &&field) {
    // These numbers are separate from those of the menu item: 5 is the counter here and isPopular
    // there.
    field({0, "id", required}, c.id);
    field({1, "name", required}, c.name);
    field({2, "emoji", required}, c.emoji, Category::defaultEmoji());
    field({3, "sortOrder", required}, c.sortOrder);
    field({4, "isActive", required}, c.isActive, true);
    field({5, "counter"}, c.counter);
    field({6, "instructions"}, c.instructions);
};

}  // namespace

// --- MenuVariation / AddOn --------------------------------------------------------------

QVariantMap MenuVariation::toMap() const {
    return record_fields::toMap(*this, variationFields);
}

MenuVariation MenuVariation::fromMap(const QVariantMap &map) {
    MenuVariation v;
    // The temporary reader refers to `map`, which outlives the call. The label stands in for a
    // document name in errors, as a variation has no document of its own.
    record_fields::readMap(v, variationFields, MapReader(map, QStringLiteral("variation")));
    return v;
}

QVariantMap AddOn::toMap() const {
    return record_fields::toMap(*this, addOnFields);
}

AddOn AddOn::fromMap(const QVariantMap &map) {
    AddOn a;
    record_fields::readMap(a, addOnFields, MapReader(map, QStringLiteral("add-on")));
    return a;
}

// Writing and reading use the same table as the map form, so a new field is added in one place.
box::RecordBody MenuVariationAdapter::write(const MenuVariation &v) {
    return record_fields::writeBox(v, variationFields, typeId);
}
MenuVariation MenuVariationAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<MenuVariation>(variationFields, body, name);
}

box::RecordBody AddOnAdapter::write(const AddOn &a) {
    return record_fields::writeBox(a, addOnFields, typeId);
}
AddOn AddOnAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<AddOn>(addOnFields, body, name);
}

// --- MenuItem ---------------------------------------------------------------------------

MenuItem MenuItem::copyWith(const Changes &c) const {
    // Starting from a full copy means that a member without an apply line below keeps its old
    // value; a new field in Changes needs its own line here.
    MenuItem m = *this;
    apply(m.name, c.name);
    apply(m.nameAr, c.nameAr);
    apply(m.price, c.price);
    apply(m.parcelPrice, c.parcelPrice);
    apply(m.categoryId, c.categoryId);
    apply(m.isVeg, c.isVeg);
    apply(m.isPopular, c.isPopular);
    apply(m.isAvailable, c.isAvailable);
    // A change holding 0 marks the item out of stock, one holding no number stops tracking, and no
    // change keeps the count.
    apply(m.stock, c.stockCount);
    apply(m.mealTimes, c.mealTimes);
    apply(m.imagePath, c.imagePath);
    apply(m.variations, c.variations);
    apply(m.addOns, c.addOns);
    apply(m.isCombo, c.isCombo);
    apply(m.comboItemIds, c.comboItemIds);
    apply(m.shortCode, c.shortCode);
    apply(m.suggestedItemIds, c.suggestedItemIds);
    apply(m.upsellEnabled, c.upsellEnabled);
    apply(m.counter, c.counter);
    apply(m.channelPrice, c.channelPrice);
    // Set even when no change was given. Since == compares updatedAt too, such a copy usually
    // differs from its source.
    m.updatedAt = DateTime::now();
    return m;
}

bool MenuItem::sellable() const {
    // Untracked stock does not block a sale; a count of 0 or below does.
    return isActive && isAvailable && (!stock || *stock > 0);
}

std::optional<QString> MenuItem::stationWith(const std::optional<QString> &categoryCounter) const {
    // A blank counter on the item does not hide the category's: "  " with a category counter of "
    // Grill " gives "Grill".
    if (auto own = trimmedOrNone(counter)) return own;
    return trimmedOrNone(categoryCounter);
}

const QStringList &MenuItem::mapKeys() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList keys = record_fields::mapKeys<MenuItem>(menuItemFields);
    return keys;
}

QVariantMap MenuItem::toMap() const {
    return record_fields::toMap(*this, menuItemFields);
}

MenuItem MenuItem::fromMap(const QVariantMap &map, const QString &documentId) {
    const MapReader r(map, QStringLiteral("menu_items/") + documentId);
    MenuItem m;
    record_fields::readMap(m, menuItemFields, r);
    // has is false for a null as well, so a document with "id" null also takes the document id.
    // This comes after readMap, which walks over m.id itself.
    if (!r.has("id")) m.id = documentId;
    return m;
}

box::RecordBody MenuItemAdapter::write(const MenuItem &m) {
    return record_fields::writeBox(m, menuItemFields, typeId);
}

MenuItem MenuItemAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<MenuItem>(menuItemFields, body, name);
}

// --- Category ---------------------------------------------------------------------------

Category Category::copyWith(const QString &newName, const QString &newEmoji, const std::optional<QString> &newCounter,
                            const QStringList &newInstructions) const {
    // id, sortOrder and isActive carry over from the copy. Unlike in MenuItem::copyWith, all four
    // arguments are written, so a caller must pass the old value to keep it.
    Category c = *this;
    c.name = newName;
    c.emoji = newEmoji;
    c.counter = newCounter;
    c.instructions = newInstructions;
    return c;
}

const QStringList &Category::mapKeys() {
    static const QStringList keys = record_fields::mapKeys<Category>(categoryFields);
    return keys;
}

QVariantMap Category::toMap() const {
    return record_fields::toMap(*this, categoryFields);
}

Category Category::fromMap(const QVariantMap &map, const QString &documentId) {
    const MapReader r(map, QStringLiteral("categories/") + documentId);
    Category c;
    record_fields::readMap(c, categoryFields, r);
    // Same rule as for menu items: the document id stands in only when the map holds no id.
    if (!r.has("id")) c.id = documentId;
    return c;
}

box::RecordBody CategoryAdapter::write(const Category &c) {
    return record_fields::writeBox(c, categoryFields, typeId);
}

// The adapter's name is passed along to the reader, while the write side passes the type id.
Category CategoryAdapter::read(const box::RecordBody &body) {
    return record_fields::readBox<Category>(categoryFields, body, name);
}
