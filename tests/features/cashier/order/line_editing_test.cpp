// Line, set, discount and payment operations of the cart.
#include "features/cashier/order/cart_fixture.h"

namespace {

using namespace cart_testing;

// kTea and kCake carry no parcel price, so their plain prices of 20 and 50 are expected even
// though a new cart starts as a parcel.
const MenuItem kTea = menuItem("tea", "Tea", 20);
const MenuItem kCake = menuItem("cake", "Cake", 50);

// Two adds merge when dish, variation, add-ons and note agree, with the add-ons compared in any
// order and the note trimmed. The mint and lemon teas give 1 + 2 = 3 on the first line. The bare
// tea and the one with a blank note give 1 + 1 = 2 on the second, because a note of spaces is
// stored as no note.
TEST_F(CartTest, AddingTheSameDishMergesAndADifferentNoteDoesNot) {
    add(kTea, 1, {.addOns = {addOn("m", "Mint", 2), addOn("l", "Lemon", 3)}, .note = "hot"});
    add(kTea, 2, {.addOns = {addOn("l", "Lemon", 3), addOn("m", "Mint", 2)}, .note = "  hot "});
    add(kTea, 1);
    add(kTea, 1, {.note = "   "});
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_EQ(lines()[0].note, "hot");
    EXPECT_EQ(lines()[1].quantity, 2);
    EXPECT_FALSE(lines()[1].note);
}

TEST_F(CartTest, AddingComparesTheRawVariationName) {
    add(kTea, 1, {.variationName = QString("")});
    add(kTea, 1);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lineKeyOf(lines()[0]), lineKeyOf(lines()[1]));
    // Line operations act on the first line of a key.
    cart().updateQuantity(lines()[1], 5);
    EXPECT_EQ(lines()[0].quantity, 5);
    EXPECT_EQ(lines()[1].quantity, 1);
}

// Merging adds up quantities but leaves the price of the existing line alone, so tea offered at 25
// joins the line at 20.
TEST_F(CartTest, AMergedLineKeepsItsOldPriceAndTheParcelMultiplierOnlyGrows) {
    add(kTea);
    // The numbers are the quantity, 1, and the multiplier for the active parcel set, 3. The
    // multiplier belongs to the set and not to the line, which is why the later cake with
    // multiplier 1 leaves it at 3.
    cart().addItemWithQty(menuItem("tea", "Tea", 25), 1, 3, {});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].quantity, 2);
    EXPECT_EQ(lines()[0].price, 20);
    EXPECT_EQ(order().parcelSets[0].parcelQty, 3);
    cart().addItemWithQty(kCake, 1, 1, {});
    EXPECT_EQ(order().parcelSets[0].parcelQty, 3);
    // A quantity of zero or less is ignored, so the cake stays at the 1 added before.
    cart().addItemWithQty(kCake, 0, 1, {});
    cart().addItemWithQty(kCake, -1, 1, {});
    EXPECT_EQ(lines()[1].quantity, 1);
}

// Once part of a line is with the kitchen, a lower quantity is refused outright and not raised to
// the sent amount: with 3 in the cart and 2 sent, asking for 1 or 0 leaves 3.
TEST_F(CartTest, AKitchenLineNeverGoesBelowWhatTheKitchenHas) {
    add(kTea, 3);
    // A copy taken before the edits. It keeps quantity 3 throughout and still finds the cart line,
    // since lines are matched by key and the key holds no quantity.
    const BillItem tea = lines()[0];
    setSide(&OrderSide::kitchenSent, KitchenSent{{lineKeyOf(tea), 2}});
    EXPECT_TRUE(cart().isLineInKitchen(tea));
    for (int64_t refused : {1, 0}) {
        cart().updateQuantity(tea, refused);
        EXPECT_EQ(lines()[0].quantity, 3) << refused;
    }
    // Taking one off would leave 2, which updateQuantity accepts below, but removeItem and
    // deleteItem refuse a kitchen line whatever the remainder.
    cart().removeItem(tea);
    cart().deleteItem(tea);
    // The note is part of the key that kitchenSent counts by, so a new note would cut the line off
    // from its sent count. The refusal is reported as false.
    EXPECT_FALSE(cart().updateNote(tea, QString("less sugar")));
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_FALSE(lines()[0].note);
    // The floor itself is allowed: 2 in the cart equals the 2 already sent.
    cart().updateQuantity(tea, 2);
    EXPECT_EQ(lines()[0].quantity, 2);
}

