/*
 * Exercises the waiter's cart at two levels. The cart functions take a cart and return a new one,
 * so the tests chain calls and reuse an earlier cart as the starting point of several checks.
 * Lines are told apart by item, note and size, and the tests follow how adding, removing and
 * re-noting split or merge them. The price checks then run lines against a menu for dining and
 * parcel, and the last test drives the same cart through its providers, where changes reach
 * listeners on a flush.
 */
#include "features/waiter_tablet/taking/cart.h"
#include "features/waiter_tablet/taking/cart_providers.h"

#include <gtest/gtest.h>

using namespace features::waiter_tablet;
namespace ops = features::waiter_tablet::cart_ops;

namespace {

MenuItem item(const QString &id, double price, std::optional<double> parcel = std::nullopt) {
    MenuItem m;
    m.id = id;
    m.name = QStringLiteral("Item ") + id;
    m.price = price;
    m.parcelPrice = parcel;
    return m;
}

// The item's own price equals the Half price, and only Full carries a parcel price, so Half covers
// the case where a parcel order has no special price to use.
MenuItem sized(const QString &id) {
    MenuItem m = item(id, 150);
    MenuVariation half;
    half.name = QStringLiteral("Half");
    half.price = 150;
    MenuVariation full;
    full.name = QStringLiteral("Full");
    full.price = 250;
    full.parcelPrice = 270;
    m.variations = {half, full};
    return m;
}

}  // namespace

TEST(WaiterCart, AddMergesOnlyIntoTheNoteLessLineOfTheSameSize) {
    const MenuItem dosa = item("d", 80);
    Cart cart = ops::add(ops::add(ops::add({}, dosa), dosa), dosa);
    ASSERT_EQ(cart.size(), 1u);
    EXPECT_EQ(cart[0].quantity, 3);
    // The third argument names the line by its present note and the fourth is the new note;
    // nullopt here picks the plain line, so all three units become "less oil".
    cart = ops::updateNote(cart, "d", std::nullopt, QStringLiteral("less oil"), std::nullopt);
    cart = ops::add(cart, dosa);
    ASSERT_EQ(cart.size(), 2u) << "a noted line is never merged into";
    EXPECT_EQ(cart[1].quantity, 1);
    EXPECT_FALSE(cart[1].note);
    // The quantity of an item sums over its lines whatever their notes: 3 noted plus 1 plain.
    EXPECT_EQ(cartQuantityFor(cart, "d"), 4);

    // The size is trimmed; a blank size is no size; the price of a merge is the line's own.
    const MenuItem curry = sized("c");
    Cart sizes = ops::add({}, curry, 250, QStringLiteral("  Full "));
    // The price 999 is dropped because the line exists already: it stays at 250 and only its
    // quantity rises to 2.
    sizes = ops::add(sizes, curry, 999, QStringLiteral("Full"));
    // With neither a price nor a usable size given, the new line takes the item's own price, 150.
    sizes = ops::add(sizes, curry, std::nullopt, QStringLiteral("  "));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].variationName, QStringLiteral("Full"));
    EXPECT_EQ(sizes[0].quantity, 2);
    EXPECT_EQ(sizes[0].price, 250);
    EXPECT_FALSE(sizes[1].variationName);
    EXPECT_EQ(sizes[1].price, 150);
}

TEST(WaiterCart, RemoveAndNotesMatchExactlyAfterTrimming) {
    const MenuItem tea = item("t", 20);
    const MenuItem coffee = item("k", 30);
    Cart cart = ops::add(ops::add(ops::add({}, tea), coffee), tea);
    // The note goes on the whole tea line, so both units move to "no sugar" and no plain tea line
    // is left for a removal by id to find.
    cart = ops::updateNote(cart, "t", std::nullopt, QStringLiteral("no sugar"), std::nullopt);
    const Cart before = cart;
    EXPECT_EQ(ops::remove(cart, "t"), before) << "every unit sits on a noted line: id alone changes nothing";
    EXPECT_EQ(ops::updateNote(cart, "t", QStringLiteral("no sugar"), QStringLiteral("  no sugar "), std::nullopt),
              before)
        << "equal after trimming";
    const Cart recased = ops::updateNote(cart, "t", QStringLiteral("no sugar"), QStringLiteral("No sugar"), std::nullopt);
    EXPECT_EQ(recased[0].note, QStringLiteral("No sugar")) << "notes compare case-sensitively";

    Cart removed = ops::remove(ops::add({}, tea), "t");
    EXPECT_TRUE(removed.empty());
    cart = ops::add(ops::add(ops::add({}, tea), coffee), item("x", 5));
    cart = ops::remove(cart, "k");
    ASSERT_EQ(cart.size(), 2u);
    EXPECT_EQ(cart[0].menuItemId, "t");
    EXPECT_EQ(cart[1].menuItemId, "x") << "the others keep their order";
}

