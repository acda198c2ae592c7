/*
 * Tests the functions that turn orders, settings and table summaries into what the tablet
 * displays: kitchen stages, seat totals, ages, titles, amounts, order details, seat positions and
 * button texts. Two small builders make the items and orders; the expected values are the exact
 * strings or numbers shown to the waiter. Region and settings are passed in, so the same functions
 * are tried with Indian and UAE money and tax rules. Where time matters, a fixed moment is passed
 * too.
 */
#include "features/waiter_tablet/shell/table_card_model.h"
#include "features/waiter_tablet/shell/tables_tab_model.h"
#include "features/waiter_tablet/taking/kitchen_stage.h"
#include "features/waiter_tablet/taking/order_details_model.h"
#include "features/waiter_tablet/taking/order_screen_model.h"
#include "features/waiter_tablet/taking/seat_history_model.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "models/restaurant_settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace features::waiter_tablet;

namespace {

// All items are named "Curry"; the id tells dishes apart, while size is a variation of the same
// dish.
WaiterOrderItem line(const QString &id, double price, int64_t qty, std::optional<QString> size = std::nullopt) {
    WaiterOrderItem i;
    i.menuItemId = id;
    i.name = QStringLiteral("Curry");
    i.price = price;
    i.quantity = qty;
    i.variationName = size;
    return i;
}

// createdSecond sets both the id and the seconds of the creation time, so keep it between 0 and 59
// and different for orders that must be told apart.
WaiterOrder order(OrderStatus status, int64_t createdSecond, std::vector<WaiterOrderItem> items = {}) {
    WaiterOrder o;
    o.id = QStringLiteral("WO-%1").arg(createdSecond);
    o.status = status;
    o.createdAt = DateTime::local(2026, 3, 5, 20, 0, int(createdSecond));
    o.items = std::move(items);
    return o;
}

}  // namespace

TEST(KitchenStages, StageTableForEveryStatus) {
    using S = StageState;
    // One row per status, with all that is derived from it. The reached count does not follow from
    // the row states: preparing reaches stage 2, yet its second and third rows are both active.
    // outForDelivery shares the rows and progress of ready, but most of its texts and its 20
    // minutes are those of placed.
    struct Case {
        OrderStatus status;
        int reached;
        std::array<S, 4> states;
        double progress;
        QString tile, historyLabel, sentTitle, sentLabel;
        int eta;
    } cases[] = {
        {OrderStatus::placed, 1, {S::active, S::pending, S::pending, S::pending}, 0.25, "RECEIVED", "Order Received",
         "Order Sent to Kitchen", "Order Received", 20},
        {OrderStatus::preparing, 2, {S::done, S::active, S::active, S::pending}, 0.6, "COOKING", "Preparing",
         "Cooking in Progress", "Cooking", 12},
        {OrderStatus::ready, 3, {S::done, S::done, S::done, S::active}, 0.9, "READY", "Ready to Serve",
         "Ready to Serve!", "Ready to Serve", 0},
        {OrderStatus::served, 4, {S::done, S::done, S::done, S::done}, 1.0, "SERVED", "Served", "Served", "Served", 0},
        {OrderStatus::outForDelivery, 3, {S::done, S::done, S::done, S::active}, 0.9, "OUT", "Order Received",
         "Order Sent to Kitchen", "Order Received", 20},
        {OrderStatus::billed, 4, {S::done, S::done, S::done, S::done}, 1.0, "RECEIVED", "Order Received",
         "Order Sent to Kitchen", "Completed", 20},
    };
    for (const Case &c : cases) {
        const QString name = OrderStatusExt::name(c.status);
        EXPECT_EQ(stageReached(c.status), c.reached) << name.toStdString();
        const auto rows = stageRows(c.status);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[i].state, c.states[i]) << name.toStdString() << i;
        EXPECT_DOUBLE_EQ(stageProgress(c.status), c.progress) << name.toStdString();
        // Billed is skipped, so the tile text in its row is not compared; seat history leaves
        // billed orders out, as the next test shows.
        if (c.status != OrderStatus::billed) EXPECT_EQ(historyTileLabel(c.status), c.tile) << name.toStdString();
        EXPECT_EQ(historyProgressLabel(c.status), c.historyLabel) << name.toStdString();
        EXPECT_EQ(sentTitle(c.status), c.sentTitle) << name.toStdString();
        EXPECT_EQ(sentProgressLabel(c.status), c.sentLabel) << name.toStdString();
        EXPECT_EQ(sentEtaMinutes(c.status), c.eta) << name.toStdString();
    }
    // The history view has its own estimate: 10 minutes for preparing, where the order-sent view
    // gives 12.
    EXPECT_EQ(historyEtaLabel(OrderStatus::preparing), std::optional<QString>("~10 min"));
    EXPECT_FALSE(historyEtaLabel(OrderStatus::served));
}

