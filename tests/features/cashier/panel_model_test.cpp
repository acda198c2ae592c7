// BillPanelModel::derive: totals rows by region, zone and VAT mode, the header, readiness and the
// button matrix, on plain carts without any widget.
#include "features/cashier/panel/bill_panel_model.h"
#include "models/restaurant_settings.h"
#include "models/staff.h"
#include "tests/features/cashier/order/order_records.h"

#include <gtest/gtest.h>

using namespace features::cashier;

namespace {

// The name equals the id, so two items built with the same id give the same line key whatever
// their quantity. The kitchen-sent tests depend on that.
BillItem item(const QString &id, int64_t quantity, double price, bool veg = true) {
    BillItem line;
    line.menuItemId = id;
    line.name = id;
    line.price = price;
    line.quantity = quantity;
    line.isVeg = veg;
    return line;
}

// Replaces the fresh cart's sets with a single one. Its parcelQty multiplies the lines in the
// totals but not in their own quantities.
CurrentOrder cartOf(const QString &type, std::vector<BillItem> lines, int64_t parcelQty = 1) {
    CurrentOrder cart = CurrentOrder::fresh(type);
    cart.parcelSets = {ParcelSet{std::move(lines), parcelQty}};
    return cart;
}

// The same 5 % serves India and the UAE; the country decides whether it is shown as two halves or
// as one VAT row.
RestaurantSettings settingsOf(const QString &country) {
    RestaurantSettings s;
    s.country = country;
    s.gstPercentage = 5;
    return s;
}

// Everything the panel is derived from, held by value with quiet defaults: nothing sent, fired,
// linked or in flight. A case changes only the fields it is about and then calls derive(), which
// can be repeated after further changes.
struct World {
    CurrentOrder cart;
    RestaurantSettings settings;
    KitchenSent sent;
    QHash<int64_t, Zone> zones;
    std::optional<KotFired> fired;
    std::optional<Bill> settling;
    // Stands for a settle whose bill record is not at hand: derive() then reports settling as true
    // with a null settlingBill. Setting the settling field instead supplies both.
    bool settlingAbsent = false;
    bool linked = false;
    bool inFlight = false;