// A line disappears with its last unit, whether removeItem takes it off or updateQuantity sets it
// to 0, so no line with quantity zero is left behind.
TEST_F(CartTest, TakingOffAndDeletingLines) {
    add(kTea, 2);
    add(kCake, 1);
    cart().removeItem(lines()[0]);
    EXPECT_EQ(lines()[0].quantity, 1);
    // The second call takes the tea from 1 to nothing, and the cake moves up from index 1 to index
    // 0.
    cart().removeItem(lines()[0]);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].menuItemId, "cake");
    cart().updateQuantity(lines()[0], 0);
    EXPECT_TRUE(order().isEmpty());
    // A line that is not in the active set changes nothing.
    const CurrentOrder before = order();
    cart().deleteItem(line("cake", 1, 50));
    cart().removeItem(line("cake", 1, 50));
    cart().updateQuantity(line("cake", 1, 50), 4);
    EXPECT_EQ(order(), before);
}

// A changed note changes the line's key, so updateNote has to look for a line that already has the
// new key. The third line's 2 teas join the 1 hot tea at the front, giving 3, and the cake between
// them keeps its place.
TEST_F(CartTest, ANoteThatMakesTwoLinesEqualMergesThemIntoTheOther) {
    add(kTea, 1, {.note = "hot"});
    add(kCake, 1);
    add(kTea, 2);
    EXPECT_TRUE(cart().updateNote(lines()[2], QString(" hot ")));
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_EQ(lines()[1].menuItemId, "cake");
    EXPECT_TRUE(cart().updateNote(lines()[0], QString("hot")));  // the same note still applies
    // A blank note clears the stored one and counts as a successful edit.
    EXPECT_TRUE(cart().updateNote(lines()[0], QString("  ")));
    EXPECT_FALSE(lines()[0].note);
    // False tells the caller that no line has this key.
    EXPECT_FALSE(cart().updateNote(line("nope", 1), QString("x")));
}

// The multiplier is held within 1 to 99: 100 becomes 99 and 0 becomes 1. A cart also keeps at
// least one set, so removing the last one is ignored.
TEST_F(CartTest, ParcelSets) {
    cart().setParcelQtyForSet(0, 100);
    EXPECT_EQ(order().parcelSets[0].parcelQty, 99);
    cart().setParcelQtyForSet(0, 0);
    EXPECT_EQ(order().parcelSets[0].parcelQty, 1);
    // An index outside the sets changes nothing.
    const CurrentOrder before = order();
    cart().setParcelQtyForSet(1, 5);
    cart().setParcelQtyForSet(-1, 5);
    cart().removeParcelSet(0);  // the only set
    cart().setActiveSet(1);
    EXPECT_EQ(order(), before);

    // Each new set becomes the active one, so after two additions the cake goes into the set at
    // index 2.
    cart().addParcelSet();
    cart().addParcelSet();
    EXPECT_EQ(order().setCount(), 3);
    EXPECT_EQ(order().activeSetIndex, 2);
    add(kCake);
    EXPECT_EQ(lines(2).size(), 1u);
    // Removing the first set makes index 0 active; the active index does not follow the cake's
    // set, which moves down from 2 to 1.
    cart().removeParcelSet(0);
    EXPECT_EQ(order().setCount(), 2);
    EXPECT_EQ(order().activeSetIndex, 0);
    cart().setActiveSet(1);
    // The new set takes index 2 and becomes active. Removing it must bring the active index back
    // to 1, as 2 would point past the end.
    cart().addParcelSet();
    cart().removeParcelSet(2);
    EXPECT_EQ(order().activeSetIndex, 1);
}

// The cart is locked when a KOT was fired or a pending bill is being settled, unless a held parcel
// is loaded, which lifts the lock in both cases. While locked, edits to lines and sets must leave
// the order exactly as it was.
TEST_F(CartTest, TheBillingLockAndWhatItLeavesFree) {
    add(kTea);
    cart().addParcelSet();
    cart().setActiveSet(0);
    struct Case {
        bool fired;
        bool settling;
        bool held;
        bool locked;
    } cases[] = {
        {false, false, false, false}, {true, false, false, true}, {false, true, false, true},
        {true, true, false, true},    {true, false, true, false}, {false, true, true, false},
    };
    for (const auto &c : cases) {
        // All three fields are written in every round, set or emptied, so nothing from the
        // previous case can decide this one.
        setSide(&OrderSide::kotFired, c.fired ? std::optional<KotFired>(KotFired{"WO-1", "0042"}) : std::nullopt);
        setSide(&OrderSide::settlingPendingBill, c.settling ? std::optional<QString>("b1") : std::nullopt);
        setSide(&OrderSide::parcelOrderId, c.held ? std::optional<QString>("WO-9") : std::nullopt);
        EXPECT_EQ(cart().isLockedForBilling(), c.locked);
        // The snapshot is compared after all seven edits together: a locked order must still equal
        // it, and an unlocked one must differ.
        const CurrentOrder before = order();
        add(kCake);
        cart().updateQuantity(lines()[0], 4);
        cart().removeItem(lines()[0]);
        cart().deleteItem(lines()[0]);
        cart().setParcelQtyForSet(0, 2);
        cart().addParcelSet();
        cart().removeParcelSet(1);
        EXPECT_EQ(order() == before, c.locked) << c.fired << c.settling << c.held;
        if (!c.locked) {
            // The edits went through in this round, so the starting cart is rebuilt for the next
            // case: one tea, two sets, the first one active.
            cart().clear();
            add(kTea);
            cart().addParcelSet();
            cart().setActiveSet(0);
            continue;
        }
        // Notes and the active set stay free while locked.
        EXPECT_TRUE(cart().updateNote(lines()[0], QString("extra hot")));
        cart().setActiveSet(1);
        EXPECT_EQ(order().activeSetIndex, 1);
        cart().setActiveSet(0);
        // Taking the note off again returns the tea to its plain form, so the next case starts
        // from the same cart.
        EXPECT_TRUE(cart().updateNote(lines()[0], std::nullopt));
    }
}