TEST(SeatHistory, MergesByMenuItemAndTotalsWithTheZone) {
    // Given out of order, with creation seconds 30, 5 and 10. The billed order at 5 is dropped,
    // and the rest come back as 10, then 30.
    const std::vector<WaiterOrder> shown = shownSeatOrders(
        {order(OrderStatus::preparing, 30, {line("c", 250, 2, "Full")}), order(OrderStatus::billed, 5),
         order(OrderStatus::placed, 10, {line("c", 150, 1, "Half")})});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].status, OrderStatus::placed) << "oldest first";
    const auto merged = mergeByMenuItem(shown);
    ASSERT_EQ(merged.size(), 1u);
    // Merging goes by menu item id alone, so Half and Full become one line of 1 + 2 = 3. Its name
    // comes from the oldest order, which is why the sort has to come first.
    EXPECT_EQ(merged[0].item.displayName(), "Curry - Half");
    EXPECT_EQ(merged[0].quantity, 3);

    RestaurantSettings india;
    india.gstPercentage = 5;
    const Zone roof{.id = "z", .name = "Roof Top", .charge = 10, .chargePercent = true};
    const std::vector<WaiterOrder> s250{order(OrderStatus::placed, 1, {line("a", 250, 1)})};
    // The zone charge is 10% of 250 = 25, and tax is taken on 275: 2.5% is 6.875, shown as ₹7 for
    // each half. The total is 250 + 25 + 13.75 = 288.75, shown as ₹289. Tax on the subtotal alone
    // would be 6.25 a half and show as ₹6.
    SeatTotals t = seatTotals(s250, 5, roof, india, RegionConfig::india());
    std::vector<std::pair<QString, QString>> rows;
    for (const auto &r : t.rows) rows.emplace_back(r.label, r.amount);
    EXPECT_EQ(rows, (std::vector<std::pair<QString, QString>>{{"Subtotal", "₹250"},
                                                              {"CGST (2.5%)", "₹7"},
                                                              {"SGST (2.5%)", "₹7"},
                                                              {"Roof Top Charge", "₹25"},
                                                              {"Grand Total", "₹289"}}));
    RestaurantSettings uae;
    uae.country = "AE";
    uae.gstPercentage = 5;
    uae.vatInclusive = true;
    // Table 0 gets no zone charge even though the same zone is passed. Prices include the tax
    // here, so it is taken out of the amount instead of added: 105 × 5 / 105 = 5, and the total
    // stays 105.
    t = seatTotals({order(OrderStatus::placed, 1, {line("a", 105, 1)})}, 0, roof, uae, RegionConfig::uae());
    ASSERT_EQ(t.rows.size(), 3u) << "no zone charge below table 1";
    EXPECT_EQ(t.rows[1].label, "Incl. VAT (5.0%)");
    EXPECT_EQ(t.rows[1].amount, "AED 5.00");
    EXPECT_EQ(t.rows[2].amount, "AED 105");
}

