#include "models/menu.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

#include <cmath>

namespace {

using box::RecordReader;
using box::RecordWriter;
using box::Value;

// --- channel prices ---------------------------------------------------------------------

Value channelPricesToBox(const ChannelPrices &prices) {
    box::ValueMap out;
    out.reserve(prices.size());
    for (auto it = prices.cbegin(); it != prices.cend(); ++it) out.emplace_back(Value(it.key()), Value(it.value()));
    return Value(std::move(out));
}

ChannelPrices channelPricesFromBox(const RecordReader &reader, uint8_t index, const char *what) {
    ChannelPrices out;
    const Value *v = reader.find(index);
    if (!v) return out;
    for (const auto &[key, price] : v->toMap(what)) {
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
        if (!isNumber(*it)) reader.fail(key, "a map of numbers");
        out.insert(it.key(), it->toDouble());
    }
    return out;
}

// --- variations and add-ons share one shape ---------------------------------------------

template <typename T>
box::RecordBody writePriced(const T &p, uint8_t typeId) {
    RecordWriter w(typeId, 5);
    w.put(0, p.id)
        .put(1, p.name)
        .put(2, p.price)
        .put(3, Value::orAbsent(p.parcelPrice))
        .put(4, channelPricesToBox(p.channelPrice));
    return std::move(w).finish();
}

template <typename T>
T readPriced(const box::RecordBody &body, const char *name, bool priceMustBeReal) {
    RecordReader r(body, name);
    r.require({0, 1, 2});
    T p;
    p.id = r.text(0);
    p.name = r.text(1);
    p.price = priceMustBeReal ? r.real(2) : r.number(2);
    p.parcelPrice = r.optionalNumber(3);
    p.channelPrice = channelPricesFromBox(r, 4, name);
    return p;
}

template <typename T>
QVariantMap pricedToMap(const T &p, bool channelPriceAlways) {
    QVariantMap m{
        {"id", p.id},
        {"name", p.name},
        {"price", p.price},
        {"parcelPrice", mapval::orNull(p.parcelPrice)},
    };
    if (channelPriceAlways || !p.channelPrice.isEmpty()) m.insert("channelPrice", channelPricesToMap(p.channelPrice));
    return m;
}

template <typename T>
void readPrices(T &p, const MapReader &r) {
    p.price = r.amount("price");
    p.parcelPrice = r.optionalAmount("parcelPrice");
    p.channelPrice = channelPricesFromMap(r, "channelPrice");
}

template <typename T, typename ReadFn>
std::vector<T> mapsOf(const MapReader &r, const QString &key, ReadFn read) {
    std::vector<T> out;
    for (const QVariant &e : r.list(key))
        if (e.typeId() == QMetaType::QVariantMap) out.push_back(read(e.toMap()));
    return out;
}

template <typename T>
QVariantList mapsFrom(const std::vector<T> &records) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(records.size()));
    for (const T &r : records) out << r.toMap();
    return out;
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Portions left: a whole number, or a real cut toward zero; a real that names no count fails.
std::optional<int64_t> stockOf(const RecordReader &r, uint8_t index) {
    const Value *v = r.find(index);
    if (!v) return std::nullopt;
    if (v->kind() == Value::Kind::Integer) return v->toInteger();
    const double d = std::trunc(v->toReal(MenuItemAdapter::name));
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw box::ReadError("MenuItem field 15: stock out of range");
    return static_cast<int64_t>(d);
}

template <typename T>
void apply(T &field, const std::optional<T> &change) {
    if (change) field = *change;
}

}  // namespace

// --- MenuVariation / AddOn --------------------------------------------------------------

QVariantMap MenuVariation::toMap() const {
    return pricedToMap(*this, true);
}

MenuVariation MenuVariation::fromMap(const QVariantMap &map) {
    MapReader r(map, QStringLiteral("variation"));
    MenuVariation v;
    v.id = r.text("id");
    v.name = r.text("name");
    readPrices(v, r);
    return v;
}

QVariantMap AddOn::toMap() const {
    return pricedToMap(*this, false);
}

AddOn AddOn::fromMap(const QVariantMap &map) {
    MapReader r(map, QStringLiteral("add-on"));
    AddOn a;
    a.id = loose::text(r, "id");
    a.name = loose::text(r, "name");
    readPrices(a, r);
    return a;
}

box::RecordBody MenuVariationAdapter::write(const MenuVariation &v) {
    return writePriced(v, typeId);
}
MenuVariation MenuVariationAdapter::read(const box::RecordBody &body) {
    return readPriced<MenuVariation>(body, name, true);
}

box::RecordBody AddOnAdapter::write(const AddOn &a) {
    return writePriced(a, typeId);
}
AddOn AddOnAdapter::read(const box::RecordBody &body) {
    return readPriced<AddOn>(body, name, false);
}

