/*
 * Checks the functions that turn dashboard data, bills and settings into the texts, amounts and
 * switches that the screen shows. The tests call them directly with values built by hand, without
 * widgets, storage or a provider container, so a failure points at a rule and not at drawing or
 * timing. Card and tile lists are compared by label through the two labelsOf() helpers, which
 * makes their order part of what is checked.
 */
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/quick_tile_paths.h"

#include "core/region/region_config.h"
#include "core/utils/clock.h"
#include "models/restaurant_settings.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::dashboard;

namespace {

BillPtr bill(const QString &number, const QString &method = QStringLiteral("Cash"), double total = 100,
             const QString &type = QStringLiteral("Dining")) {
    auto b = std::make_shared<Bill>();
    b->id = number;
    b->billNumber = number;
    b->paymentMethod = method;
    b->total = total;
    b->orderType = type;
    // Built and printed as local time, so 02:05 PM holds without fixing a zone.
    b->dateTime = DateTime::local(2026, 3, 10, 14, 5);
    return b;
}

QStringList labelsOf(const std::vector<FigureCard> &cards) {
    QStringList labels;
    for (const FigureCard &c : cards) labels << c.label;
    return labels;
}

QStringList labelsOf(const std::vector<QuickTile> &tiles) {
    QStringList labels;
    for (const QuickTile &t : tiles) labels << t.label;
    return labels;
}

// Fills in both the stamp and the point settings whatever the scheme, so the scheme's name is all
// that differs between two results.
RestaurantSettings loyaltyOn(const QString &scheme) {
    RestaurantSettings s;
    s.loyaltyScheme = scheme;
    s.loyaltyStampsNeeded = 8;
    s.loyaltyPointsNeeded = 100;
    s.loyaltyMoneyPerPoint = 10;
    s.loyaltyEarnItemIds = {QStringLiteral("item-1")};
    s.loyaltyRewardValue = 50;
    return s;
}

}  // namespace

