/*
 * Checks the sales figures computed from a list of bills: payment split, veg and non-veg,
 * best-selling items, and sales by hour and by day. The bills are built in memory and passed
 * straight to the functions, with no store involved. Expected values include the order of rows,
 * since the results are lists with a fixed layout.
 */
#include "core/database/repositories/bill_statistics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using namespace bill_stats;

DateTime at(int day, int hour = 12, int minute = 0) {
    return DateTime::local(2024, 3, day, hour, minute);
}

// The bills share one id, so the figures must count entries of the list and not distinct ids.
std::shared_ptr<Bill> bill(double total, const QString &method, const DateTime &when = at(5)) {
    auto b = std::make_shared<Bill>();
    b->id = QStringLiteral("b");
    b->dateTime = when;
    b->paymentMethod = method;
    b->total = total;
    return b;
}

// Units sold are qty times parcelQty, which is why the default for parcelQty is 1 and not 0.
BillItem line(const QString &name, double price, int64_t qty, bool veg, std::optional<QString> variation = std::nullopt,
              int64_t parcelQty = 1, std::vector<AddOn> addOns = {}) {
    BillItem item;
    item.name = name;
    item.price = price;
    item.quantity = qty;
    item.isVeg = veg;
    item.variationName = variation;
    item.parcelQty = parcelQty;
    item.addOns = std::move(addOns);
    return item;
}

using Entries = std::vector<std::pair<QString, double>>;

TEST(BillStatistics, EmptyListsGiveTheirEmptyShapes) {
    const Bills none;
    // The fixed rows stay even without bills: Cash, UPI and Card at 0, and one row per day of the
    // range. The peak hour falls back to 0.
    EXPECT_EQ(hourlySalesOf(none), (std::array<double, 24>{}));
    EXPECT_EQ(hourlyOrderCountOf(none), (std::array<int64_t, 24>{}));
    EXPECT_EQ(peakHourOf(none), 0);
    EXPECT_EQ(vegNonVegOf(none), VegNonVeg{});
    EXPECT_EQ(paymentBreakdownOf(none).entries, (Entries{{"Cash", 0}, {"UPI", 0}, {"Card", 0}}));
    EXPECT_TRUE(topSellingItemsOf(none).empty());
    EXPECT_EQ(dailySalesOf(none, at(5), at(5)), (std::vector<DaySales>{{at(5, 0), 0}}));
}

TEST(BillStatistics, PaymentBreakdownKeepsItsKeyOrder) {
    auto split = [](double total, double cash, double card, double credit) {
        auto b = bill(total, "Split");
        b->splitCash = cash;
        b->splitCard = card;
        b->splitCredit = credit;
        return b;
    };
    auto carded = [](double total, const QString &brand) {
        auto b = bill(total, "Card");
        b->cardBrand = brand;
        return b;
    };
    // Cash, UPI and Card come first even at 0; the others appear when above 0, so the zero Noon
    // and negative Voucher rows vanish. Split bills are spread over their parts: Credit 50 plus a
    // split's 50 gives 100. Partner methods ignore case, so 20 and 7 make Talabat 27, and partners
    // precede custom methods even when Paytm was met first.
    struct Case {
        const char *what;
        Bills bills;
        Entries expected;
    } cases[] = {
        {"split parts only", {split(100, 60, 40, 0)}, {{"Cash", 60}, {"UPI", 0}, {"Card", 40}}},
        {"credit and pending when above 0",
         {bill(50, "Credit"), split(100, 50, 0, 50), bill(30, "Pending"), bill(20, "UPI")},
         {{"Cash", 50}, {"UPI", 20}, {"Card", 0}, {"Credit", 100}, {"Pending", 30}}},
        {"COD counts nowhere", {bill(70, "COD"), bill(10, "Cash")}, {{"Cash", 10}, {"UPI", 0}, {"Card", 0}}},
        {"card with a brand is still card", {carded(45, "Visa")}, {{"Cash", 0}, {"UPI", 0}, {"Card", 45}}},
        {"partners by label, then custom methods, in order met",
         {bill(10, "Paytm"), bill(20, "TalabatSettlement"), bill(5, "Paytm"), bill(0, "NoonSettlement"),
          bill(7, "talabatsettlement"), bill(-3, "Voucher"), bill(40, "DeliverooSettlement")},
         {{"Cash", 0}, {"UPI", 0}, {"Card", 0}, {"Talabat", 27}, {"Deliveroo", 40}, {"Paytm", 15}}},
        {"a custom method named like a partner label replaces it in place",
         {bill(20, "TalabatSettlement"), bill(9, "Talabat"), bill(4, "Cash")},
         {{"Cash", 4}, {"UPI", 0}, {"Card", 0}, {"Talabat", 9}}},
    };
    for (const Case &c : cases) EXPECT_EQ(paymentBreakdownOf(c.bills).entries, c.expected) << c.what;
}