TEST(SeatHistory, AgesAndHeaders) {
    const DateTime now = DateTime::local(2026, 3, 5, 20, 10, 0);
    EXPECT_EQ(ageText(now.addSeconds(-59), now), "Just now");
    EXPECT_EQ(ageText(now.addSeconds(-61), now), "1 min ago");
    // A time ahead of now, as from a device whose clock runs fast, must not give a negative age.
    EXPECT_EQ(ageText(now.addSeconds(30), now), "Just now");
    EXPECT_EQ(seatHeader(5, 3), "T-05 • SEAT 3");
    EXPECT_EQ(emptySeatLine(5, 3), "Place an order on T-05 · Seat 3 to see it here.");
}

TEST(OrderScreenTexts, TitleSubtitleAndCartBar) {
    // A name of blanks counts as missing and gets the default title.
    EXPECT_EQ(restaurantTitle("  "), "VELKA HOTEL");
    EXPECT_EQ(restaurantTitle("Spice Hut"), "SPICE HUT");
    EXPECT_EQ(waiterSeatLine(std::nullopt, 4, 2), "HI, WAITER • T-04 • SEAT 2");
    // Only the first name is used, in capitals. Table numbers are padded to two digits, and longer
    // ones are kept whole.
    EXPECT_EQ(waiterSeatLine(QStringLiteral("Ravi Kumar"), 105, 1), "HI, RAVI • T-105 • SEAT 1");
    EXPECT_EQ(cartBarCount(1), "TOTAL (1 ITEMS)");
    EXPECT_EQ(wholeAmount(RegionConfig::india(), 99.5), "₹100");
    EXPECT_EQ(clockTime(DateTime::local(2026, 3, 5, 21, 5), true), "9:05 pm");
}

// The tablet's whole amounts, grouped the region's way beside its other amounts, the minus first.
TEST(OrderScreenTexts, WholeAmountInTheRegionsMoney) {
    const RegionConfig &in = RegionConfig::india();
    const RegionConfig &ae = RegionConfig::uae();
    EXPECT_EQ(wholeAmount(in, 1800), "₹1,800");
    // Indian grouping takes the last three digits and then pairs, giving 1,86,071 where the UAE's
    // groups of three would give 186,071.
    EXPECT_EQ(wholeAmount(in, 186071.4), "₹1,86,071");
    EXPECT_EQ(wholeAmount(in, -640), "-₹640");
    EXPECT_EQ(wholeAmount(in, 0.4), "₹0");
    EXPECT_EQ(wholeAmount(ae, 1800), "AED 1,800");
    EXPECT_EQ(wholeAmount(ae, 1234567.5), "AED 1,234,568");
    // Halves round away from zero, so -12.5 becomes 13 behind the minus, just as 99.5 becomes 100.
    EXPECT_EQ(wholeAmount(ae, -12.5), "-AED 13");
}

TEST(OrderDetails, BeforeAndAfterTheOrderIsRead) {
    RestaurantSettings india;
    india.gstPercentage = 5;
    // What the opening screen already knows; the view shows these values until the order itself
    // has been read.
    DetailsInputs in{.table = 7, .seat = 2, .orderId = "WO-1", .count = 3, .total = 300, .status = OrderStatus::preparing};
    const DateTime now = DateTime::local(2026, 3, 5, 19, 5);
    // No order yet: the time shown is now, the number is an ellipsis and the waiter a dash. Tax is
    // 5% of the 300 passed in, 15, which makes 315.
    DetailsView v = detailsView(in, std::nullopt, india, RegionConfig::india(), now);
    EXPECT_EQ(v.header, "Order …");
    EXPECT_EQ(v.statusLabel, "Preparing");
    EXPECT_EQ(v.time, "7:05 pm");
    EXPECT_EQ(v.countBadge, "3 items");
    EXPECT_EQ(v.taxLabel, "Tax (5%)");
    EXPECT_EQ(v.tax, "₹15");
    EXPECT_EQ(v.grandTotal, "₹315");
    EXPECT_EQ(v.table, "07");
    EXPECT_EQ(v.waiter, "—");
    // Once read, the order wins over the inputs: its cancelled status replaces preparing, and its
    // single line replaces the count of 3.
    WaiterOrder o = order(OrderStatus::cancelled, 0, {line("a", 120, 2)});
    o.items[0].addOns = {AddOn{.name = "Cheese", .price = 30}};
    o.orderNumber = "0042";
    o.waiterName = "HEAD WAITER (floor 2)";
    v = detailsView(in, o, india, RegionConfig::india(), now);
    EXPECT_EQ(v.header, "Order #0042");
    EXPECT_EQ(v.statusLabel, "Cancelled");
    // Counts lines, not portions: one line with a quantity of 2 is "1 item".
    EXPECT_EQ(v.countBadge, "1 item");
    // An add-on is charged per portion: (120 + 30) × 2 = 300.
    EXPECT_EQ(v.subtotal, "₹300") << "add-ons count in the subtotal";
    // The first word, with its capitals evened out to "Head".
    EXPECT_EQ(v.waiter, "Head");
}

