// The cashier top bar by width, cart, settings and counts.

#include "features/cashier/screen/top_bar_model.h"
#include "core/theme/icon.h"
#include "features/cashier/order/current_order.h"
#include "models/restaurant_settings.h"

#include <gtest/gtest.h>

namespace {

using namespace features::cashier;

// Returns a pointer into the given vector, or null when the pill is not shown. It is valid only as
// long as that view lives, so callers use a named view or finish reading within the same
// expression.
const TopBarPill *find(const std::vector<TopBarPill> &pills, PillAction action) {
    for (const TopBarPill &p : pills)
        if (p.action == action) return &p;
    return nullptr;
}

// The input only borrows the cart and settings by pointer. The default cart is a temporary that
// lives until the caller's full expression ends, long enough for viewOf. Null settings stand for
// none given, and the meal stays unset.
TopBarView viewAt(double width, const TopBarCounts &counts = {}, const CurrentOrder &cart = {},
                  const RestaurantSettings *settings = nullptr) {
    TopBarInput in;
    in.width = width;
    in.cart = &cart;
    in.settings = settings;
    in.counts = counts;
    return TopBarModel::viewOf(in);
}

TEST(TopBarModelTest, ArrangementByWidth) {
    // The look changes at 736, 980 and 1440, and the rows sit on both sides of each step (735 and
    // 736, 979 and 980, 1439 and 1440). It does not simply grow with width: below 736 the compact
    // bar has the title and full counter labels, and 736 to 979 loses both.
    struct Case {
        double width;
        bool compact;
        bool title;
        bool typeLabels;
        QString ordersLabel;  // kitchen gate on, 3 live
        QString pendingLabel;
    } cases[] = {
        {700, true, true, false, "Kitchen · 3", "Pending · 2"},
        {735, true, true, false, "Kitchen · 3", "Pending · 2"},
        {736, false, false, false, "3", "2"},
        {800, false, false, false, "3", "2"},
        {979, false, false, false, "3", "2"},
        {980, false, true, true, "3", "2"},
        {1439, false, true, true, "3", "2"},
        {1440, false, true, true, "Kitchen · 3", "Pending · 2"},
        {1500, false, true, true, "Kitchen · 3", "Pending · 2"},
    };
    TopBarCounts counts;
    counts.kitchenGateOn = true;
    counts.kitchenOrders = 3;
    counts.pending = 2;
    for (const Case &c : cases) {
        const TopBarView view = viewAt(c.width, counts);
        EXPECT_EQ(view.compact, c.compact) << c.width;
        EXPECT_EQ(view.showTitle, c.title) << c.width;
        // The parcel pill speaks for the order types here; it is read without a null check because
        // it is expected at every width.
        EXPECT_EQ(!find(view.orderTypes, PillAction::parcel)->label.isEmpty(), c.typeLabels) << c.width;
        EXPECT_EQ(find(view.counters, PillAction::orders)->label, c.ordersLabel) << c.width;
        EXPECT_EQ(find(view.counters, PillAction::pending)->label, c.pendingLabel) << c.width;
        // Meals carry no label even at 1500.
        for (const TopBarPill &p : view.meals) EXPECT_TRUE(p.label.isEmpty());
        for (const TopBarPill &p : view.counters) EXPECT_EQ(p.compact, c.compact);
    }
}

TEST(TopBarModelTest, CountersHideAtZeroExceptOrders) {
    // The braces fill the counts in declaration order: {0, 3, 4, 1, true, 1} is no parcel to pay,
    // 3 pending bills, the two delivery counts, the kitchen gate on and 1 kitchen order.
    struct Case {
        TopBarCounts counts;
        std::vector<PillAction> shown;
        QString pendingTooltip;
        QString ordersTooltip;
        // With the gate on, the orders pill lights up for 1 live order and stays unlit for 0,
        // though it is shown in both cases.
        bool ordersSelected;
    } cases[] = {
        {{}, {PillAction::orders}, "", "Orders — view, edit or cancel", false},
        {{1, 1, 0, 0, true, 0},
         {PillAction::parcelPay, PillAction::pending, PillAction::orders},
         "Pending · 1 bill to settle",
         "Kitchen · 0 live orders",
         false},
        {{0, 3, 4, 1, true, 1},
         {PillAction::pending, PillAction::deliveryOrders, PillAction::orders},
         "Pending · 3 bills to settle",
         "Kitchen · 1 live order",
         true},
    };
    for (const Case &c : cases) {
        const TopBarView view = viewAt(1500, c.counts);
        std::vector<PillAction> shown;
        for (const TopBarPill &p : view.counters) shown.push_back(p.action);
        EXPECT_EQ(shown, c.shown);
        // The pending pill is absent at a count of zero, as in the first case, so its tooltip is
        // checked only when it exists. The orders pill below needs no such guard.
        if (const TopBarPill *pending = find(view.counters, PillAction::pending)) {
            EXPECT_EQ(pending->tooltip, c.pendingTooltip);
        }
        const TopBarPill *orders = find(view.counters, PillAction::orders);
        EXPECT_EQ(orders->tooltip, c.ordersTooltip);
        EXPECT_EQ(orders->selected, c.ordersSelected);
    }
    TopBarCounts off;
    off.parcelPay = 2;
    off.kitchenOrders = 5;  // ignored while the gate is off
    // With the gate off the pill reads "Orders" even at 800, a width where the gate-on label
    // shrinks to the bare number.
    TopBarView view = viewAt(800, off);
    EXPECT_EQ(find(view.counters, PillAction::orders)->label, QStringLiteral("Orders"));
    EXPECT_EQ(find(view.counters, PillAction::parcelPay)->tooltip, QStringLiteral("Parcel Pay · 2 awaiting payment"));
    EXPECT_TRUE(find(view.counters, PillAction::parcelPay)->selected);

    // The label gives the day's total with the live part in brackets, 4 (1 live); the tooltip
    // drops its "still out" part once nothing is live.
    TopBarCounts deliveries;
    deliveries.deliveries = 4;
    deliveries.liveDeliveries = 1;
    view = viewAt(1500, deliveries);
    EXPECT_EQ(find(view.counters, PillAction::deliveryOrders)->label, QStringLiteral("Delivery · 4 (1 live)"));
    EXPECT_EQ(find(view.counters, PillAction::deliveryOrders)->tooltip,
              QStringLiteral("Delivery · 4 today, 1 still out"));
    deliveries.liveDeliveries = 0;
    view = viewAt(1500, deliveries);
    EXPECT_EQ(find(view.counters, PillAction::deliveryOrders)->tooltip, QStringLiteral("Delivery · 4 today"));
}

TEST(TopBarModelTest, OnlinePillLooks) {
    RestaurantSettings settings;
    // Neither of these channels is a partner, so the pill is left out just as it is without
    // settings.
    settings.enabledChannels = {QStringLiteral("dineIn"), QStringLiteral("takeaway")};
    EXPECT_FALSE(viewAt(1200, {}, {}, &settings).online.has_value());
    EXPECT_FALSE(viewAt(1200, {}, {}, nullptr).online.has_value());

    // Only takeaway is filtered out; the two partners keep their stored order.
    settings.enabledChannels = {QStringLiteral("takeaway"), QStringLiteral("talabat"), QStringLiteral("careem")};
    EXPECT_EQ(TopBarModel::partnerChannels(&settings), (std::vector<QString>{"talabat", "careem"}));
    // Taken by value, because the view is a temporary that dies at the end of this line.
    TopBarPill pill = *viewAt(1200, {}, {}, &settings).online;
    EXPECT_EQ(pill.label, QStringLiteral("Online"));
    EXPECT_EQ(pill.tooltip, QStringLiteral("Online order (Talabat, Deliveroo…)"));
    EXPECT_EQ(pill.accent, PillAccent::teal);
    EXPECT_FALSE(pill.selected);
    EXPECT_TRUE(viewAt(900, {}, {}, &settings).online->label.isEmpty());

    // The cart's own channel decides the look: eateasy is not among the enabled channels above,
    // yet the pill names it and is selected.
    CurrentOrder partner = CurrentOrder::fresh(QStringLiteral("Delivery"));
    partner.channel = QStringLiteral("eateasy");
    partner.aggregatorRef = QStringLiteral("A-17");
    pill = *viewAt(900, {}, partner, &settings).online;  // the channel label at every width
    EXPECT_EQ(pill.label, QStringLiteral("EatEasy"));
    EXPECT_EQ(pill.tooltip, QStringLiteral("EatEasy · A-17"));
    EXPECT_EQ(pill.accent, PillAccent::teal);
    EXPECT_TRUE(pill.selected);

    // A reference made only of spaces counts as missing, which turns the pill red with a warning
    // icon.
    partner.aggregatorRef = QStringLiteral("  ");
    pill = *viewAt(1200, {}, partner, &settings).online;
    EXPECT_EQ(pill.tooltip, QStringLiteral("EatEasy · ref needed"));
    EXPECT_EQ(pill.accent, PillAccent::red);
    EXPECT_EQ(pill.icon, Icon::glyph(Icon::warning));
}

TEST(TopBarModelTest, MealsAndOrderTypes) {
    RestaurantSettings uae;
    uae.country = QStringLiteral("AE");
    // Built by hand because viewAt has no way to pass a meal. The input keeps only the addresses
    // of dining and uae, so both must outlive the viewOf call.
    TopBarInput in;
    const CurrentOrder dining = CurrentOrder::fresh(QStringLiteral("Dining"));
    in.width = 1200;
    in.cart = &dining;
    in.settings = &uae;
    in.meal = QStringLiteral("Lunch");
    const TopBarView view = TopBarModel::viewOf(in);
    // The first meal depends on the region: "Breakfast" with the country AE, "Tiffin" without
    // settings.
    EXPECT_EQ(view.meals[0].tooltip, QStringLiteral("Breakfast"));
    EXPECT_FALSE(view.meals[0].selected);
    EXPECT_TRUE(view.meals[1].selected);
    EXPECT_EQ(find(view.orderTypes, PillAction::dining)->tooltip, QStringLiteral("Tap again to change table"));
    EXPECT_TRUE(find(view.orderTypes, PillAction::dining)->selected);
    EXPECT_EQ(find(viewAt(1200).orderTypes, PillAction::dining)->tooltip,
              QStringLiteral("Dining — opens the table list"));
    EXPECT_EQ(viewAt(1200).meals[0].tooltip, QStringLiteral("Tiffin"));

    // A tap works as a toggle: it sets a meal when none is set, clears the one already set, and
    // switches straight from one to another.
    EXPECT_EQ(TopBarModel::mealAfterTap(std::nullopt, "Lunch"), QStringLiteral("Lunch"));
    EXPECT_EQ(TopBarModel::mealAfterTap(QStringLiteral("Lunch"), "Lunch"), std::nullopt);
    EXPECT_EQ(TopBarModel::mealAfterTap(QStringLiteral("Lunch"), "Dinner"), QStringLiteral("Dinner"));
}

}  // namespace