// --- MenuItem ---------------------------------------------------------------------------

MenuItem MenuItem::copyWith(const Changes &c) const {
    MenuItem m = *this;
    apply(m.name, c.name);
    apply(m.nameAr, c.nameAr);
    apply(m.price, c.price);
    apply(m.parcelPrice, c.parcelPrice);
    apply(m.categoryId, c.categoryId);
    apply(m.isVeg, c.isVeg);
    apply(m.isPopular, c.isPopular);
    apply(m.isAvailable, c.isAvailable);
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
    m.updatedAt = DateTime::now();
    return m;
}

bool MenuItem::sellable() const {
    return isActive && isAvailable && (!stock || *stock > 0);
}

std::optional<QString> MenuItem::stationWith(const std::optional<QString> &categoryCounter) const {
    if (auto own = trimmedOrNone(counter)) return own;
    return trimmedOrNone(categoryCounter);
}

const QStringList &MenuItem::mapKeys() {
    static const QStringList keys{
        "id",
        "name",
        "price",
        "parcelPrice",
        "categoryId",
        "isVeg",
        "isPopular",
        "isActive",
        "isAvailable",
        "stock",
        "mealTimes",
        "sortOrder",
        "imagePath",
        "variations",
        "addOns",
        "isCombo",
        "comboItemIds",
        "nameAr",
        "shortCode",
        "suggestedItemIds",
        "upsellEnabled",
        "counter",
        "channelPrice",
    };
    return keys;
}

QVariantMap MenuItem::toMap() const {
    return {
        {"id", id},
        {"name", name},
        {"price", price},
        {"parcelPrice", mapval::orNull(parcelPrice)},
        {"categoryId", categoryId},
        {"isVeg", isVeg},
        {"isPopular", isPopular},
        {"isActive", isActive},
        {"isAvailable", isAvailable},
        {"stock", mapval::orNull(stock)},
        {"mealTimes", mapval::texts(mealTimes)},
        {"sortOrder", mapval::whole(sortOrder)},
        {"imagePath", mapval::orNull(imagePath)},
        {"variations", mapsFrom(variations)},
        {"addOns", mapsFrom(addOns)},
        {"isCombo", isCombo},
        {"comboItemIds", mapval::texts(comboItemIds)},
        {"nameAr", mapval::orNull(nameAr)},
        {"shortCode", mapval::orNull(shortCode)},
        {"suggestedItemIds", mapval::texts(suggestedItemIds)},
        {"upsellEnabled", upsellEnabled},
        {"counter", mapval::orNull(counter)},
        {"channelPrice", channelPricesToMap(channelPrice)},
    };
}

MenuItem MenuItem::fromMap(const QVariantMap &map, const QString &documentId) {
    MapReader r(map, QStringLiteral("menu_items/") + documentId);
    MenuItem m;
    m.id = r.text("id", documentId);
    m.name = r.text("name");
    m.nameAr = r.optionalText("nameAr");
    m.price = r.amount("price");
    m.parcelPrice = r.optionalAmount("parcelPrice");
    m.categoryId = r.text("categoryId");
    m.isVeg = r.flag("isVeg", true);
    m.isPopular = r.flag("isPopular", false);
    m.isActive = r.flag("isActive", true);
    m.isAvailable = r.flag("isAvailable", true);
    m.stock = r.optionalTruncated("stock");
    if (r.has("mealTimes")) m.mealTimes = r.textList("mealTimes");
    m.sortOrder = r.integer("sortOrder");
    m.imagePath = r.optionalText("imagePath");
    m.variations = mapsOf<MenuVariation>(r, "variations", &MenuVariation::fromMap);
    m.addOns = mapsOf<AddOn>(r, "addOns", &AddOn::fromMap);
    m.isCombo = r.flag("isCombo");
    m.comboItemIds = r.textList("comboItemIds");
    m.shortCode = r.optionalText("shortCode");
    m.suggestedItemIds = r.textList("suggestedItemIds");
    m.upsellEnabled = r.flag("upsellEnabled");
    m.counter = r.optionalText("counter");
    m.channelPrice = channelPricesFromMap(r, "channelPrice");
    return m;
}

