// The cart record: derived values, pricing, the discount and the line key.
#include "features/cashier/order/cart_fixture.h"

#include "models/waiter_order.h"

namespace {

using namespace cart_testing;

TEST(CurrentOrderRecord, AFreshCartIsAnEmptyParcelCart) {
    const CurrentOrder cart;
    EXPECT_EQ(cart.orderType, "Parcel");
    EXPECT_TRUE(cart.isEmpty());
    EXPECT_EQ(cart.subtotal(), 0);
    EXPECT_EQ(cart.itemCount(), 0);
    EXPECT_EQ(cart.seatKey(), "");
    // Comparing addresses shows that activeSet returns the stored set itself and not a copy, and
    // that a new cart already has one set.
    EXPECT_EQ(&cart.activeSet(), &cart.parcelSets[0]);
    EXPECT_FALSE(cart.forcedPaymentMethod());
    // Readiness concerns partner orders, so a plain parcel cart passes without a reference.
    EXPECT_TRUE(cart.aggregatorReady());
}

// The set multiplier can be seen in three forms. One tea line costs (50 + 10) * 2 = 120, and three
// such sets make 360. The flattened list carries the 3 in parcelQty, the folded list multiplies it
// into a quantity of 6, and allItems leaves it out.
TEST(CurrentOrderRecord, SetMultipliersReachTotalsAndTheThreeLineLists) {
    BillItem tea = line("m1", 2, 50);
    tea.addOns = {addOn("a1", "Mint", 10)};
    CurrentOrder cart;
    cart.parcelSets = {ParcelSet{{tea}, 3}, ParcelSet{{line("m2", 1, 20)}, 2}};
    EXPECT_EQ(cart.parcelSets[0].subtotal(), 120);
    EXPECT_EQ(cart.subtotal(), 360 + 40);
    EXPECT_EQ(cart.itemCount(), 6 + 2);
    const auto flat = cart.allFlattenedItems();
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[0].quantity, 2);
    EXPECT_EQ(flat[0].parcelQty, 3);
    const auto folded = cart.foldedItems();
    EXPECT_EQ(folded[0].quantity, 6);
    EXPECT_EQ(folded[0].parcelQty, 1);
    EXPECT_EQ(folded[1].quantity, 2);
    EXPECT_EQ(cart.allItems()[0].parcelQty, 1);  // as stored
}

TEST(CurrentOrderRecord, SeatKeyAndActiveSetOutOfRange) {
    CurrentOrder cart;
    cart.tableNumber = 4;
    // A table without a seat gives an empty key, as both numbers are needed.
    EXPECT_EQ(cart.seatKey(), "");
    cart.seatNumber = 2;
    EXPECT_EQ(cart.seatKey(), "T4-S2");
    cart.parcelSets = {ParcelSet{{line("m1", 1)}, 1}};
    cart.activeSetIndex = 1;
    // Index 1 is past the only set. The result is an empty set and not a fallback to set 0, so a
    // stale index cannot show another set's lines.
    EXPECT_TRUE(cart.activeSet().isEmpty());
    EXPECT_NE(&cart.activeSet(), &cart.parcelSets[0]);
}

TEST(CurrentOrderRecord, CopyWithClearsOptionalFieldsAndKeepsAbsentOnes) {
    CurrentOrder cart;
    cart.tableNumber = 3;
    cart.seatNumber = 1;
    cart.loyaltyPhone = "9876";
    // A cleared value is present in the patch but empty, so it erases the table number. Fields the
    // patch does not name keep what they had.
    const CurrentOrder next = cart.copyWith({.tableNumber = cleared<int64_t>(), .tipAmount = 5.0});
    EXPECT_FALSE(next.tableNumber);
    EXPECT_EQ(next.seatNumber, 1);
    EXPECT_EQ(next.loyaltyPhone, "9876");
    EXPECT_EQ(next.tipAmount, 5);
}

// Percentages are rounded to two decimals, so 10% of 245.55 is 24.555 and becomes 24.56. The
// result stays between 0 and the subtotal: flat 500 on 320 gives 320, 150% of 80 gives 80, and
// flat -5 gives 0. Loyalty acts like a flat amount, and no type means no discount.
TEST(CurrentOrderRecord, DiscountAmounts) {
    struct Case {
        std::optional<QString> type;
        double value;
        double subtotal;
        double amount;
    } cases[] = {
        {"percent", 10, 245.55, 24.56}, {"percent", 5, 10.10, 0.51}, {"flat", 500, 320, 320},
        {"flat", -5, 100, 0},           {"percent", 10, 0, 0},       {"flat", 10, 0, 0},
        {std::nullopt, 10, 100, 0},     {"loyalty", 40, 100, 40},    {"percent", 150, 80, 80},
    };
    for (const auto &c : cases) {
        CurrentOrder cart;
        cart.discountType = c.type;
        cart.discountValue = c.value;
        EXPECT_DOUBLE_EQ(cart.discountAmountFor(c.subtotal), c.amount)
            << c.type.value_or("none").toStdString() << " " << c.value << " on " << c.subtotal;
    }
}