TEST(WaiterCart, ANoteMatchingAnotherLineMergesIntoThatLine) {
    const MenuItem tea = item("t", 20);
    Cart cart = ops::add({}, tea);                                                     // plain x1
    cart = ops::updateNote(cart, "t", std::nullopt, QStringLiteral("hot"), std::nullopt);  // hot x1
    cart = ops::add(ops::add(cart, tea), tea);                                          // hot x1, plain x2
    // Both tea lines now hold 2 units, and the two merges below each start from this same cart.
    cart = ops::increment(cart, "t", QStringLiteral("hot"), std::nullopt);              // hot x2
    const Cart merged = ops::updateNote(cart, "t", std::nullopt, QStringLiteral("hot"), std::nullopt);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].quantity, 4);
    EXPECT_EQ(merged[0].note, QStringLiteral("hot"));
    const Cart cleared = ops::updateNote(cart, "t", QStringLiteral("hot"), QStringLiteral("   "), std::nullopt);
    ASSERT_EQ(cleared.size(), 1u) << "a blank note removes it and meets the plain line";
    EXPECT_EQ(cleared[0].quantity, 4);
    EXPECT_FALSE(cleared[0].note);
}

// A dining line keeps the price stored on it, even when the menu now differs (95 against 100). A
// parcel line takes the menu's parcel price for its size or item if there is one above 0, and
// otherwise falls back to the stored price, as it does when the item has left the menu.
TEST(WaiterCart, OneUnitPriceForDiningAndParcel) {
    const MenuItem curry = sized("c");
    const MenuItem plain = item("p", 100, 120);
    // A parcel price of 0 is present but counts as none, so a parcel of this item costs 90 and is
    // not free.
    const MenuItem noParcel = item("n", 90, 0);
    struct Case {
        const char *name;
        CartItem line;
        OrderType type;
        std::vector<MenuItem> menu;
        double price;
    } cases[] = {
        {"size dining", {.menuItemId = "c", .price = 250, .variationName = "Full"}, OrderType::dining, {curry}, 250},
        {"size parcel", {.menuItemId = "c", .price = 250, .variationName = "Full"}, OrderType::parcel, {curry}, 270},
        {"size without parcel price", {.menuItemId = "c", .price = 150, .variationName = "Half"}, OrderType::parcel,
         {curry}, 150},
        {"size gone", {.menuItemId = "c", .price = 199, .variationName = "Jumbo"}, OrderType::dining, {curry}, 199},
        {"dining keeps stored price", {.menuItemId = "p", .price = 95}, OrderType::dining, {plain}, 95},
        {"parcel follows menu", {.menuItemId = "p", .price = 95}, OrderType::parcel, {plain}, 120},
        {"parcel price 0", {.menuItemId = "n", .price = 90}, OrderType::parcel, {noParcel}, 90},
        {"left the menu", {.menuItemId = "z", .price = 42}, OrderType::parcel, {plain}, 42},
    };
    for (const Case &c : cases) EXPECT_EQ(cartLineUnitPrice(c.line, c.type, c.menu), c.price) << c.name;
    Cart cart{{.menuItemId = "c", .price = 250, .quantity = 2, .variationName = "Full"},
              {.menuItemId = "p", .price = 95, .quantity = 1}};
    // Dining gives 2 × 250 + 95 = 595; parcel switches both lines to their parcel prices, 2 × 270
    // + 120 = 660.
    EXPECT_EQ(cartTotal(cart, OrderType::dining, {curry, plain}), 595);
    EXPECT_EQ(cartTotal(cart, OrderType::parcel, {curry, plain}), 660);
    EXPECT_EQ(cartTotal({}, OrderType::dining, {}), 0.0);
    // Counts units, not lines: 2 + 1.
    EXPECT_EQ(cartCount(cart), 3);
}

TEST(WaiterCart, QuantityOfOneItemTellsOnlyOnItsOwnChange) {
    state::ProviderContainer container(
        {waiterMenuItemsProvider.overrideWith([](state::Ref &) { return features::menu::MenuItems{}; })});
    int teaChanges = 0;
    // The listener is told of changes only, not of the starting value, which is why the counter is
    // still 0 after the first flush.
    auto sub = container.listen(cartQuantityForItemProvider(QStringLiteral("t")),
                                state::Listener<int64_t>([&](const int64_t *, const int64_t &) { ++teaChanges; }));
    auto total = container.listen(cartTotalProvider, state::Listener<double>([](const double *, const double &) {}));
    container.notifier(cartProvider).add(item("k", 30));
    // Notifications are delivered on a flush, so without it the zero below would prove nothing.
    container.flush();
    EXPECT_EQ(teaChanges, 0) << "another item's change leaves the tea card alone";
    container.notifier(cartProvider).add(item("t", 20));
    container.flush();
    EXPECT_EQ(teaChanges, 1);
    EXPECT_EQ(container.read(cartQuantityForItemProvider(QStringLiteral("t"))), 1);
    EXPECT_EQ(container.read(cartCountProvider), 2);
    resetWaiterCart(container);
    EXPECT_EQ(container.read(cartCountProvider), 0);
}