// The split amounts go with the method "Split" and the card brand with a method that can involve a
// card, so a change of method has to drop what no longer applies.
TEST_F(CartTest, PaymentSplitTipAndDiscount) {
    setSide(&OrderSide::cardBrand, std::optional<QString>("visa"));
    // The amounts are cash, card and credit. The negative cash is raised to 0, and the credit left
    // out counts as 0.
    cart().setSplitPayment(-5, 30);
    EXPECT_EQ(order().paymentMethod, "Split");
    EXPECT_EQ(order().splitCash, 0);
    EXPECT_EQ(order().splitCard, 30);
    EXPECT_EQ(order().splitCredit, 0);
    EXPECT_EQ(side(orderSideProvider).cardBrand, "visa");
    cart().setPaymentMethod("Card");
    EXPECT_EQ(order().splitCard, 0);
    EXPECT_EQ(side(orderSideProvider).cardBrand, "visa");
    cart().setSplitPayment(10, 20, 5);
    // Choosing "Split" again keeps the amounts 10, 20 and 5, whereas "Card" above set the split
    // card amount back to 0.
    cart().setPaymentMethod("Split");
    EXPECT_EQ(order().splitCredit, 5);
    EXPECT_EQ(side(orderSideProvider).cardBrand, "visa");
    // Cash has no use for either, so the split amounts and the card brand both go.
    cart().setPaymentMethod("Cash");
    EXPECT_EQ(order().splitCash + order().splitCard + order().splitCredit, 0);
    EXPECT_FALSE(side(orderSideProvider).cardBrand);

    cart().setTip(-1);
    EXPECT_EQ(order().tipAmount, 0);
    // The percentage is stored as given, 150 included, and a reason made of spaces becomes no
    // reason.
    cart().setDiscount("  ", "percent", 150);
    EXPECT_EQ(order().discountType, "percent");
    EXPECT_EQ(order().discountValue, 150);
    EXPECT_FALSE(order().discountReason);
    cart().setDiscount(" regular ", "flat", 20);
    EXPECT_EQ(order().discountReason, "regular");
    cart().clearDiscount();
    EXPECT_FALSE(order().discountType);
    EXPECT_EQ(order().discountValue, 0);
}

// The parked copy must follow each line edit of a seated order without a separate save. Table 2,
// seat 1 is stored under the key "T2-S1".
TEST_F(CartTest, EditsOfADiningSeatAreParkedAtOnce) {
    cart().selectTableAndSeat(2, 1);
    add(kTea, 1);
    add(kCake, 1);
    EXPECT_EQ(parked().getItems("T2-S1").size(), 2u);
    cart().updateQuantity(lines()[0], 3);
    EXPECT_EQ(parked().getItems("T2-S1")[0].quantity, 3);
    EXPECT_TRUE(cart().updateNote(lines()[1], QString("warm")));
    EXPECT_EQ(parked().getItems("T2-S1")[1].note, "warm");
    cart().removeItem(lines()[0]);
    EXPECT_EQ(parked().getItems("T2-S1")[0].quantity, 2);
    // Set changes are not parked.
    cart().setParcelQtyForSet(0, 2);
    EXPECT_EQ(parked().getItems("T2-S1")[0].quantity, 2);
    // The later line is deleted first so that index 0 still names the other one. When the last
    // line goes, the seat's entry is removed altogether and not kept as an empty list.
    cart().deleteItem(lines()[1]);
    cart().deleteItem(lines()[0]);
    EXPECT_TRUE(parked().state().empty());
}