TEST(CurrentOrderRecord, PartnerOrders) {
    CurrentOrder cart = CurrentOrder::fresh("Delivery");
    EXPECT_FALSE(cart.isAggregatorOrder());
    EXPECT_FALSE(cart.forcedPaymentMethod());
    cart.channel = "talabat";
    // A reference made of spaces counts as missing, so the order is recognised as a partner order
    // but is not ready.
    cart.aggregatorRef = "   ";
    EXPECT_TRUE(cart.isAggregatorOrder());
    EXPECT_EQ(cart.forcedPaymentMethod(), "TalabatSettlement");
    EXPECT_FALSE(cart.aggregatorReady());
    cart.aggregatorRef = "T-881";
    EXPECT_TRUE(cart.aggregatorReady());
    // The channel is still set here. The order type has to be Delivery as well for the cart to
    // count as a partner order.
    cart.orderType = "Parcel";
    EXPECT_FALSE(cart.isAggregatorOrder());
}

// A key joins item id, variation, sorted add-on names and note with bars, so empty parts still
// leave their bars, as in "m7|||". Sorting makes the order in which add-ons were picked
// irrelevant.
TEST(CurrentOrderRecord, LineKeys) {
    BillItem plain = line("m7", 1);
    EXPECT_EQ(lineKeyOf(plain), "m7|||");

    BillItem large = line("m12", 1, 10, "no onion");
    large.variationName = "Large";
    large.addOns = {addOn("x", "Extra cheese", 1), addOn("b", "Bacon", 2)};
    EXPECT_EQ(lineKeyOf(large), "m12|Large|Bacon|Extra cheese|no onion");
    std::swap(large.addOns[0], large.addOns[1]);
    EXPECT_EQ(lineKeyOf(large), "m12|Large|Bacon|Extra cheese|no onion");

    BillItem mint = line("m3", 1);
    mint.addOns = {addOn("1", "Mint", 1), addOn("2", "Chilli", 1)};
    EXPECT_EQ(lineKeyOf(mint), "m3||Chilli|Mint|");
    // Code units, case-sensitive: upper case sorts before lower case.
    mint.addOns = {addOn("1", "bacon", 1), addOn("2", "Zest", 1)};
    EXPECT_EQ(lineKeyOf(mint), "m3||Zest|bacon|");

    WaiterOrderItem kitchen = kitchenLine("m12", 4, 99, "no onion");
    kitchen.variationName = "Large";
    kitchen.addOns = {addOn("b", "Bacon", 0), addOn("x", "Extra cheese", 0)};
    // Quantity 4 against 1 and price 99 against 10 give the same key, so a cart line can be
    // matched to its kitchen line whatever its amount or price.
    EXPECT_EQ(waiterLineKeyOf(kitchen), lineKeyOf(large.copyWith({.addOns = kitchen.addOns})));
    EXPECT_NE(lineKeyOf(line("m7", 1, 10, "hot")), lineKeyOf(plain));
}

TEST(CurrentOrderRecord, PricingForThisCart) {
    MenuItem item = menuItem("m1", "Shawarma", 100, 110);
    MenuVariation large;
    large.name = "Large";
    large.price = 150;
    item.variations = {large};
    AddOn cheese = addOn("c", "Cheese", 10);
    cheese.parcelPrice = 12;
    item.addOns = {cheese};

    CurrentOrder dining = CurrentOrder::fresh("Dining");
    EXPECT_EQ(dining.unitPriceFor(item), 100);
    EXPECT_EQ(dining.unitPriceFor(item, QString("Large")), 150);
    // The passed price is used when the item does not have the named variation. Without one, the
    // item's base price of 100 applies.
    EXPECT_EQ(dining.unitPriceFor(item, QString("Huge"), 170.0), 170);
    EXPECT_EQ(dining.unitPriceFor(item, QString("Huge")), 100);
    // A default cart is a parcel cart, so the parcel price of 110 is taken instead of 100.
    EXPECT_EQ(CurrentOrder().unitPriceFor(item), 110);

    // An add-on the item no longer offers keeps its id and name and prices from its own prices.
    AddOn gone = addOn("g", "Olives", 5);
    gone.parcelPrice = 6;
    // Add-ons are matched by id: "old name" with id c comes back as Cheese at the parcel price of
    // 12. The chosen price ends up in price, and for the add-on no longer offered parcelPrice is
    // cleared once its 6 has been used.
    const auto resolved = CurrentOrder().resolveAddOnsFor(item, {gone, addOn("c", "old name", 1)});
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[0].name, "Olives");
    EXPECT_EQ(resolved[0].price, 6);
    EXPECT_FALSE(resolved[0].parcelPrice);
    EXPECT_EQ(resolved[1].name, "Cheese");
    EXPECT_EQ(resolved[1].price, 12);
}

}  // namespace