    BillPanelView derive() const {
        // Designated initializers must follow the order in which BillPanelInputs declares its
        // members, so a new input goes in at its declared place. The settlingBill pointer refers
        // to this World's own optional, which outlives the call.
        const BillPanelInputs in{.cart = cart,
                                 .settings = settings,
                                 .kitchenSent = sent,
                                 .zones = zones,
                                 .kotFired = fired,
                                 .settling = settling.has_value() || settlingAbsent,
                                 .settlingBill = settling ? &*settling : nullptr,
                                 .linkedKitchenOrders = linked,
                                 .sendInFlight = inFlight};
        return BillPanelModel::derive(in);
    }
};

// "label=amount" of every totals row, for compact comparison.
QStringList rowsOf(const BillPanelView &v) {
    QStringList rows;
    // A row without an amount, such as "Add discount", is written as its label alone, so the tests
    // can tell it from a row that shows zero.
    for (const TotalRowView &row : v.totalRows) rows << (row.amount ? row.label + "=" + row.amountText : row.label);
    return rows;
}

TEST(BillPanelModel, TotalsRowsByRegionZoneAndVatMode) {
    struct Case {
        const char *name;
        std::function<void(World &)> set;
        QStringList rows;
    };
    // In the first case 2 x 100 x 3 packs is 600, and 5 % of it is 30, shown as 15 and 15. In the
    // second, 99 carries 4.95 of tax, so 103.95 is raised to 104 and the round-off is 0.05.
    const std::vector<Case> cases = {
        {"India: a set of 3 packs, halves of the tax",
         [](World &w) { w.cart = cartOf("Parcel", {item("dosa", 2, 100)}, 3); },
         {"Subtotal=₹600", "Add discount", "CGST (2.5%)=₹15", "SGST (2.5%)=₹15", "TOTAL=₹630"}},
        // Amounts that are not whole show their paise: the lines on screen add up to the total.
        {"India: the total raised to the next rupee shows the round-off",
         [](World &w) { w.cart = cartOf("Parcel", {item("tea", 1, 99)}); },
         {"Subtotal=₹99", "Add discount", "CGST (2.5%)=₹2.48", "SGST (2.5%)=₹2.48", "Round Off=₹0.05",
          "TOTAL=₹104"}},
        {"UAE without VAT in the prices",
         [](World &w) {
             w.settings = settingsOf("AE");
             w.cart = cartOf("Parcel", {item("shawarma", 1, 100)});
         },
         {"Subtotal=AED 100.00", "Add discount", "VAT (5.0%)=AED 5.00", "TOTAL=AED 105.00"}},
        {"UAE prices with VAT: the tax under TOTAL",
         [](World &w) {
             w.settings = settingsOf("AE");
             w.settings.vatInclusive = true;
             // The tax is taken out of the price rather than added: 105 x 5 / 105 is 5. TOTAL
             // stays at 105 and the VAT row moves below it.
             w.cart = cartOf("Parcel", {item("shawarma", 1, 105)});
         },
         {"Subtotal=AED 105.00", "Add discount", "TOTAL=AED 105.00", "Incl. VAT (5.0%)=AED 5.00"}},
        {"UAE partner channel whose prices include VAT, the record exclusive",
         [](World &w) {
             w.settings = settingsOf("AE");
             // Only the channel is marked as inclusive here; the restaurant's own flag is left
             // alone. The cart's channel has to be the same "talabat" for the entry to apply, and
             // the rows then match the inclusive case above.
             w.settings.channelVatMode = {"talabat:1"};
             w.cart = cartOf("Delivery", {item("shawarma", 1, 105)});
             w.cart.channel = "talabat";
             w.cart.aggregatorRef = "T-88";
         },
         {"Subtotal=AED 105.00", "Add discount", "TOTAL=AED 105.00", "Incl. VAT (5.0%)=AED 5.00"}},
        {"India ignores an inclusive flag: the tax is added and shown in halves",
         [](World &w) {
             // The flag has no effect for India: 100 becomes 105, where an inclusive price would
             // have stayed at 100.
             w.settings.vatInclusive = true;
             w.cart = cartOf("Parcel", {item("dosa", 1, 100)});
         },
         {"Subtotal=₹100", "Add discount", "CGST (2.5%)=₹2.50", "SGST (2.5%)=₹2.50", "TOTAL=₹105"}},
        {"A 10 % zone on (500 - 50), a flat discount with its reason",
         [](World &w) {
             // 500 less 50 is 450, and the 10 % zone adds 45. Tax is taken on both together: 5 %
             // of 495 is 24.75, or 12.375 for each half, shown as 12.38. The sum of 519.75 is
             // raised to 520, hence the round-off of 0.25.
             w.cart = cartOf("Dining", {item("thali", 2, 250)});
             w.cart.tableNumber = 4;
             w.cart.seatNumber = 1;
             w.cart.discountType = "flat";
             w.cart.discountValue = 50;
             w.cart.discountReason = "Regular";
             // Zones are keyed by table number, so the key must equal the cart's table. The last
             // argument makes the 10 a percentage; with false, as in the Terrace case, the figure
             // is a fixed amount.
             w.zones.insert(4, cashier_testing::zone("Patio", 10, true));
         },
         {"Subtotal=₹500", "Discount · Regular=-₹50", "CGST (2.5%)=₹12.38", "SGST (2.5%)=₹12.38",
          "Patio Charge=₹45", "Round Off=₹0.25", "TOTAL=₹520"}},
        {"A percent discount names its rate; a flat zone charge",
         [](World &w) {
             w.settings = settingsOf("AE");
             w.cart = cartOf("Dining", {item("grill", 1, 200)});
             w.cart.tableNumber = 7;
             w.cart.seatNumber = 2;
             w.cart.discountType = "percent";
             // 12.5 % of 200 is 25, leaving 175. VAT is 5 % of 175 plus the flat 15, so 9.50, and
             // the total is 199.50. No rounding to a whole amount takes place for the UAE, so
             // there is no Round Off row.
             w.cart.discountValue = 12.5;
             w.zones.insert(7, cashier_testing::zone("Terrace", 15, false));
         },
         {"Subtotal=AED 200.00", "Discount (12.50%)=-AED 25.00", "VAT (5.0%)=AED 9.50", "Terrace Charge=AED 15.00",
          "TOTAL=AED 199.50"}},
        {"A settling bill without a zone keeps its stored charge and zone name",
         [](World &w) {
             w.cart = cartOf("Dining", {item("thali", 1, 200)});
             Bill bill;
             bill.id = "b1";
             bill.billNumber = "W0012";
             bill.tableNumber = 9;
             // No zone is given for any table, so the charge can come only from the bill. It is
             // taxed like a live one: 5 % of 220 is 11, or 5.50 for each half, and the total is
             // 231.
             bill.zoneCharge = 20;
             bill.zoneName = "Roof";
             w.settling = bill;
         },
         {"Subtotal=₹200", "Add discount", "CGST (2.5%)=₹5.50", "SGST (2.5%)=₹5.50", "Roof Charge=₹20", "TOTAL=₹231"}},
        {"A stored charge without a zone name reads Zone Charge",
         [](World &w) {
             w.cart = cartOf("Dining", {item("thali", 1, 200)});
             Bill bill;
             bill.id = "b1";
             bill.zoneCharge = 20;
             w.settling = bill;
         },
         {"Subtotal=₹200", "Add discount", "CGST (2.5%)=₹5.50", "SGST (2.5%)=₹5.50", "Zone Charge=₹20", "TOTAL=₹231"}},
        {"A loyalty reward reads Reward; a tax rate of 0 still shows",
         [](World &w) {
             // The zero rate has to keep both halves in the list at ₹0 instead of dropping them.
             // The reward is a fixed 120 off 240, the price of one of the two coffees.
             w.settings.gstPercentage = 0;
             w.cart = cartOf("Parcel", {item("coffee", 2, 120)});
             w.cart.discountType = "loyalty";
             w.cart.discountValue = 120;
             w.cart.discountReason = "Free coffee";
         },
         {"Subtotal=₹240", "Reward · Free coffee=-₹120", "CGST (0.0%)=₹0", "SGST (0.0%)=₹0", "TOTAL=₹120"}},
    };
    for (const Case &c : cases) {
        World w;
        // India is set before the case runs, so a case about the UAE replaces the settings as a
        // whole, and its flags must be set after that.
        w.settings = settingsOf("IN");
        c.set(w);
        const BillPanelView v = w.derive();
        EXPECT_EQ(rowsOf(v), c.rows) << c.name;
    }
}

TEST(BillPanelModel, TotalsAreTheBillTotalsOfTheCart) {
    // The panel's TOTAL is exactly computeBillTotals of the same inputs (no delivery, no tip).
    for (const char *country : {"IN", "AE"}) {
        // Both flag values are tried in both countries, so the combination in which India ignores
        // the flag is compared as well.
        for (bool inclusive : {false, true}) {
            World w;
            w.settings = settingsOf(country);
            w.settings.vatInclusive = inclusive;
            // Prices with odd paise make rounding visible: 3 x 33.35 + 12.5 is 112.55, from which
            // 7.5 % is then taken.
            w.cart = cartOf("Dining", {item("a", 3, 33.35), item("b", 1, 12.5)});
            w.cart.tableNumber = 4;
            w.cart.seatNumber = 1;
            w.cart.discountType = "percent";
            w.cart.discountValue = 7.5;
            // The tip is on the cart but not among the arguments of the expected totals, so a
            // panel that added it would fail the comparison.
            w.cart.tipAmount = 40;
            w.zones.insert(4, cashier_testing::zone("Patio", 10, true));
            const BillPanelView v = w.derive();
            const double subtotal = 3 * 33.35 + 12.5;
            // The cart's own method gives the discount, so the expected value follows the same
            // rounding as the panel. The zone's 10 % is then taken on what is left after the
            // discount, not on the full subtotal.
            const double discount = w.cart.discountAmountFor(subtotal);
            const BillTotals expected = computeBillTotals(RegionConfig::fromCountry(country), inclusive, subtotal, 5,
                                                          discount, (subtotal - discount) * 10 / 100);
            EXPECT_EQ(v.totals, expected) << country << inclusive;
        }
    }
}

// Checks two separate conditions. tableReady is about the table and seat alone, while ready also
// needs a partner order to have its reference.
TEST(BillPanelModel, HeaderAndReadiness) {
    struct Case {
        const char *name;
        std::function<void(World &)> set;
        QString header;
        PanelTone tone;
        bool ready;
        bool tableReady;
    };
    const std::vector<Case> cases = {
        {"fresh parcel", [](World &) {}, "Parcel", PanelTone::orange, true, true},
        {"dining without a table", [](World &w) { w.cart.orderType = "Dining"; }, "Dining · no table", PanelTone::amber,
         false, false},
        {"dining on a table without a seat",
         [](World &w) {
             w.cart.orderType = "Dining";
             // A table alone is not enough: the header already names it and turns blue, but both
             // flags stay false until a seat is set.
             w.cart.tableNumber = 4;
         },
         "Dining T4", PanelTone::blue, false, false},
        {"seat 0 is the whole table: chosen, not shown",
         [](World &w) {
             w.cart.orderType = "Dining";
             w.cart.tableNumber = 2;
             // Seat 0 is a value, unlike a seat that was never set. Code that treats the two alike
             // would block orders for a whole table.
             w.cart.seatNumber = 0;
         },
         "Dining T2", PanelTone::blue, true, true},
        {"dining seat",
         [](World &w) {
             w.cart.orderType = "Dining";
             w.cart.tableNumber = 2;
             w.cart.seatNumber = 3;
         },
         "Dining T2 S3", PanelTone::blue, true, true},
        {"partner order without its reference",
         [](World &w) {
             w.cart.orderType = "Delivery";
             // The table side is fine for a delivery, so tableReady is true; only the missing
             // reference keeps ready false.
             w.cart.channel = "talabat";
         },
         "Delivery", PanelTone::blue, false, true},
        {"settling a bill of a seat",
         [](World &w) {
             // The cart itself has no table. While a bill is being settled this does not hold it
             // back, and the header takes its table and seat from the bill.
             w.cart.orderType = "Dining";
             Bill bill;
             bill.billNumber = "W0012";
             bill.tableNumber = 3;
             bill.seatNumber = 2;
             w.settling = bill;
         },
         "SETTLING W0012 · T3 S2", PanelTone::accent, true, true},
        {"settling a bill the pending list does not hold yet",
         [](World &w) {
             w.cart.orderType = "Dining";
             // With no bill to read, the header ends after its prefix and the space. The panel
             // must cope with the null bill and still count as ready.
             w.settlingAbsent = true;
         },
         "SETTLING ", PanelTone::accent, true, true},
    };
    for (const Case &c : cases) {
        World w;
        w.settings = settingsOf("IN");
        w.cart = cartOf("Parcel", {item("dosa", 1, 100)});
        c.set(w);
        const BillPanelView v = w.derive();
        EXPECT_EQ(v.header.text, c.header) << c.name;
        EXPECT_EQ(v.header.tone, c.tone) << c.name;
        EXPECT_EQ(v.ready, c.ready) << c.name;
        EXPECT_EQ(v.tableReady, c.tableReady) << c.name;
    }
}

TEST(BillPanelModel, PartnerHint) {
    World w;
    w.settings = settingsOf("AE");
    w.cart = cartOf("Delivery", {item("shawarma", 1, 20)});
    // A partner channel without a reference: the hint asks for it and the bill button stays off
    // until it is entered.
    w.cart.channel = "talabat";
    BillPanelView v = w.derive();
    EXPECT_TRUE(v.partnerHint);
    EXPECT_EQ(v.partnerTitle, "Talabat Settlement");
    EXPECT_TRUE(v.partnerRefMissing);
    EXPECT_EQ(v.partnerRef, "Tap Online above to enter the order ref");
    EXPECT_FALSE(v.billButton.enabled);

    // The spaces around the reference are dropped before it is shown. No payment method is set,
    // yet the button becomes enabled, since a delivery can be sent without one.
    w.cart.aggregatorRef = " T-88 ";
    v = w.derive();
    EXPECT_FALSE(v.partnerRefMissing);
    EXPECT_EQ(v.partnerRef, "Ref T-88  ·  not counted in the cash drawer");
    EXPECT_TRUE(v.billButton.enabled);
    EXPECT_EQ(v.billButton.label, "SEND DELIVERY");
}

TEST(BillPanelModel, SetsLinesAndEmptyHints) {
    World w;
    w.settings = settingsOf("IN");
    BillItem special = item("burger", 2, 100, false);
    special.variationName = "Large";
    // The add-ons raise the unit price to 100 + 20 + 10 = 130. The row shows 130 x 2 = 260, and
    // the subtotal counts the set three times: 780.
    special.addOns = {AddOn{.id = "c", .name = "Cheese", .price = 20}, AddOn{.id = "o", .name = "Olives", .price = 10}};
    special.comboComponents = {"Fries", "Coke"};
    // The note is trimmed and given a "* " in front, so the row reads "* no onion".
    special.note = "  no onion ";
    w.cart = CurrentOrder::fresh();
    w.cart.parcelSets = {ParcelSet{{special}, 3}, ParcelSet{}};
    w.cart.activeSetIndex = 0;
    // One unit sent out of 2 x 3 = 6 is enough to mark the line as in the kitchen and to stop it
    // from being swiped away.
    w.sent.insert(lineKeyOf(special), 1);

    BillPanelView v = w.derive();
    ASSERT_EQ(v.sets.size(), 2u);
    EXPECT_EQ(v.sets[0].label, "Set 1");
    EXPECT_EQ(v.sets[0].badge, "×3");
    EXPECT_TRUE(v.sets[0].active);
    // Removing a set by long press is offered because there are two; the single set of a fresh
    // cart does not have it.
    EXPECT_TRUE(v.longPressRemovesSet);
    EXPECT_TRUE(v.showSetQty);
    EXPECT_EQ(v.setQtyText, "3P");
    ASSERT_EQ(v.lines.size(), 1u);
    const LineRowView &row = v.lines[0];
    EXPECT_EQ(row.name, "burger - Large");
    EXPECT_EQ(row.addOns, "+ Cheese, Olives");
    EXPECT_EQ(row.combo, "Fries + Coke");
    EXPECT_EQ(row.note, "* no onion");
    EXPECT_DOUBLE_EQ(row.amount, 260);  // the set's multiplier is not applied on the row
    EXPECT_TRUE(row.inKitchen);
    EXPECT_FALSE(row.canSwipe);
    EXPECT_DOUBLE_EQ(v.subtotal, 780);

    // The second set active and empty: its hint, the totals still cover the first set.
    w.cart.activeSetIndex = 1;
    // The lines and the hint follow the active set, whereas the empty flag, the totals and CLEAR
    // follow the whole cart. Mixing the two up would hide the first set's amounts as soon as a new
    // set is started.
    v = w.derive();
    EXPECT_EQ(v.emptyHint, "Add items to Set 2");
    EXPECT_TRUE(v.lines.empty());
    EXPECT_FALSE(v.showSetQty);
    EXPECT_FALSE(v.empty);
    EXPECT_FALSE(v.totalRows.empty());
    EXPECT_TRUE(v.clear.shown);

    // An empty cart: the hint for Set 1, no totals and no buttons at all.
    w.cart = CurrentOrder::fresh();
    // The sent count for the burger is still in the World, but with no lines in the cart it brings
    // nothing back.
    v = w.derive();
    EXPECT_TRUE(v.empty);
    EXPECT_EQ(v.emptyHint, "Add items to Set 1");
    EXPECT_TRUE(v.totalRows.empty());
    EXPECT_FALSE(v.clear.shown);
    EXPECT_FALSE(v.longPressRemovesSet);
}

TEST(BillPanelModel, LockedCartShowsBareQuantitiesWithoutSwipe) {
    World w;
    w.settings = settingsOf("IN");
    w.cart = cartOf("Parcel", {item("dosa", 1, 100)});
    // Nothing is entered as sent, so the line cannot be barred from swiping as one already in the
    // kitchen; the fired order is what locks it.
    w.fired = KotFired{"WO-1", "17"};
    const BillPanelView v = w.derive();
    EXPECT_TRUE(v.locked);
    EXPECT_FALSE(v.lines[0].canSwipe);
}

TEST(BillPanelModel, UnsentUnitsSumOverSetsByLineKey) {
    CurrentOrder cart = CurrentOrder::fresh();
    // Units are counted as quantity times the set's pack count, and equal lines are added up
    // across sets before the sent count is taken off.
    cart.parcelSets = {ParcelSet{{item("dosa", 2, 100), item("tea", 1, 20)}, 2}, ParcelSet{{item("dosa", 1, 100)}, 3}};
    KitchenSent sent;
    sent.insert(lineKeyOf(item("dosa", 1, 100)), 4);
    sent.insert(lineKeyOf(item("tea", 1, 20)), 5);  // more than the cart holds counts as 0, not below
    // Tea has 1 x 2 = 2 units against 5 sent and counts as 0. If the surplus of 3 were carried
    // over, it would cancel the 3 dosas that are still to be sent.
    EXPECT_EQ(unsentUnitsOf(cart, sent), 3);        // dosa 2x2 + 1x3 = 7, less 4
    // With nothing sent, all 7 dosas and 2 teas count.
    EXPECT_EQ(unsentUnitsOf(cart, {}), 9);
}

// Each case starts from a parcel cart with 2 dosas at 100 and changes only what it names, so the
// expected buttons can be read against the first row.
TEST(BillPanelModel, ButtonMatrix) {
    struct Case {
        const char *name;
        std::function<void(World &)> set;
        // shown/enabled/label of SEND KOT and the bill button; SAVE ONLY shown; SPLIT and PRE-BILL enabled.
        bool kotShown;
        bool kotEnabled;
        QString kotLabel;
        bool billEnabled;
        QString billLabel;
        bool saveOnly;
        bool splitEnabled;
        bool preBillEnabled;
    };
    // Gives the cart a full table and seat. Cases that need a seat call it first; the one without
    // a seat sets the table by hand.
    const auto dining = [](World &w) {
        w.cart.orderType = "Dining";
        w.cart.tableNumber = 4;
        w.cart.seatNumber = 1;
    };
    // Made from a quantity of 1 but matching the cart's line of 2, because the quantity is not
    // part of the key. The cases capture it by value, so each keeps its own copy inside its
    // std::function.
    const QString key = lineKeyOf(item("dosa", 1, 100));
    const std::vector<Case> cases = {
        {"parcel, nothing fired, no method", [](World &) {}, true, true, "SEND KOT", false, "PRINT BILL", false, true,
         true},
        {"parcel with cash", [](World &w) { w.cart.paymentMethod = "Cash"; }, true, true, "SEND KOT", true,
         "PRINT BILL", false, true, true},
        {"parcel fired, all sent",
         [key](World &w) {
             w.fired = KotFired{"WO-1", "17"};
             // Both units are sent, so SEND KOT is disabled and shows the number of the fired
             // order in place of an action.
             w.sent.insert(key, 2);
         },
         true, false, "KOT · #17", false, "PRINT BILL", false, true, true},
        {"parcel fired, two more",
         [key](World &w) {
             w.fired = KotFired{"WO-1", "17"};
             // 4 in the cart less 2 sent leaves 2, which enables the button again with "+2".
             w.cart.parcelSets[0].items[0].quantity = 4;
             w.sent.insert(key, 2);
         },
         true, true, "SEND KOT · +2", false, "PRINT BILL", false, true, true},
        {"parcel held from a waiter: no SEND KOT", [](World &w) { w.linked = true; }, false, false, "", false,
         "PRINT BILL", false, true, true},
        {"parcel send in flight", [](World &w) { w.inFlight = true; }, true, false, "Sending…", false, "PRINT BILL",
         false, true, true},
        {"dining, one new",
         [dining, key](World &w) {
             dining(w);
             // 2 in the cart less 1 sent leaves 1 new. A dining cart counts this way without a
             // fired order, unlike the parcel cases.
             w.sent.insert(key, 1);
         },
         true, true, "KOT · 1 new", false, "PRINT BILL", false, true, true},
        {"dining all sent",
         [dining, key](World &w) {
             dining(w);
             w.sent.insert(key, 2);
         },
         true, false, "✓ SENT", false, "PRINT BILL", false, true, true},
        {"dining without a seat: only SEND KOT works",
         [](World &w) {
             w.cart.orderType = "Dining";
             // Without a seat the kitchen can still be sent to, but billing, splitting and the
             // pre-bill are off. The quick bill label shows its amount all the same: 200 plus 5 %
             // is 210.
             w.cart.tableNumber = 4;
             w.settings.quickBill = true;
         },
         true, true, "KOT · 2 new", false, "QUICK BILL · ₹210", false, false, false},
        {"quick billing, dining seat",
         [dining](World &w) {
             dining(w);
             // Quick billing enables the bill button without a payment method and brings up SAVE
             // ONLY, provided the seat is set.
             w.settings.quickBill = true;
         },
         true, true, "KOT · 2 new", true, "QUICK BILL · ₹210", true, true, true},
        {"quick billing, delivery: no SAVE ONLY",
         [](World &w) {
             // A delivery has no SEND KOT and cannot be split. Quick billing changes the bill
             // button's label but does not add SAVE ONLY as it does at a table.
             w.cart.orderType = "Delivery";
             w.settings.quickBill = true;
         },
         false, false, "", true, "QUICK BILL · ₹210", false, false, true},
        {"delivery needs no method", [](World &w) { w.cart.orderType = "Delivery"; }, false, false, "", true,
         "SEND DELIVERY", false, false, true},
        {"delivery in flight",
         [](World &w) {
             w.cart.orderType = "Delivery";
             // For a delivery the progress shows on the bill button, as SEND KOT is hidden; for a
             // parcel it shows on SEND KOT and the bill button keeps its label.
             w.inFlight = true;
         },
         false, false, "", false, "SENDING…", false, false, true},
        {"settling a pending dining bill",
         [](World &w) {
             w.cart.orderType = "Dining";
             // The payment method is what enables PRINT BILL here. Settling hides SEND KOT and
             // turns SPLIT off even though this is a dining order.
             w.cart.paymentMethod = "UPI";
             w.settlingAbsent = true;
         },
         false, false, "", true, "PRINT BILL", false, false, true},
    };
    for (const Case &c : cases) {
        World w;
        w.settings = settingsOf("IN");
        w.cart = cartOf("Parcel", {item("dosa", 2, 100)});
        c.set(w);
        const BillPanelView v = w.derive();
        EXPECT_EQ(v.sendKot.shown, c.kotShown) << c.name;
        // A hidden SEND KOT has no promised state or label, so the false and "" in those rows are
        // only fillers and are not compared.
        if (c.kotShown) {
            EXPECT_EQ(v.sendKot.enabled, c.kotEnabled) << c.name;
            EXPECT_EQ(v.sendKot.label, c.kotLabel) << c.name;
        }
        EXPECT_EQ(v.billButton.enabled, c.billEnabled) << c.name;
        EXPECT_EQ(v.billButton.label, c.billLabel) << c.name;
        EXPECT_EQ(v.saveOnly.shown, c.saveOnly) << c.name;
        EXPECT_EQ(v.split.enabled, c.splitEnabled) << c.name;
        EXPECT_EQ(v.preBill.enabled, c.preBillEnabled) << c.name;
        // CLEAR has no column of its own because it is the same for the whole table: shown and
        // enabled, even while a send is in flight.
        EXPECT_TRUE(v.clear.shown && v.clear.enabled) << c.name;
    }
}

TEST(BillPanelModel, SendKotTints) {
    World w;
    w.settings = settingsOf("IN");
    w.cart = cartOf("Dining", {item("dosa", 1, 100)});
    w.cart.tableNumber = 1;
    w.cart.seatNumber = 1;
    // The single unit is marked as sent, so the button has nothing left to send.
    w.sent.insert(lineKeyOf(item("dosa", 1, 100)), 1);
    EXPECT_EQ(w.derive().sendKot.tint, PanelTone::orange);  // all sent keeps its orange
    // A send in flight takes precedence over the all-sent state: the same cart now gives a grey
    // button with a spinner.
    w.inFlight = true;
    EXPECT_EQ(w.derive().sendKot.tint, PanelTone::grey);
    EXPECT_TRUE(w.derive().sendKot.spinner);
}

}  // namespace
