/*
 * Checks menu items, variations, add-ons and categories in their box form and their cloud map
 * form, along with copying, station choice and the sellable rule. Filled sample records are
 * written, altered at one index or key, and read back, so each rule of the readers shows in
 * isolation. The two forms differ: box records judge a value by its stored kind and keep an item's
 * times, while item maps leave the times out and the reader takes them from the clock. Byte-level
 * tests pass the box form through a type registry that must know the nested record types as well.
 */
#include "models/menu.h"

#include "core/database/box/box_codec.h"
#include "core/utils/clock.h"
#include "models/map_read.h"
#include "record_body_util.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

namespace {

using box::Value;
using Kind = box::Value::Kind;
using record_body::layout;
using record_body::with;
using record_body::without;

// Has both a parcel price and a channel price, so its box record and map use the optional parts
// too.
AddOn cheese() {
    return AddOn{"a1", "Cheese", 20, 25, {{"talabat", 24.5}}};
}

// Gives a value to each optional field and fills each list, so a round trip fails if a writer or
// reader drops one.
MenuItem fullItem() {
    MenuItem m;
    m.id = "item-1";
    m.name = "Paneer Tikka";
    m.nameAr = "بانير";
    m.price = 180.5;
    m.parcelPrice = 190;
    m.categoryId = "cat-1";
    m.isVeg = true;
    m.isPopular = true;
    m.isActive = true;
    m.isAvailable = false;
    m.stock = 12;
    // The odd milliseconds make the comparison fail if a form keeps only whole seconds.
    m.createdAt = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
    m.updatedAt = DateTime::local(2024, 3, 6, 9, 0, 0, 5);
    m.mealTimes = {"Lunch"};
    m.imagePath = "https://example.org/p.jpg";
    m.sortOrder = 7;
    // The two variations cover both shapes: one without parcel or channel prices, one with both.
    m.variations = {MenuVariation{"v1", "Half", 100, std::nullopt, {}},
                    MenuVariation{"v2", "Full", 180, 185, {{"careem", 200}}}};
    m.addOns = {cheese()};
    m.isCombo = true;
    m.comboItemIds = {"item-2", "item-3"};
    m.shortCode = "PT";
    m.suggestedItemIds = {"item-9"};
    m.upsellEnabled = true;
    m.counter = "Tandoor";
    m.channelPrice = {{"talabat", 210}, {"deliveroo", 205.25}};
    return m;
}

// Inactive and with a counter and instructions, all unlike the reader's defaults, so a lost field
// can't pass as a default.
Category fullCategory() {
    Category c;
    c.id = "cat-1";
    c.name = "Starters";
    c.emoji = "🥗";
    c.sortOrder = 3;
    c.isActive = false;
    c.counter = "Tandoor";
    c.instructions = {"Less spicy", "No onion"};
    return c;
}

// --- box form ---------------------------------------------------------------------------

TEST(MenuBoxTest, ItemWritesAllFieldsInIndexOrderWithTheirKinds) {
    const box::RecordBody body = MenuItemAdapter::write(fullItem());
    EXPECT_EQ(body.typeId, 1);
    // The index and kind of a field together form the stored layout, and the reader finds fields
    // by index. Moving an index or changing a kind would break reading of records already written.
    // Parcel price, index 13, is a real although the sample value 190 is whole; stock, index 15,
    // is an integer.
    const record_body::Layout want{
        {0, Kind::Text},     {1, Kind::Text},      {2, Kind::Real},     {3, Kind::Text},      {4, Kind::Flag},
        {5, Kind::Flag},     {6, Kind::Flag},      {7, Kind::DateTime}, {8, Kind::DateTime},  {9, Kind::TextList},
        {10, Kind::Text},    {11, Kind::Integer},  {12, Kind::List},    {13, Kind::Real},     {14, Kind::Flag},
        {15, Kind::Integer}, {16, Kind::List},     {17, Kind::Flag},    {18, Kind::TextList}, {19, Kind::Text},
        {20, Kind::Text},    {21, Kind::TextList}, {22, Kind::Map},     {23, Kind::Flag},     {24, Kind::Text},
    };
    EXPECT_EQ(layout(body), want);
    // Nested records carry their own type ids.
    EXPECT_EQ(body.fields[12].second.toList().at(1).toRecord().typeId, 5);
    EXPECT_EQ(body.fields[16].second.toList().at(0).toRecord().typeId, 14);
    EXPECT_EQ(
        layout(body.fields[16].second.toList().at(0).toRecord()),
        (record_body::Layout{{0, Kind::Text}, {1, Kind::Text}, {2, Kind::Real}, {3, Kind::Real}, {4, Kind::Map}}));
}

// An empty optional still takes up its index with an Absent value, so the record keeps its 25
// fields instead of shrinking.
TEST(MenuBoxTest, NoneFieldsAreWrittenAsAbsent) {
    MenuItem m = fullItem();
    m.nameAr.reset();
    m.parcelPrice.reset();
    m.stock.reset();
    m.imagePath.reset();
    m.shortCode.reset();
    m.counter.reset();
    const auto body = MenuItemAdapter::write(m);
    // The loop below uses positions as indices, which holds only while no field is left out, so a
    // wrong count stops the test here.
    ASSERT_EQ(body.fields.size(), 25u);
    for (uint8_t i : {10, 13, 15, 19, 20, 24}) EXPECT_EQ(body.fields[i].second.kind(), Kind::Absent) << int(i);
    EXPECT_EQ(MenuItemAdapter::read(body), m);
}

TEST(MenuBoxTest, ItemRoundTrips) {
    const MenuItem m = fullItem();
    EXPECT_EQ(MenuItemAdapter::read(MenuItemAdapter::write(m)), m);
    MenuItem bare;
    bare.id = "x";
    // An empty list that is present must stay empty; only a null or missing one turns into the
    // default meals.
    bare.mealTimes = {};
    EXPECT_EQ(MenuItemAdapter::read(MenuItemAdapter::write(bare)), bare);
}

TEST(MenuBoxTest, OldItemWithoutLaterIndicesReadsDefaults) {
    // Keeps indices 0 to 8, which end with updatedAt. Meal times and everything after them must
    // then come from defaults.
    const MenuItem read = MenuItemAdapter::read(record_body::firstFields(MenuItemAdapter::write(fullItem()), 9));
    EXPECT_EQ(read.name, "Paneer Tikka");
    EXPECT_EQ(read.mealTimes, QStringList({"Tiffin", "Lunch", "Dinner"}));
    EXPECT_EQ(read.sortOrder, 0);
    // The sample item is unavailable, so true here can come only from the default, not from the
    // written value.
    EXPECT_TRUE(read.isAvailable);
    EXPECT_FALSE(read.isCombo);
    EXPECT_FALSE(read.upsellEnabled);
    EXPECT_TRUE(read.variations.empty());
    EXPECT_TRUE(read.addOns.empty());
    EXPECT_TRUE(read.comboItemIds.empty());
    EXPECT_TRUE(read.suggestedItemIds.empty());
    EXPECT_TRUE(read.channelPrice.isEmpty());
    EXPECT_FALSE(read.nameAr || read.imagePath || read.shortCode || read.counter || read.parcelPrice || read.stock);
}

// Starts from one readable body and changes it per case, which ties each outcome to the changed
// index.
TEST(MenuBoxTest, ItemReaderAcceptsAndRefusesByIndex) {
    const box::RecordBody full = MenuItemAdapter::write(fullItem());
    struct Case {
        const char *what;
        box::RecordBody body;
        bool readable;
    };
    // Strictness differs by field. The base price must be a real, so integer 180 is refused, while
    // parcel and channel prices take integers and stock takes a real. Stock must still fit a
    // 64-bit integer, which rules out NaN and 1e30, as the largest is about 9.2e18. An add-on
    // record in the variations list is refused too. Null lists, maps and optional texts are
    // allowed, and an unknown index such as 99 does no harm.
    const Case cases[] = {
        {"price as a whole number", with(full, 2, Value(int64_t(180))), false},
        {"name missing", without(full, {1}), false},
        {"createdAt missing", without(full, {7}), false},
        {"isActive missing", without(full, {6}), false},
        {"updatedAt as text", with(full, 8, Value("2024-03-06")), false},
        {"sortOrder as real", with(full, 11, Value(2.0)), false},
        {"parcelPrice as text", with(full, 13, Value("190")), false},
        {"stock as text", with(full, 15, Value("3")), false},
        {"stock not a number", with(full, 15, Value(std::nan(""))), false},
        {"stock beyond any count", with(full, 15, Value(1e30)), false},
        {"variations of add-on records",
         with(full, 12,
              Value(box::ValueList{Value(std::make_shared<const box::RecordBody>(AddOnAdapter::write(cheese())))})),
         false},
        {"channel price as text", with(full, 22, Value(box::ValueMap{{Value("talabat"), Value("x")}})), false},
        {"parcelPrice as whole number", with(full, 13, Value(int64_t(190))), true},
        {"stock as real", with(full, 15, Value(3.7)), true},
        {"mealTimes null", with(full, 9, Value()), true},
        {"lists and maps null", with(with(with(full, 12, Value()), 18, Value()), 22, Value()), true},
        {"channel price as whole number", with(full, 22, Value(box::ValueMap{{Value("noon"), Value(int64_t(5))}})),
         true},
        {"unknown index", with(full, 99, Value("later")), true},
        {"optional texts null", with(with(full, 19, Value()), 24, Value()), true},
    };
    for (const auto &c : cases) {
        if (c.readable)
            EXPECT_NO_THROW(MenuItemAdapter::read(c.body)) << c.what;
        else
            EXPECT_THROW(MenuItemAdapter::read(c.body), box::ReadError) << c.what;
    }
    // A real stock loses its fraction instead of being rounded: 3.7 becomes 3, not 4.
    EXPECT_EQ(MenuItemAdapter::read(with(full, 15, Value(3.7))).stock, 3);
    EXPECT_EQ(MenuItemAdapter::read(with(full, 13, Value(int64_t(190)))).parcelPrice, 190.0);
    // A null list counts as missing, so the default meals come back.
    EXPECT_EQ(MenuItemAdapter::read(with(full, 9, Value())).mealTimes, MenuItem::defaultMealTimes());
    EXPECT_EQ(
        MenuItemAdapter::read(with(full, 22, Value(box::ValueMap{{Value("noon"), Value(int64_t(5))}}))).channelPrice,
        (ChannelPrices{{"noon", 5.0}}));
}

TEST(MenuBoxTest, VariationNeedsARealPriceWhileAnAddOnTakesAnyNumber) {
    // Swaps the real price at index 2 for an integer of the same value, so only the kind differs.
    const auto wholePrice = [](box::RecordBody b) { return with(std::move(b), 2, Value(int64_t(100))); };
    EXPECT_THROW(MenuVariationAdapter::read(wholePrice(MenuVariationAdapter::write({"v", "Half", 100}))),
                 box::ReadError);
    // The add-on reader widens the integer to 100.0, where the variation reader above throws for
    // it.
    EXPECT_EQ(AddOnAdapter::read(wholePrice(AddOnAdapter::write({"a", "Dip", 100}))).price, 100.0);
    EXPECT_THROW(AddOnAdapter::read(without(AddOnAdapter::write(cheese()), {0})), box::ReadError);
    // Only the three first fields are required.
    EXPECT_EQ(AddOnAdapter::read(without(AddOnAdapter::write(cheese()), {3, 4})), (AddOn{"a1", "Cheese", 20}));
    EXPECT_EQ(AddOnAdapter::read(AddOnAdapter::write(cheese())), cheese());
}

TEST(MenuBoxTest, CategoryBodyAndRoundTrip) {
    const Category c = fullCategory();
    const box::RecordBody body = CategoryAdapter::write(c);
    EXPECT_EQ(body.typeId, 0);
    // The emoji is ordinary text at index 2, ahead of the sort order.
    EXPECT_EQ(layout(body), (record_body::Layout{{0, Kind::Text},
                                                 {1, Kind::Text},
                                                 {2, Kind::Text},
                                                 {3, Kind::Integer},
                                                 {4, Kind::Flag},
                                                 {5, Kind::Text},
                                                 {6, Kind::TextList}}));
    EXPECT_EQ(body.fields[2].second.toText(), "🥗");
    EXPECT_EQ(body.fields[3].second.toInteger(), 3);
    EXPECT_EQ(CategoryAdapter::read(body), c);

    // Leaves counter and instructions at their defaults: the counter is written as Absent and must
    // come back as none.
    Category bare{"c2", "Mains", "🍛", 1};
    EXPECT_EQ(CategoryAdapter::write(bare).fields[5].second.kind(), Kind::Absent);
    EXPECT_EQ(CategoryAdapter::read(CategoryAdapter::write(bare)), bare);

    // The first five fields are enough to read a category; counter becomes none and instructions
    // become empty.
    const Category old = CategoryAdapter::read(record_body::firstFields(body, 5));
    EXPECT_FALSE(old.counter);
    EXPECT_TRUE(old.instructions.isEmpty());
    // Each pass drops one of those five from the complete body, and the read must fail each time.
    for (uint8_t required : {0, 1, 2, 3, 4})
        EXPECT_THROW(CategoryAdapter::read(without(body, {required})), box::ReadError) << int(required);
    // The kind decides, not the value: 3.0 is whole but stored as a real, so it is refused. The
    // map reader is looser here and takes 4.0 as 4.
    EXPECT_THROW(CategoryAdapter::read(with(body, 3, Value(3.0))), box::ReadError);
    EXPECT_THROW(CategoryAdapter::read(with(body, 6, Value(int64_t(1)))), box::ReadError);
}

// Fixes the exact bytes, because a round trip alone would still pass if writer and reader changed
// together and could no longer read earlier data.
TEST(MenuBoxTest, CategoryBytesAsStored) {
    box::TypeRegistry types;
    types.registerAdapter<CategoryAdapter>();
    QByteArray written;
    box::writeRecord(written,
                     CategoryAdapter::write(
                         Category{.id = "c1", .name = "Soup", .emoji = "🍲", .sortOrder = 3, .instructions = {"Hot"}}),
                     types);
    // The spaces are for reading only, as fromHex skips them. After the type and field count, each
    // field is an index byte, a kind byte and its payload. Lengths are four bytes, low byte first,
    // and count UTF-8 bytes, so the single emoji has length 4. Texts inside a list carry a length
    // but no kind byte of their own.
    const QByteArray want = QByteArray::fromHex(
        "20 07"                             // type 32 + 0, seven fields
        "00 04 02000000 6331"               // id "c1"
        "01 04 04000000 536f7570"           // name "Soup"
        "02 04 04000000 f09f8db2"           // emoji, four UTF-8 bytes
        "03 01 0000000000000840"            // sortOrder 3 as an integer (a double on disk)
        "04 03 01"                          // isActive
        "05 00"                             // counter: nothing
        "06 09 01000000 03000000 486f74");  // instructions ["Hot"]
    // Compared as spaced hex so that a failure prints readable bytes.
    EXPECT_EQ(written.toHex(' '), want.toHex(' '));

    box::ByteReader in(written.constData(), std::size_t(written.size()));
    // The sort order is a double on disk but must come back as an integer, since the category
    // reader refuses a real there. The kind byte 01 is what tells the two apart.
    EXPECT_EQ(CategoryAdapter::read(box::readValue(in, types).toRecord()),
              (Category{.id = "c1", .name = "Soup", .emoji = "🍲", .sortOrder = 3, .instructions = {"Hot"}}));
}

TEST(MenuBoxTest, FullItemRoundTripsThroughBytes) {
    // Variations and add-ons are records inside the item, each with its own type id, so their
    // adapters are registered along with the item's.
    box::TypeRegistry types;
    types.registerAdapter<MenuItemAdapter>();
    types.registerAdapter<MenuVariationAdapter>();
    types.registerAdapter<AddOnAdapter>();
    QByteArray written;
    box::writeRecord(written, MenuItemAdapter::write(fullItem()), types);
    box::ByteReader in(written.constData(), std::size_t(written.size()));
    // Equality covers the nested records and both times, milliseconds included.
    EXPECT_EQ(MenuItemAdapter::read(box::readValue(in, types).toRecord()), fullItem());
}

// --- cloud map form ---------------------------------------------------------------------

TEST(MenuMapTest, ItemMapHasExactlyTheListedKeys) {
    // The creation and update times are not among the keys, so an item written to a map loses
    // them.
    EXPECT_EQ(MenuItem::mapKeys(), QStringList({"id",
                                                "name",
                                                "price",
                                                "categoryId",
                                                "isVeg",
                                                "isPopular",
                                                "isActive",
                                                "mealTimes",
                                                "imagePath",
                                                "sortOrder",
                                                "variations",
                                                "parcelPrice",
                                                "isAvailable",
                                                "stock",
                                                "addOns",
                                                "isCombo",
                                                "comboItemIds",
                                                "nameAr",
                                                "shortCode",
                                                "suggestedItemIds",
                                                "channelPrice",
                                                "upsellEnabled",
                                                "counter"}));
    MenuItem bare;
    bare.id = "x";
    // The keys must be the same for a full and a nearly empty item: unset values are written as
    // null, not left out. Sets are compared because the map sorts its keys while mapKeys has an
    // order of its own.
    for (const MenuItem &m : {fullItem(), bare}) {
        const QVariantMap map = m.toMap();
        EXPECT_EQ(QSet<QString>(map.keyBegin(), map.keyEnd()),
                  QSet<QString>(MenuItem::mapKeys().begin(), MenuItem::mapKeys().end()));
    }
    const QVariantMap map = bare.toMap();
    for (const char *key : {"parcelPrice", "stock", "imagePath", "nameAr", "shortCode", "counter"}) {
        EXPECT_TRUE(map.value(key).isNull()) << key;
        // isNull is also true for the invalid value that a missing key returns. Checking for the
        // nullptr type proves that an explicit null was written.
        EXPECT_EQ(map.value(key).metaType(), QMetaType::fromType<std::nullptr_t>()) << key;
    }
    // Counts go out as 64-bit integers and meal times as a QVariantList, not a QStringList. A
    // change of type here changes what the map's receiver gets.
    EXPECT_EQ(fullItem().toMap().value("sortOrder").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(fullItem().toMap().value("stock").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(fullItem().toMap().value("mealTimes").metaType(), QMetaType::fromType<QVariantList>());
}

TEST(MenuMapTest, ItemRoundTripsExceptItsTimes) {
    // Holds the time still, so the time taken inside fromMap equals the one asked for afterwards.
    ScopedManualClock clock;
    const MenuItem m = fullItem();
    MenuItem read = MenuItem::fromMap(m.toMap());
    EXPECT_EQ(read.createdAt, DateTime::now());
    EXPECT_EQ(read.updatedAt, DateTime::now());
    // Puts back the two times the map does not carry, so that the last comparison covers all other
    // fields.
    read.createdAt = m.createdAt;
    read.updatedAt = m.updatedAt;
    EXPECT_EQ(read, m);
}

TEST(MenuMapTest, VariationAndAddOnMaps) {
    const QVariantMap variation = MenuVariation{"v1", "Half", 100}.toMap();
    // QVariantMap returns its keys sorted, hence the alphabetical order. A variation writes its
    // channel prices even when there are none.
    EXPECT_EQ(variation.keys(), QStringList({"channelPrice", "id", "name", "parcelPrice", "price"}));
    EXPECT_TRUE(variation.value("parcelPrice").isNull());
    EXPECT_EQ(variation.value("channelPrice").toMap(), QVariantMap());

    const QVariantMap plain = AddOn{"a", "Dip", 10}.toMap();
    // An add-on omits channelPrice when it is empty, unlike a variation, but keeps parcelPrice as
    // a null.
    EXPECT_EQ(plain.keys(), QStringList({"id", "name", "parcelPrice", "price"}));
    // Needed beside the null check, because value() gives a null for a missing key as well.
    EXPECT_TRUE(plain.contains("parcelPrice"));
    EXPECT_TRUE(plain.value("parcelPrice").isNull());
    EXPECT_EQ(cheese().toMap().value("channelPrice").toMap(), (QVariantMap{{"talabat", 24.5}}));
    EXPECT_EQ(AddOn::fromMap(cheese().toMap()), cheese());
}

TEST(MenuMapTest, AddOnReaderRules) {
    struct Case {
        const char *what;
        QVariantMap map;
        std::optional<AddOn> want;  // none: the read fails
    };
    // Id and name are turned into text whatever simple value they hold: 7 becomes "7", 7.5 becomes
    // "7.5" and true becomes "true". Prices are not converted the other way, so "12" fails. A null
    // parcel price or channel map reads as missing, while a list in place of the channel map
    // fails.
    const Case cases[] = {
        {"empty map", {}, AddOn{"", "", 0}},
        {"id as a number", {{"id", 7}, {"name", "Dip"}}, AddOn{"7", "Dip", 0}},
        {"id as a long", {{"id", qlonglong(12)}}, AddOn{"12", "", 0}},
        {"price whole", {{"price", 12}}, AddOn{"", "", 12}},
        {"price fractional, parcel price whole", {{"price", 12.5}, {"parcelPrice", 14}}, AddOn{"", "", 12.5, 14}},
        {"channel prices", {{"channelPrice", QVariantMap{{"noon", 3}}}}, AddOn{"", "", 0, std::nullopt, {{"noon", 3}}}},
        {"nulls", {{"parcelPrice", QVariant()}, {"channelPrice", QVariant::fromValue(nullptr)}}, AddOn{"", "", 0}},
        {"price as text", {{"price", "12"}}, std::nullopt},
        {"parcel price as text", {{"parcelPrice", "12"}}, std::nullopt},
        {"channel price value as text", {{"channelPrice", QVariantMap{{"noon", "3"}}}}, std::nullopt},
        {"channel prices as a list", {{"channelPrice", QVariantList{1}}}, std::nullopt},
        {"id as a fractional number", {{"id", 7.5}}, AddOn{"7.5", "", 0}},
        {"name as a flag", {{"name", true}}, AddOn{"", "true", 0}},
    };
    for (const auto &c : cases) {
        if (c.want)
            EXPECT_EQ(AddOn::fromMap(c.map), *c.want) << c.what;
        else
            EXPECT_THROW(AddOn::fromMap(c.map), MapReadError) << c.what;
    }
}

TEST(MenuMapTest, ItemReaderDefaultsAndRules) {
    ScopedManualClock clock;
    // The second argument supplies the id when the map has none; an "id" in the map wins over it,
    // as the "own" case shows.
    const MenuItem empty = MenuItem::fromMap({}, "doc-9");
    EXPECT_EQ(empty.id, "doc-9");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.price, 0);
    EXPECT_TRUE(empty.isVeg);
    EXPECT_FALSE(empty.isPopular);
    EXPECT_TRUE(empty.isActive);
    EXPECT_TRUE(empty.isAvailable);
    EXPECT_FALSE(empty.stock);
    EXPECT_EQ(empty.mealTimes, MenuItem::defaultMealTimes());
    EXPECT_EQ(empty.sortOrder, 0);
    EXPECT_FALSE(empty.isCombo);
    EXPECT_FALSE(empty.upsellEnabled);
    EXPECT_EQ(empty.createdAt, DateTime::now());

    EXPECT_EQ(MenuItem::fromMap({{"id", "own"}}, "doc").id, "own");
    EXPECT_EQ(MenuItem::fromMap({{"stock", 3.7}}).stock, 3);
    // The fraction is cut towards zero, so -2.5 becomes -2, not -3.
    EXPECT_EQ(MenuItem::fromMap({{"stock", -2.5}}).stock, -2);
    EXPECT_EQ(MenuItem::fromMap({{"price", 120}}).price, 120.0);
    // An empty list that is present is kept; the default meals apply only when the key is missing.
    EXPECT_EQ(MenuItem::fromMap({{"mealTimes", QVariantList{}}}).mealTimes, QStringList());

    // Elements that are not maps are skipped without an error, so one variation remains out of
    // three elements. The same holds for the 1 among the add-ons.
    const QVariantList mixed{QVariantMap{{"id", "v1"}, {"name", "Half"}, {"price", 50}}, "junk", 3};
    const MenuItem withLists =
        MenuItem::fromMap({{"variations", mixed}, {"addOns", QVariantList{cheese().toMap(), 1}}});
    ASSERT_EQ(withLists.variations.size(), 1u);
    EXPECT_EQ(withLists.variations[0], (MenuVariation{"v1", "Half", 50}));
    EXPECT_EQ(withLists.addOns, std::vector<AddOn>{cheese()});

    // Items are stricter than add-ons: a number as the name fails, as does a numeric id inside a
    // variation. Sort order refuses 2.5 although stock would cut it to 2. Skipping covers only
    // stray list elements, so a text in place of the variations list fails, and so does a number
    // among the meal times.
    const QVariantMap failing[] = {
        {{"price", "12"}},
        {{"sortOrder", 2.5}},
        {{"sortOrder", "2"}},
        {{"isVeg", "true"}},
        {{"stock", "3"}},
        {{"name", 5}},
        {{"mealTimes", QVariantList{"Lunch", 3}}},
        {{"channelPrice", QVariantMap{{"noon", "3"}}}},
        {{"variations", QVariantList{QVariantMap{{"id", 7}}}}},
        {{"variations", "none"}},
    };
    // Each map holds a single key, so its first key names the field that should have failed.
    for (const auto &map : failing)
        EXPECT_THROW(MenuItem::fromMap(map, "d"), MapReadError) << map.firstKey().toStdString();
}

TEST(MenuMapTest, CategoryMapAndReader) {
    const Category c = fullCategory();
    const QVariantMap map = c.toMap();
    EXPECT_EQ(Category::mapKeys(),
              QStringList({"id", "name", "emoji", "sortOrder", "isActive", "counter", "instructions"}));
    EXPECT_EQ(QSet<QString>(map.keyBegin(), map.keyEnd()),
              QSet<QString>(Category::mapKeys().begin(), Category::mapKeys().end()));
    // Equal without any repair, as a category has no times to lose.
    EXPECT_EQ(Category::fromMap(map), c);
    EXPECT_TRUE((Category{"c", "n", "e", 0}.toMap().value("counter").isNull()));
    EXPECT_TRUE((Category{"c", "n", "e", 0}.toMap().contains("counter")));

    const Category empty = Category::fromMap({}, "doc-3");
    // A category without an emoji gets the plate, and one without the active flag counts as
    // active.
    EXPECT_EQ(empty, (Category{"doc-3", "", "🍽", 0, true, std::nullopt, {}}));
    EXPECT_THROW(Category::fromMap({{"sortOrder", 1.5}}), MapReadError);
    EXPECT_THROW(Category::fromMap({{"instructions", "Less spicy"}}), MapReadError);
    // A real is accepted if it is whole: 4.0 gives 4, while 1.5 above throws.
    EXPECT_EQ(Category::fromMap({{"sortOrder", 4.0}}).sortOrder, 4);
}

// --- behaviour --------------------------------------------------------------------------

TEST(MenuItemTest, CopyWithKeepsIdentityAndCanClearOptionalFields) {
    ScopedManualClock clock;
    const MenuItem m = fullItem();
    // Moves the clock before copying, so the copies take their update time from a later moment
    // than the start of the test.
    clock->advance(60'000);

    // Even a copy with no changes gets a new update time; the other fields stay equal, as the
    // comparison below shows once the time is put back.
    const MenuItem same = m.copyWith({});
    EXPECT_EQ(same.updatedAt, DateTime::now());
    EXPECT_NE(same.updatedAt, m.updatedAt);
    MenuItem sameButTime = same;
    sameButTime.updatedAt = m.updatedAt;
    EXPECT_EQ(sameButTime, m);

    // Leaving a field out keeps its value, so emptying an optional one needs cleared() to tell
    // "set to none" from "not mentioned".
    const MenuItem wiped = m.copyWith({.nameAr = cleared<QString>(),
                                       .parcelPrice = cleared<double>(),
                                       .stockCount = cleared<int64_t>(),
                                       .imagePath = cleared<QString>(),
                                       .shortCode = cleared<QString>(),
                                       .counter = cleared<QString>()});
    EXPECT_FALSE(wiped.nameAr || wiped.parcelPrice || wiped.stock || wiped.imagePath || wiped.shortCode ||
                 wiped.counter);
    EXPECT_EQ(wiped.name, m.name);

    // A stock of 0 is a real value here, not a clearing, so the result holds 0 instead of none.
    // Fields not named, such as the Arabic name, keep their values.
    const MenuItem changed = m.copyWith({.name = "Tikka", .stockCount = std::optional<int64_t>(0), .counter = "Grill"});
    EXPECT_EQ(changed.name, "Tikka");
    EXPECT_EQ(changed.stock, 0);
    EXPECT_EQ(changed.counter, "Grill");
    EXPECT_EQ(changed.id, m.id);
    EXPECT_EQ(changed.sortOrder, m.sortOrder);
    EXPECT_EQ(changed.isActive, m.isActive);
    EXPECT_EQ(changed.createdAt, m.createdAt);
    EXPECT_EQ(changed.nameAr, m.nameAr);
}

// The chosen text is trimmed, and a blank counter counts as none: "   " with "  Tandoor " gives
// "Tandoor". If neither side has any text the result is none, not an empty string.
TEST(MenuItemTest, StationPrefersTheItemsOwnCounter) {
    struct Case {
        std::optional<QString> own, category, want;
    };
    const Case cases[] = {
        {" Grill ", "Tandoor", "Grill"}, {"   ", "  Tandoor ", "Tandoor"},   {std::nullopt, "Bar", "Bar"},
        {"", "", std::nullopt},          {"  ", std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        MenuItem m;
        m.counter = c.own;
        EXPECT_EQ(m.stationWith(c.category), c.want) << c.own.value_or("<none>").toStdString();
    }
}

// An item must be active and available, and its stock must be either none or above zero. None
// means no count limits the sale, so it passes where 0 and -1 fail.
TEST(MenuItemTest, Sellable) {
    struct Case {
        bool active, available;
        std::optional<int64_t> stock;
        bool want;
    };
    const Case cases[] = {
        {true, true, std::nullopt, true},   {true, true, 1, true},   {true, true, 0, false}, {true, true, -1, false},
        {false, true, std::nullopt, false}, {true, false, 5, false},
    };
    for (const auto &c : cases) {
        MenuItem m;
        m.isActive = c.active;
        m.isAvailable = c.available;
        m.stock = c.stock;
        // The 99 only stands for "no stock count" in the failure message and takes no part in the
        // check.
        EXPECT_EQ(m.sellable(), c.want) << c.active << c.available << c.stock.value_or(99);
    }
    MenuItem m;
    EXPECT_FALSE(m.hasAddOns() || m.hasVariations());
    EXPECT_TRUE(fullItem().hasAddOns() && fullItem().hasVariations());
}

TEST(CategoryTest, CopyWithReplacesAllFourAndKeepsTheRest) {
    const Category c = fullCategory();
    // All four values are replaced at once, so passing none removes the counter "Tandoor" instead
    // of keeping it, unlike an item's copyWith. The id, sort order 3 and inactive state carry
    // over.
    const Category copy = c.copyWith("Soups", "🍲", std::nullopt, {"Hot"});
    EXPECT_EQ(copy, (Category{"cat-1", "Soups", "🍲", 3, false, std::nullopt, {"Hot"}}));
}

}  // namespace