TEST(TableCard, SeatRingAndGridByWidth) {
    const SeatRing one = seatRing(200, 1, false);
    ASSERT_EQ(one.seatCentres.size(), 2u) << "a one-seat table shows two seats";
    // The ring is centred in a 200-wide card, so seat 1 sits at x = 100.
    EXPECT_NEAR(one.seatCentres[0].x(), 100, 1e-9);
    EXPECT_LT(one.seatCentres[0].y(), 100) << "seat 1 at the top";
    EXPECT_GT(one.seatCentres[1].y(), 100);
    const SeatRing twelve = seatRing(240, 12, true);
    // Twelve seats are cut to ten, the most the ring draws here.
    ASSERT_EQ(twelve.seatCentres.size(), 10u);
    const double step = std::hypot(twelve.seatCentres[1].x() - twelve.seatCentres[0].x(),
                                   twelve.seatCentres[1].y() - twelve.seatCentres[0].y());
    // Neighbouring centres must be at least a diameter plus 2 apart; the 1e-9 absorbs
    // floating-point rounding when the gap is exactly 2.
    EXPECT_GE(step + 1e-9, twelve.seatDiameter + 2) << "neighbours keep 2 px apart";
    EXPECT_GE(twelve.seatDiameter, 24);
    // A card with no width yet gives an empty ring instead of seats at meaningless positions.
    EXPECT_TRUE(seatRing(0, 4, false).seatCentres.empty());
    EXPECT_EQ(gridShapeFor(700).columns, 3);
    EXPECT_EQ(gridShapeFor(639).columns, 2);
    EXPECT_TRUE(gridShapeFor(639).compact);
    EXPECT_EQ(gridShapeFor(1024).columns, 4);

    features::waiter::TableSummary t;
    t.number = 7;
    EXPECT_EQ(tableButtonText(t, false), "NEW ORDER");
    t.status = features::waiter::TableStatus::cooking;
    t.occupiedCount = 2;
    EXPECT_EQ(tableButtonText(t, false), "VIEW BILL  • 2 ACTIVE");
    // With true as the second argument the text drops the active count and keeps the action.
    EXPECT_EQ(tableButtonText(t, true), "VIEW BILL");
    t.status = features::waiter::TableStatus::ready;
    // Food that is ready takes precedence over the bill, even with two seats occupied.
    EXPECT_EQ(tableButtonFor(t), TableButton::serveNow);
    EXPECT_EQ(tableStatusLabel(t.status), "FOOD READY");
}

TEST(TablesTab, ZoneBanner) {
    const std::vector<Zone> zones{Zone{.id = "z1", .name = "Terrace"}, Zone{.id = "z2", .name = "Patio"}};
    EXPECT_FALSE(zoneBannerText(std::nullopt, zones));
    // An empty set is treated like no set at all: no banner, not a heading without names.
    EXPECT_FALSE(zoneBannerText(std::set<QString>{}, zones));
    EXPECT_EQ(zoneBannerText(std::set<QString>{"z1"}, zones), std::optional<QString>("YOUR ZONE  Terrace"));
    // An id without a matching zone is shown as it is, and two entries make the heading plural.
    // The std::set sorts its ids, so z2 is met before z9 although written after it.
    EXPECT_EQ(zoneBannerText(std::set<QString>{"z9", "z2"}, zones), std::optional<QString>("YOUR ZONES  Patio · z9"));
}
