#include "features/reports/sales_tally.h"

#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::reports;
using namespace bill_stats;

namespace {

BillItem line(const QString &itemId, const QString &name, double price, int64_t qty, bool veg,
              std::optional<QString> size = std::nullopt, int64_t parcelQty = 1, double addOn = 0) {
    BillItem i;
    i.menuItemId = itemId;
    i.name = name;
    i.price = price;
    i.quantity = qty;
    i.isVeg = veg;
    i.variationName = std::move(size);
    i.parcelQty = parcelQty;
    if (addOn > 0) i.addOns = {AddOn{.name = QStringLiteral("Extra"), .price = addOn}};
    return i;
}

std::shared_ptr<Bill> bill(const DateTime &at, const QString &type, const QString &method, double total,
                           std::vector<BillItem> items) {
    auto b = std::make_shared<Bill>();
    b->id = QStringLiteral("b%1").arg(at.microsecondsSinceEpoch());
    b->dateTime = at;
    b->orderType = type;
    b->paymentMethod = method;
    b->total = total;
    b->cgst = total / 20;
    b->sgst = total / 20;
    b->items = std::move(items);
    return b;
}

// Three days of bills, newest first as the report repository gives them: sizes, add-ons, parcel
// sets, a partner, a split, pay later, a custom method, pickup and partner delivery, a bill of
// the last second before the range, and a cancelled bill that reached the list.
Bills fixture() {
    auto split = bill(DateTime::local(2026, 3, 3, 20, 5), "Dining", "Split", 300,
                      {line("dal", "Dal", 120, 1, true), line("naan", "Naan", 30, 6, true)});
    split->splitCash = 100;
    split->splitCard = 150;
    split->splitCredit = 50;
    split->discountAmount = 15;
    auto pickup = bill(DateTime::local(2026, 3, 2, 13, 40), "Delivery", "UPI", 90, {line("tea", "Tea", 15, 6, true)});
    pickup->isPickup = true;
    auto talabat = bill(DateTime::local(2026, 3, 2, 13, 10), "Delivery", "TalabatSettlement", 260,
                        {line("curry", "Curry", 130, 2, false, QStringLiteral("Full"))});
    talabat->channel = QStringLiteral("talabat");
    auto own = bill(DateTime::local(2026, 3, 2, 12, 0), "Delivery", "Cash", 130,
                    {line("curry", "Curry", 65, 2, false, QStringLiteral("Half"))});
    auto voided = bill(DateTime::local(2026, 3, 1, 19, 0), "Dining", "Cash", 1000, {line("dal", "Dal", 1000, 1, true)});
    voided->isCancelled = true;
    return {
        split,
        bill(DateTime::local(2026, 3, 3, 9, 30), "Parcel", "Pending", 250,
             {line("curry", "Curry", 100, 1, false, QStringLiteral("Full"), 2, 25)}),
        pickup,
        talabat,
        own,
        bill(DateTime::local(2026, 3, 1, 19, 30), "Dining", "Voucher", 75, {line("tea", "Tea", 15, 5, true)}),
        voided,
        bill(DateTime::local(2026, 3, 1, 8, 0), "Dining", "Card", 135,
             {line("dal", "Dal", 120, 1, true), line("gone", "Old special", 15, 1, false, QStringLiteral(""))}),
        bill(DateTime::local(2026, 2, 28, 23, 59, 59), "Parcel", "Cash", 40, {line("tea", "Tea", 20, 2, true)}),
    };
}

}  // namespace

// The one pass gives what the figures' own walks give over the same list.
TEST(SalesTally, AgreesWithEachFigureOnItsOwn) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const Bills bills = fixture();
    for (const DateRange &range : {DateRange{DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 3)},
                                   DateRange{DateTime::local(2026, 3, 2), DateTime::local(2026, 3, 2)}}) {
        const SalesTally t = salesTallyOf(bills, range);
        EXPECT_EQ(t.bills, int64_t(bills.size()));
        EXPECT_EQ(t.items, topSellingItemsOf(bills));
        EXPECT_EQ(t.vegNonVeg, vegNonVegOf(bills));
        EXPECT_EQ(t.paymentBreakdown.entries, paymentBreakdownOf(bills).entries);
        EXPECT_EQ(t.hourlySales, hourlySalesOf(bills));
        EXPECT_EQ(t.peakHour, peakHourOf(bills));
        EXPECT_EQ(t.dailySales, dailySalesOf(bills, range.from, range.to));
    }
    // An item renamed between the lines of a bill: a row per name, as the best sellers' own walk.
    const Bills renamed = {bill(DateTime::local(2026, 3, 2, 10), "Dining", "Cash", 470,
                                {line("dal", "Dal", 120, 1, true), line("dal", "Dal Tadka", 110, 1, true),
                                 line("dal", "Dal", 120, 2, true)})};
    EXPECT_EQ(salesTallyOf(renamed, {DateTime::local(2026, 3, 2), DateTime::local(2026, 3, 2)}).items,
              topSellingItemsOf(renamed));
    EXPECT_EQ(topSellingItemsOf(renamed).size(), 2u);
    const OrderTypeSales t = salesTallyOf(bills, {DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 3)}).sales;
    EXPECT_DOUBLE_EQ(t.totalSales, 2280);
    EXPECT_DOUBLE_EQ(t.totalTax, 228);
    EXPECT_DOUBLE_EQ(t.totalDiscount, 15);
    EXPECT_EQ(std::tuple(t.diningSales, t.diningOrders), std::tuple(1510.0, int64_t(4)));
    EXPECT_EQ(std::tuple(t.parcelSales, t.parcelOrders), std::tuple(290.0, int64_t(2)));
    EXPECT_EQ(std::tuple(t.pickupSales, t.pickupOrders), std::tuple(90.0, int64_t(1)));
    // The partner's delivery is the partner's, not the restaurant's own.
    EXPECT_EQ(std::tuple(t.deliverySales, t.deliveryOrders), std::tuple(130.0, int64_t(1)));
}

// Per menu item, in the order first met: every line, and apart the lines of bills not cancelled.
TEST(SalesTally, MenuItemsCountEveryLineAndApartThoseSold) {
    const SalesTally t = salesTallyOf(fixture(), {DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 3)});
    const std::vector<MenuItemSales> expected = {
        {"dal", {3, 1240}, {2, 240}, true},
        {"naan", {6, 180}, {6, 180}, true},
        {"curry", {6, 640}, {6, 640}, true},  // sizes, parcel sets and add-ons: (100 + 25) x 2 + 260 + 130
        {"tea", {13, 205}, {13, 205}, true},
        {"gone", {1, 15}, {1, 15}, true},
    };
    EXPECT_EQ(t.byMenuItem, expected);

    Bills onlyVoided = {fixture()[6]};
    const SalesTally v = salesTallyOf(onlyVoided, {DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 1)});
    EXPECT_EQ(v.byMenuItem, (std::vector<MenuItemSales>{{"dal", {1, 1000}, {}, false}}));
}