TEST(BillStatistics, LinesCountQuantityTimesParcelSetsWithAddOns) {
    // The total is 0, so the amounts can come from the lines alone.
    auto b = bill(0, "Cash");
    b->items = {line("Biryani", 100, 2, false, std::nullopt, 3, {AddOn{"a", "Raita", 10, {}, {}}}),
                line("Dal", 50, 1, true),
                line("Tea", 20, 1, true, QString("Large")),
                line("Tea", 25, 1, true, QString("Large")),
                line("Tea", 15, 4, true, QString("")),
                line("Tea", 10, 3, true)};
    const VegNonVeg split = vegNonVegOf({b});
    // Biryani: 2 times 3 sets is 6 units at 100 plus 10 for the add-on, 660 together.
    EXPECT_EQ(split.nonVeg, (LineFigures{6, 660}));
    EXPECT_EQ(split.veg, (LineFigures{10, 50 + 20 + 25 + 60 + 30}));

    // The bill is passed twice, so each figure doubles. Rows are sorted by units. The two Large
    // teas merge despite different prices and show the first, 20, with 4 lines counted; an empty
    // variation and a missing one stay separate rows.
    const std::vector<ItemSales> rows = topSellingItemsOf({b, b});
    const std::vector<ItemSales> expected{
        {"Biryani", 12, 1320, 100, false, 2}, {"Tea", 8, 120, 15, true, 2}, {"Tea", 6, 60, 10, true, 2},
        {"Tea - Large", 4, 90, 20, true, 4},  {"Dal", 2, 100, 50, true, 2},
    };
    EXPECT_EQ(rows, expected);
}

TEST(BillStatistics, DaysOfTheRangeComeFirstThenDaysOutsideIt) {
    const Bills bills{bill(10, "Cash", at(7, 9)), bill(5, "Cash", at(5, 0)), bill(1, "Cash", at(9, 23)),
                      bill(2, "Cash", at(7, 23)), bill(3, "Cash", at(2, 1))};
    const std::vector<DaySales> expected{
        {at(5, 0), 5}, {at(6, 0), 0}, {at(7, 0), 12}, {at(9, 0), 1}, {at(2, 0), 3},
    };
    // The hours of the range do not matter: the 7th includes its 23:00 bill, 10 + 2 = 12. The 6th
    // is filled with 0, and the 9th and 2nd follow in the order met, not by date.
    EXPECT_EQ(dailySalesOf(bills, at(5, 18), at(7, 1)), expected);
}

TEST(BillStatistics, HoursAndThePeakHour) {
    Bills bills;
    for (int i = 0; i < 3; ++i) {
        bills.push_back(bill(10, "Cash", at(5, 14, i)));
        bills.push_back(bill(20, "Cash", at(5 + i, 9, 59)));
    }
    bills.push_back(bill(1, "Cash", at(5, 23, 59)));
    // Hours 9 and 14 have three bills each, and 9 wins the tie. Bills of different days fall into
    // the same hour.
    EXPECT_EQ(peakHourOf(bills), 9);
    const auto sales = hourlySalesOf(bills);
    EXPECT_EQ(sales[9], 60);
    EXPECT_EQ(sales[14], 30);
    EXPECT_EQ(sales[23], 1);
    EXPECT_EQ(hourlyOrderCountOf(bills)[14], 3);
    bills.push_back(bill(1, "Cash", at(5, 14, 30)));
    // Hour 14 now leads by four bills to three although its sales are 31 against 60, so the count
    // decides.
    EXPECT_EQ(peakHourOf(bills), 14);
}

// The hour and day are the bill's own calendar fields, also on a day that is not 24 hours long.
TEST(BillStatistics, HoursFollowTheCalendarOnAShortDay) {
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    // The C library has to reread TZ before the local times below are made.
    tzset();
    // Clocks went from 01:00 to 02:00 on 31 March 2024 in London.
    const Bills bills{
        bill(1, "Cash", DateTime::local(2024, 3, 31, 0, 30)), bill(2, "Cash", DateTime::local(2024, 3, 31, 3, 30)),
        bill(4, "Cash", DateTime::local(2024, 3, 31, 23, 59)), bill(8, "Cash", DateTime::local(2024, 4, 1, 0, 10))};
    const auto sales = hourlySalesOf(bills);
    const std::vector<DaySales> days = dailySalesOf(bills, DateTime::local(2024, 3, 31), DateTime::local(2024, 3, 31));
    // The zone is put back before the checks, because a failing ASSERT returns at once and would
    // leave later tests in London time.
    qputenv("TZ", zone);
    tzset();
    // Bills at 00:30 and at 00:10 the next day share hour 0: 1 + 8. The 03:30 bill counts in hour
    // 3, though just two and a half hours have passed since midnight.
    EXPECT_EQ(sales[0], 9);
    EXPECT_EQ(sales[3], 2);
    EXPECT_EQ(sales[23], 4);
    ASSERT_EQ(days.size(), 2u);
    // The 31st has 23 hours, so 24 hours from its midnight would also take in the bill at 00:10 on
    // 1 April. It must get a row of its own, leaving 1 + 2 + 4 = 7.
    EXPECT_EQ(days[0].amount, 7);
    EXPECT_EQ(days[1].amount, 8);
}

}  // namespace