box::RecordBody MenuItemAdapter::write(const MenuItem &m) {
    std::vector<box::RecordBody> variations;
    for (const auto &v : m.variations) variations.push_back(MenuVariationAdapter::write(v));
    std::vector<box::RecordBody> addOns;
    for (const auto &a : m.addOns) addOns.push_back(AddOnAdapter::write(a));
    RecordWriter w(typeId, 25);
    w.put(0, m.id)
        .put(1, m.name)
        .put(2, m.price)
        .put(3, m.categoryId)
        .put(4, m.isVeg)
        .put(5, m.isPopular)
        .put(6, m.isActive)
        .put(7, m.createdAt)
        .put(8, m.updatedAt)
        .put(9, m.mealTimes)
        .put(10, Value::orAbsent(m.imagePath))
        .put(11, m.sortOrder)
        .putRecords(12, std::move(variations))
        .put(13, Value::orAbsent(m.parcelPrice))
        .put(14, m.isAvailable)
        .put(15, Value::orAbsent(m.stock))
        .putRecords(16, std::move(addOns))
        .put(17, m.isCombo)
        .put(18, m.comboItemIds)
        .put(19, Value::orAbsent(m.nameAr))
        .put(20, Value::orAbsent(m.shortCode))
        .put(21, m.suggestedItemIds)
        .put(22, channelPricesToBox(m.channelPrice))
        .put(23, m.upsellEnabled)
        .put(24, Value::orAbsent(m.counter));
    return std::move(w).finish();
}

MenuItem MenuItemAdapter::read(const box::RecordBody &body) {
    RecordReader r(body, name);
    r.require({0, 1, 2, 3, 4, 5, 6, 7, 8});
    MenuItem m;
    m.id = r.text(0);
    m.name = r.text(1);
    m.price = r.real(2);
    m.categoryId = r.text(3);
    m.isVeg = r.flag(4);
    m.isPopular = r.flag(5);
    m.isActive = r.flag(6);
    m.createdAt = r.dateTime(7);
    m.updatedAt = r.dateTime(8);
    if (r.has(9)) m.mealTimes = r.textList(9);
    m.imagePath = r.optionalText(10);
    m.sortOrder = r.integer(11);
    m.variations = r.records<MenuVariation>(12, MenuVariationAdapter::typeId, &MenuVariationAdapter::read);
    m.parcelPrice = r.optionalNumber(13);
    m.isAvailable = r.flag(14, true);
    m.stock = stockOf(r, 15);
    m.addOns = r.records<AddOn>(16, AddOnAdapter::typeId, &AddOnAdapter::read);
    m.isCombo = r.flag(17);
    m.comboItemIds = r.textList(18);
    m.nameAr = r.optionalText(19);
    m.shortCode = r.optionalText(20);
    m.suggestedItemIds = r.textList(21);
    m.channelPrice = channelPricesFromBox(r, 22, name);
    m.upsellEnabled = r.flag(23);
    m.counter = r.optionalText(24);
    return m;
}

// --- Category ---------------------------------------------------------------------------

Category Category::copyWith(const QString &newName, const QString &newEmoji, const std::optional<QString> &newCounter,
                            const QStringList &newInstructions) const {
    Category c = *this;
    c.name = newName;
    c.emoji = newEmoji;
    c.counter = newCounter;
    c.instructions = newInstructions;
    return c;
}

const QStringList &Category::mapKeys() {
    static const QStringList keys{"id", "name", "emoji", "sortOrder", "isActive", "counter", "instructions"};
    return keys;
}

QVariantMap Category::toMap() const {
    return {
        {"id", id},
        {"name", name},
        {"emoji", emoji},
        {"sortOrder", mapval::whole(sortOrder)},
        {"isActive", isActive},
        {"counter", mapval::orNull(counter)},
        {"instructions", mapval::texts(instructions)},
    };
}

Category Category::fromMap(const QVariantMap &map, const QString &documentId) {
    MapReader r(map, QStringLiteral("categories/") + documentId);
    Category c;
    c.id = r.text("id", documentId);
    c.name = r.text("name");
    c.emoji = r.text("emoji", defaultEmoji());
    c.sortOrder = r.integer("sortOrder");
    c.isActive = r.flag("isActive", true);
    c.counter = r.optionalText("counter");
    c.instructions = r.textList("instructions");
    return c;
}

box::RecordBody CategoryAdapter::write(const Category &c) {
    RecordWriter w(typeId, 7);
    w.put(0, c.id)
        .put(1, c.name)
        .put(2, c.emoji)
        .put(3, c.sortOrder)
        .put(4, c.isActive)
        .put(5, Value::orAbsent(c.counter))
        .put(6, c.instructions);
    return std::move(w).finish();
}

Category CategoryAdapter::read(const box::RecordBody &body) {
    RecordReader r(body, name);
    r.require({0, 1, 2, 3, 4});
    Category c;
    c.id = r.text(0);
    c.name = r.text(1);
    c.emoji = r.text(2);
    c.sortOrder = r.integer(3);
    c.isActive = r.flag(4);
    c.counter = r.optionalText(5);
    c.instructions = r.textList(6);
    return c;
}