// The ends of an order: each empties the cart, the seat's parked lines and the order's kitchen
// and parcel links, and keeps only what it names; the menu grid's filters are not the order's.
TEST_F(CartTest, EachEndOfTheOrderKeepsOnlyWhatItNames) {
    // The three endings run through the same body by member pointer. keepsCustomers stands for the
    // credit, delivery and B2B details together, and keepsDraft for the parked parcel draft.
    struct Case {
        const char *name;
        void (CurrentOrderNotifier::*end)();
        bool keepsCustomers;
        bool keepsDraft;
    };
    for (const Case &c : {Case{"business switch", &CurrentOrderNotifier::clear, true, false},
                          Case{"no bill", &CurrentOrderNotifier::clearActiveSeat, true, true},
                          Case{"after a bill", &CurrentOrderNotifier::clearAfterBill, false, true}}) {
        SCOPED_TRACE(c.name);
        // The seat is chosen before the side record is filled, because changing seats drops the
        // order's links, and leaving an empty parcel would clear the draft.
        cart().selectTableAndSeat(2, 1);
        add(kTea);
        setSide(&OrderSide::linkedWaiterOrders, QStringList{"WO-1"});
        // The key of a plain tea line: the item id with the other parts empty. A note would follow
        // the last bar, as in "tea|||hot".
        setSide(&OrderSide::kitchenSent, KitchenSent{{"tea|||", 1}});
        setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-2", "7"}));
        setSide(&OrderSide::parcelOrderId, std::optional<QString>("WO-3"));
        setSide(&OrderSide::parcelInfo, std::optional<ParcelInfo>(ParcelInfo{"Asha", "7"}));
        setSide(&OrderSide::parcelVoice, std::optional<ParcelVoice>(ParcelVoice{1200, "https://v"}));
        setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(ParcelDraft{}));
        setSide(&OrderSide::cardBrand, std::optional<QString>("visa"));
        setSide(&OrderSide::settlingPendingBill, std::optional<QString>("b1"));
        setSide(&OrderSide::creditInfo, std::optional<CreditInfo>(CreditInfo{"Ravi", "98"}));
        setSide(&OrderSide::deliveryInfo, std::optional<DeliveryInfo>(DeliveryInfo{"MG Road", "Ravi", "98"}));
        setSide(&OrderSide::b2bInfo, std::optional<B2bInfo>(B2bInfo{"Dubai", "Acme", "100"}));
        setSide(cashierSearchProvider, QString("tea"));

        (cart().*c.end)();
        EXPECT_EQ(order(), CurrentOrder());
        EXPECT_TRUE(parked().state().empty());
        const OrderSide &kept = side(orderSideProvider);
        EXPECT_TRUE(kept.linkedWaiterOrders.isEmpty());
        EXPECT_TRUE(kept.kitchenSent.isEmpty());
        EXPECT_FALSE(kept.kotFired);
        EXPECT_FALSE(kept.parcelOrderId);
        EXPECT_FALSE(kept.parcelInfo);
        EXPECT_FALSE(kept.parcelVoice);
        EXPECT_FALSE(kept.cardBrand);
        EXPECT_FALSE(kept.settlingPendingBill);
        EXPECT_EQ(kept.creditInfo.has_value(), c.keepsCustomers);
        EXPECT_EQ(kept.deliveryInfo.has_value(), c.keepsCustomers);
        EXPECT_EQ(kept.b2bInfo.has_value(), c.keepsCustomers);
        EXPECT_EQ(kept.parcelDraft.has_value(), c.keepsDraft);
        EXPECT_EQ(side(cashierSearchProvider), "tea");
    }
}

// Another seat starts the next order with the same record as an order ended without a bill.
TEST_F(CartTest, AnotherSeatKeepsTheCustomersAndTheDraftAndDropsTheOrdersLinks) {
    cart().selectTableAndSeat(2, 1);
    add(kTea);
    setSide(&OrderSide::linkedWaiterOrders, QStringList{"WO-1"});
    setSide(&OrderSide::kitchenSent, KitchenSent{{"tea|||", 1}});
    setSide(&OrderSide::cardBrand, std::optional<QString>("visa"));
    setSide(&OrderSide::creditInfo, std::optional<CreditInfo>(CreditInfo{"Ravi", "98"}));
    setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(ParcelDraft{}));
    // Worked out before the seat changes, since the change rewrites the record. Comparing the
    // whole record also covers the fields not checked one by one below.
    const OrderSide expected = side(orderSideProvider).keptForNextSeat();
    cart().selectTableAndSeat(2, 2);
    EXPECT_EQ(side(orderSideProvider), expected);
    EXPECT_TRUE(side(orderSideProvider).creditInfo);
    EXPECT_TRUE(side(orderSideProvider).parcelDraft);
    EXPECT_TRUE(side(orderSideProvider).linkedWaiterOrders.isEmpty());
}

}  // namespace