TEST(DashboardModel, TitleAndDayBar) {
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    // Spaces at the ends are trimmed first, so a name made of spaces counts as empty and falls
    // back to the default title.
    EXPECT_EQ(dashboardTitle("  Spice Route "), QStringLiteral("Spice Route"));
    EXPECT_EQ(dashboardTitle("   "), QStringLiteral("Dashboard"));

    // Now is 10:00. The second case is only ten hours and a minute earlier, yet it is a past day:
    // days are compared by calendar date, not by elapsed time.
    const DateTime now = DateTime::local(2026, 3, 10, 10, 0);
    struct Case {
        DateTime chosen;
        QString chip;
        bool next;
        bool today;
    } cases[] = {
        {DateTime::local(2026, 3, 10, 0, 0), "Today", false, false},
        {DateTime::local(2026, 3, 9, 23, 59), "09 Mar 2026", true, true},
        {DateTime::local(2025, 12, 25, 10), "25 Dec 2025", true, true},
    };
    for (const Case &c : cases) {
        const DayBar bar = dayBarOf(c.chosen, now);
        EXPECT_EQ(bar.chipText, c.chip);
        EXPECT_EQ(bar.nextEnabled, c.next) << c.chip.toStdString();
        EXPECT_EQ(bar.showToday, c.today) << c.chip.toStdString();
    }
    // A day is 86,400 seconds either way; from yesterday the next day is today.
    EXPECT_EQ(previousDay(now), now.addSeconds(-86'400));
    EXPECT_TRUE(sameDay(nextDay(previousDay(now)), now));
    EXPECT_EQ(firstPickableDay(), DateTime::local(2024, 1, 1));
    // Picking a day drops the time: 17:30 becomes midnight of the same date.
    EXPECT_EQ(pickedDay(DateTime::local(2026, 2, 3, 17, 30)), DateTime::local(2026, 2, 3));
    EXPECT_EQ(timeText(DateTime::local(2026, 3, 10, 14, 5)), QStringLiteral("02:05 PM"));
    EXPECT_EQ(dateTimeText(DateTime::local(2026, 3, 10, 9, 7)), QStringLiteral("10 Mar 2026 · 09:07 AM"));
}

TEST(DashboardModel, SalesCardByRegion) {
    DashboardData d;
    d.billCount = 7;
    d.discountTotal = 120.5;
    const SalesCard india = salesCardOf(d, RegionConfig::india());
    EXPECT_EQ(india.taxHeading, QStringLiteral("GST COLLECTED"));
    EXPECT_EQ(india.ordersText, QStringLiteral("7 orders"));
    EXPECT_EQ(india.discountText, QStringLiteral("Discounts -₹121"));  // halves away from zero
    // The region's currency sign is put in as it is, a code with a space after it or a symbol
    // without one.
    EXPECT_EQ(salesCardOf(d, RegionConfig::uae()).discountText, QStringLiteral("Discounts -AED 121"));
    EXPECT_EQ(salesCardOf(d, RegionConfig::uae()).taxHeading, QStringLiteral("VAT COLLECTED"));
    d.discountTotal = 1302.4;  // grouped like the takings above it
    EXPECT_EQ(salesCardOf(d, RegionConfig::india()).discountText, QStringLiteral("Discounts -₹1,302"));
    d.discountTotal = 0;
    // No discount gives an empty text, not a discount of zero.
    EXPECT_TRUE(salesCardOf(d, RegionConfig::india()).discountText.isEmpty());
}

TEST(DashboardModel, OrderTypeSharesOfTheDaysSales) {
    DashboardData d;
    // The four parts add up to the total: 250 + 50 + 0 + 100 = 400.
    d.totalSales = 400;
    d.diningTotal = 250;
    d.diningCount = 3;
    d.parcelTotal = 50;
    d.deliveryTotal = 0;
    d.pickupTotal = 100;
    const std::vector<FigureCard> cards = orderTypeCards(d);
    EXPECT_EQ(labelsOf(cards), QStringList({"DINING", "PARCEL", "DELIVERY", "PICKUP"}));
    EXPECT_EQ(cards[0].shareText, QStringLiteral("63%"));  // 62.5 rounds half away from zero
    EXPECT_EQ(cards[0].countText, QStringLiteral("3 orders"));
    // 50 of 400 is 12.5 and rounds up as well, so the four printed shares add up to 101; each is
    // rounded on its own and not adjusted to reach 100.
    EXPECT_EQ(cards[1].shareText, QStringLiteral("13%"));
    EXPECT_EQ(cards[2].shareText, QStringLiteral("0%"));
    EXPECT_EQ(cards[3].shareText, QStringLiteral("25%"));
    d.totalSales = 0;
    // Without sales there is nothing to divide by, and the share is 0. A negative total, as in the
    // next line, is treated the same way.
    EXPECT_EQ(orderTypeCards(d)[0].share, 0);
    EXPECT_EQ(shareOf(10, -5), 0);
}

TEST(DashboardModel, PaymentCardsFollowTheirShowRules) {
    DashboardData none;
    struct Case {
        const char *name;
        DashboardData data;
        bool upiRegion;
        QStringList labels;
    };
    DashboardData busy;
    // A small amount above zero is enough to bring up an optional card. Cash and Card need none:
    // they show in the empty cases too.
    busy.upiTotal = 10;
    busy.creditTotal = 5;
    busy.pendingTotal = 7;
    busy.onlineTotal = 9;
    // The amount on a custom card comes from these totals, but its count is worked out from the
    // bill list below, so a test has to set both.
    busy.customMethodTotals = {{"Zomato Pay", 40}, {"Voucher", 15}};
    busy.allBills = {bill("A1", "Zomato Pay", 40), bill("A2", "Voucher", 15), bill("A3", "Voucher", 0),
                     bill("A4", "Voucher", 20)};
    // Cancels A4. Of the three Voucher bills, A3 has a zero total and A4 is now void, which leaves
    // A2 as the one that counts.
    busy.allBills[3]->isCancelled = true;
    const Case cases[] = {
        {"India always shows UPI", none, true, {"Cash", "UPI", "Card"}},
        {"UAE without UPI money", none, false, {"Cash", "Card"}},
        {"UAE with UPI money and every other card",
         busy,
         false,
         {"Cash", "UPI", "Card", "Credit", "Pending", "Online", "Zomato Pay", "Voucher"}},
    };
    for (const Case &c : cases) EXPECT_EQ(labelsOf(paymentCards(c.data, c.upiRegion)), c.labels) << c.name;
    // A custom card counts the live bills of that method with a total above 0.
    const std::vector<FigureCard> cards = paymentCards(busy, false);
    // Custom cards come after the six fixed ones in the order of their totals, so Voucher is at
    // index 7.
    EXPECT_EQ(cards[7].count, 1);
    EXPECT_EQ(cards[7].amount, 15);
    // A count of one takes the singular.
    EXPECT_EQ(cards[6].countText, QStringLiteral("1 order"));
}

TEST(DashboardModel, RecentBillsLoadMoreAndNote) {
    auto dayOf = [](int n) {
        DashboardData d;
        for (int i = 0; i < n; ++i) d.allBills.push_back(bill(QStringLiteral("B%1").arg(i)));
        return d;
    };
    // The rows are the smaller of the bill count and the limit, and the button names all that
    // remain: 120 bills with 50 shown leave 70. The closing note needs a list that has grown past
    // its first 10, so a day with exactly 10 bills gets neither button nor note.
    struct Case {
        int bills;
        int64_t shown;
        int64_t rows;
        QString loadMore;
        QString note;
    } cases[] = {
        {0, 10, 0, "", ""},
        {10, 10, 10, "", ""},
        {11, 10, 10, "Load more  (1 more)", ""},
        {11, 50, 11, "", "All 11 bills for this day shown"},
        {120, 50, 50, "Load more  (70 more)", ""},
    };
    for (const Case &c : cases) {
        const RecentBills r = recentBillsOf(dayOf(c.bills), c.shown);
        EXPECT_EQ(r.rows, c.rows) << c.bills;
        EXPECT_EQ(r.loadMore, c.loadMore) << c.bills;
        EXPECT_EQ(r.allShownNote, c.note) << c.bills;
    }
}

TEST(DashboardModel, BillRowAndItsMenu) {
    auto dining = bill("W-0042");
    dining->tableNumber = 4;
    const BillRowView row = billRowOf(*dining);
    EXPECT_EQ(row.chip, QStringLiteral("Dining T4"));
    EXPECT_EQ(row.time, QStringLiteral("02:05 PM"));
    EXPECT_EQ(row.paymentTone, PaymentTone::cash);
    auto parcel = bill("W-0043", "Split", 10, "Parcel");
    // Table 0 means no table, so the chip has the order type alone.
    parcel->tableNumber = 0;
    EXPECT_EQ(billRowOf(*parcel).chip, QStringLiteral("Parcel"));
    // A split payment takes the card tone, although part of it may be cash.
    EXPECT_EQ(billRowOf(*parcel).paymentTone, PaymentTone::card);
    EXPECT_EQ(paymentToneOf("TalabatSettlement"), PaymentTone::other);

    auto delivery = bill("W-0044", "Cash", 10, "Delivery");
    auto voided = bill("W-0045");
    voided->isCancelled = true;
    auto values = [](const Bill &b, bool owner) {
        QStringList v;
        for (const RowMenuEntry &e : rowMenuOf(b, owner)) v << e.value;
        return v;
    };
    // Voiding needs three things: the owner, a bill that is not a delivery, and one not yet
    // voided. The next lines take away one at a time; a voided bill loses sharing as well.
    EXPECT_EQ(values(*dining, true), QStringList({"view", "whatsapp", "void"}));
    EXPECT_EQ(values(*dining, false), QStringList({"view", "whatsapp"}));
    EXPECT_EQ(values(*delivery, true), QStringList({"view", "whatsapp"}));
    EXPECT_EQ(values(*voided, true), QStringList({"view"}));
    EXPECT_EQ(rowMenuOf(*dining, true)[2].label, QStringLiteral("Void bill"));
}

TEST(DashboardModel, VoidedLine) {
    Bill b;
    b.cancelReason = QStringLiteral("Wrong order");
    b.cancelledBy = QStringLiteral("Anita");
    EXPECT_EQ(voidedLineOf(b), QStringLiteral("Wrong order · by Anita"));
    b.cancelReason.reset();
    // Without a reason the separator stays in front of the name. The line is empty when both are
    // missing.
    EXPECT_EQ(voidedLineOf(b), QStringLiteral(" · by Anita"));
    b.cancelledBy.reset();
    EXPECT_EQ(voidedLineOf(b), QString());
}

TEST(DashboardModel, QuickTilesForOwnerAndManager) {
    const auto all = [](const QString &) { return true; };
    // The loyalty scheme is on here, yet no member tile appears: a manager does not get one.
    EXPECT_EQ(labelsOf(visibleQuickTiles(false, loyaltyOn("points"), all)),
              QStringList({"Customer Report", "Expenses", "Day Book", "Credit Book", "Inventory", "Purchases"}));
    EXPECT_EQ(labelsOf(visibleQuickTiles(true, RestaurantSettings{}, all)),
              QStringList({"Customer Report", "Expenses", "Day Book", "Credit Book", "AI Assistant",
                           "Removed & Cancelled", "Inventory", "Purchases", "Fund Transfer", "Attendance"}));
    // The member tile stands at index 8, right after Purchases, where Fund Transfer is when
    // loyalty is off. Its label follows the scheme.
    EXPECT_EQ(labelsOf(visibleQuickTiles(true, loyaltyOn("points"), all))[8], QStringLiteral("Points Members"));
    EXPECT_EQ(labelsOf(visibleQuickTiles(true, loyaltyOn("stamps"), all))[8], QStringLiteral("Stamp Members"));
    // A page not built yet hides its tile.
    const auto onlyInventory = [](const QString &path) { return path == tile_paths::inventory; };
    const std::vector<QuickTile> shown = visibleQuickTiles(true, RestaurantSettings{}, onlyInventory);
    // The size is asserted first because the next line reads the first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].label, QStringLiteral("Inventory"));
}

TEST(DashboardModel, VoidTexts) {
    // The amount arrives already formatted, so the message uses the currency and grouping its
    // caller chose.
    EXPECT_EQ(closedShiftMessage("W-0042", "₹1,250"),
              QStringLiteral("Bill W-0042 belongs to a shift that has been closed and reconciled. Voiding it removes "
                             "the sale from Reports, but the shift Z-report and the End-of-Day keep it — they record "
                             "what the drawer was counted against.\n\nThe two will then disagree by ₹1,250."));
    EXPECT_EQ(voidedMessage("W-0042"), QStringLiteral("W-0042 voided — removed from sales"));
}
