// A year of bills in India and in the UAE: the report figures added up from the days' totals
// are, to the paisa, what walking the period's bills gives, before and after saves, voids,
// settles, restores and bills that arrive out of order.
#include "features/reports/business_day.h"
#include "features/reports/category_pnl.h"
#include "features/reports/day_reports.h"
#include "features/reports/sales_tally.h"

#include "core/billing/day_totals_book.h"
#include "core/billing/day_totals_file.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/region/region_config.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "models/restaurant_settings.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

constexpr int kDays = 365;

struct Region {
    const char *name;
    const char *zone;
    const RegionConfig &(*config)();
    bool vatInclusive;
    QStringList methods;
    QString partnerChannel;
};

const Region kRegions[] = {
    {"India", "Asia/Kolkata", &RegionConfig::india, false,
     {"Cash", "UPI", "Card", "Split", "Credit", "Pending", "SwiggySettlement", "Paytm Wallet"}, "swiggy"},
    {"UAE", "Asia/Dubai", &RegionConfig::uae, true,
     {"Cash", "Card", "Split", "Pending", "TalabatSettlement", "Credit", "Gift Voucher"}, "talabat"},
};

const char *const kDishes[] = {"Paneer Tikka", "Dal Makhani", "Butter Naan", "Chicken Biryani", "Masala Dosa",
                               "Shawarma",     "Hummus",      "Mutton Mandi", "Falafel Wrap",   "Karak Chai"};

// The year's last day, where the till stands now.
DateTime lastDay() {
    return DateTime::local(2026, 2, 28);
}

Bill billOf(const Region &region, int day, int n) {
    Bill b;
    b.id = QStringLiteral("d%1-%2").arg(day).arg(n);
    // Numbers of every counter's series, a counter's own id, and numbers of another prefix.
    const QString series[] = {"", "C2", "W", "C3", "C1", "X"};
    b.billNumber = (n % 13 == 12 ? QStringLiteral("ZRO%1") : QStringLiteral("ZRB%1%2").arg(series[n % 6]))
                       .arg(day * 100 + n);
    if (n % 7 == 4) b.counterId = n % 2 ? QStringLiteral(" 4 ") : QStringLiteral("12");
    // A bill in the last second of some days, as the clock of a slow till leaves it.
    const int64_t micros = n == 0 && day % 11 == 0 ? 86'399'500'000 : (10 * 3600 + int64_t(n) * 2'531 + day % 7) * 1'000'000;
    b.dateTime = lastDay().addDays(day - kDays + 1).addMicroseconds(micros);
    const int kind = (day * 7 + n) % 9;
    b.orderType = kind < 4 ? "Dining" : kind < 7 ? "Parcel" : "Delivery";
    b.isPickup = kind == 7 && n % 2 == 0;
    if (kind == 8) b.channel = region.partnerChannel;
    b.paymentMethod = region.methods[(day + n * 3) % region.methods.size()];
    if (kind == 8) b.paymentMethod = region.methods[region.partnerChannel == "swiggy" ? 6 : 4];
    if (n % 6 != 5) b.sessionId = QStringLiteral("s%1").arg(day);  // the others no shift took
    b.staffName = n % 5 == 3 ? " " : n % 2 ? "Anita" : "Ravi";
    for (int line = 0; line < 1 + (day + n) % 4; ++line) {
        BillItem item;
        const int dish = (day * 3 + n + line * 5) % 10;
        item.menuItemId = QStringLiteral("m%1").arg(dish);
        item.name = kDishes[dish];
        item.price = 49.5 + dish * 12.25 + (n % 3) * 0.1;
        item.quantity = 1 + (n + line) % 3;
        item.isVeg = dish % 2 == 0;
        if (dish == 3 && n % 2) item.variationName = QStringLiteral("Family");
        if (b.orderType == QLatin1String("Parcel") && line == 0) item.parcelQty = 2;
        if (dish == 1) item.addOns.push_back(AddOn{"butter", "Extra butter", 15.75});
        b.items.push_back(item);
        b.subtotal += item.total();
    }
    b.discountAmount = n % 5 == 0 ? money::roundToHundredths(b.subtotal * 0.1) : 0;
    const BillTotals totals =
        computeBillTotals(region.config(), region.vatInclusive, b.subtotal, 5, b.discountAmount);
    b.cgst = totals.cgst;
    b.sgst = totals.sgst;
    b.roundOff = totals.roundOff;
    b.total = totals.total;
    b.vatInclusive = totals.vatInclusive;
    if (b.paymentMethod == QLatin1String("Split")) {
        b.splitCash = money::roundToHundredths(b.total * 0.4);
        b.splitCard = money::roundToHundredths(b.total - b.splitCash);
    }
    if (b.paymentMethod == QLatin1String("Card") || b.paymentMethod == QLatin1String("Split")) {
        if (n % 3) b.cardBrand = n % 3 == 1 ? QStringLiteral("Visa") : QStringLiteral(" RuPay ");
        if (n % 4 == 0) b.tipAmount = 12.5;
    }
    b.isCancelled = (day + n) % 23 == 0;
    if (b.isCancelled && n % 2) {
        b.cancelledBy = day % 3 ? QStringLiteral("Meera") : QStringLiteral("Joseph");
        b.cancelledAt = b.dateTime.addSeconds(600 + day);
    }
    return b;
}

void PrintTo(const Region &region, std::ostream *out) {
    *out << region.name;
}

int billsOn(int day) {
    return 6 + day % 5;
}

void save(const Bill &bill) {
    runTask(BillRepository().save(bill));
}

// A live bill at `seconds` from today's midnight (before it when negative), as another save brings it.
Bill liveBillToday(const Region &region, int n, int seconds) {
    Bill bill = billOf(region, kDays - 1, n);
    bill.dateTime = lastDay().addSeconds(seconds);
    bill.isCancelled = false;
    return bill;
}

std::vector<DateRange> rangesToCompare() {
    const DateTime today = lastDay();
    return {
        {today.addDays(-kDays + 1), today},        // the year
        {today.addDays(-29), today},               // 30 days
        {today, today},                            // today
        {today.addDays(-198), today.addDays(-170)},  // a month long past, after a day with a late bill
    };
}

int64_t paisa(double amount) {
    return money::hundredthsOf(amount);
}

void expectSameFigures(const SalesTally &walked, const SalesTally &added, const std::string &what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(added.bills, walked.bills);
    const OrderTypeSales &w = walked.sales, &a = added.sales;
    for (const auto &[name, x, y] : {std::tuple{"sales", w.totalSales, a.totalSales},
                                     {"tax", w.totalTax, a.totalTax},
                                     {"discount", w.totalDiscount, a.totalDiscount},
                                     {"dining", w.diningSales, a.diningSales},
                                     {"parcel", w.parcelSales, a.parcelSales},
                                     {"delivery", w.deliverySales, a.deliverySales},
                                     {"pickup", w.pickupSales, a.pickupSales}})
        EXPECT_EQ(paisa(y), paisa(x)) << name;
    EXPECT_EQ(a.diningOrders, w.diningOrders);
    EXPECT_EQ(a.parcelOrders, w.parcelOrders);
    EXPECT_EQ(a.deliveryOrders, w.deliveryOrders);
    EXPECT_EQ(a.pickupOrders, w.pickupOrders);

    ASSERT_EQ(added.paymentBreakdown.size(), walked.paymentBreakdown.size());
    for (std::size_t i = 0; i < walked.paymentBreakdown.size(); ++i) {
        EXPECT_EQ(added.paymentBreakdown.entries[i].first, walked.paymentBreakdown.entries[i].first);
        EXPECT_EQ(paisa(added.paymentBreakdown.entries[i].second), paisa(walked.paymentBreakdown.entries[i].second))
            << walked.paymentBreakdown.entries[i].first.toStdString();
    }
    for (const auto &[x, y] : {std::pair{walked.vegNonVeg.veg, added.vegNonVeg.veg},
                               {walked.vegNonVeg.nonVeg, added.vegNonVeg.nonVeg}}) {
        EXPECT_EQ(y.qty, x.qty);
        EXPECT_EQ(paisa(y.revenue), paisa(x.revenue));
    }

    ASSERT_EQ(added.items.size(), walked.items.size());
    for (std::size_t i = 0; i < walked.items.size(); ++i) {
        const bill_stats::ItemSales &x = walked.items[i], &y = added.items[i];
        EXPECT_EQ(y.name, x.name) << "best seller " << i;
        EXPECT_EQ(y.qty, x.qty) << x.name.toStdString();
        EXPECT_EQ(paisa(y.revenue), paisa(x.revenue)) << x.name.toStdString();
        EXPECT_EQ(y.price, x.price) << x.name.toStdString();
        EXPECT_EQ(y.isVeg, x.isVeg) << x.name.toStdString();
        EXPECT_EQ(y.orders, x.orders) << x.name.toStdString();
    }
    ASSERT_EQ(added.byMenuItem.size(), walked.byMenuItem.size());
    for (std::size_t i = 0; i < walked.byMenuItem.size(); ++i) {
        const MenuItemSales &x = walked.byMenuItem[i], &y = added.byMenuItem[i];
        EXPECT_EQ(y.menuItemId, x.menuItemId);
        EXPECT_EQ(y.all.qty, x.all.qty);
        EXPECT_EQ(paisa(y.all.revenue), paisa(x.all.revenue));
        EXPECT_EQ(y.sold.qty, x.sold.qty);
        EXPECT_EQ(paisa(y.sold.revenue), paisa(x.sold.revenue));
        EXPECT_EQ(y.anySold, x.anySold);
    }
    ASSERT_EQ(added.cardBrands.size(), walked.cardBrands.size());
    for (std::size_t i = 0; i < walked.cardBrands.size(); ++i) {
        EXPECT_EQ(added.cardBrands.entries[i].first, walked.cardBrands.entries[i].first);
        EXPECT_EQ(paisa(added.cardBrands.entries[i].second), paisa(walked.cardBrands.entries[i].second));
    }
    for (std::size_t h = 0; h < 24; ++h) EXPECT_EQ(paisa(added.hourlySales[h]), paisa(walked.hourlySales[h])) << h;
    EXPECT_EQ(added.peakHour, walked.peakHour);
    ASSERT_EQ(added.dailySales.size(), walked.dailySales.size());
    for (std::size_t d = 0; d < walked.dailySales.size(); ++d) {
        EXPECT_EQ(added.dailySales[d].day, walked.dailySales[d].day);
        EXPECT_EQ(paisa(added.dailySales[d].amount), paisa(walked.dailySales[d].amount))
            << walked.dailySales[d].day.toIso8601String().toStdString();
    }
}

// The restaurant as the counter report sees it: one till or three, and (when `anotherPrefix`)
// three under another bill prefix, which adds every day up again.
std::vector<RestaurantSettings> counterSettings(bool anotherPrefix) {
    RestaurantSettings one, three, other;
    one.billingCounters = 1;
    three.billingCounters = 3;
    other.billingCounters = 3;
    other.billPrefix = QStringLiteral("ZR");
    if (!anotherPrefix) return {one, three};
    return {other, one, three};
}

// The amounts named, walked and added up, equal to the paisa.
template <typename Row>
void expectSameAmounts(const Row &walked, const Row &added,
                       std::initializer_list<std::pair<const char *, double Row::*>> amounts) {
    for (const auto &[name, amount] : amounts) EXPECT_EQ(paisa(added.*amount), paisa(walked.*amount)) << name;
}

void expectSameCounters(const BillingCounterReport &walked, const BillingCounterReport &added) {
    ASSERT_EQ(added.rows.size(), walked.rows.size());
    for (std::size_t i = 0; i < walked.rows.size(); ++i) {
        const BillingCounterRow &x = walked.rows[i], &y = added.rows[i];
        SCOPED_TRACE(x.label.toStdString());
        EXPECT_EQ(y.key, x.key);
        EXPECT_EQ(y.label, x.label);
        EXPECT_EQ(y.includesWindowsTill, x.includesWindowsTill);
        EXPECT_EQ(y.bills, x.bills);
        EXPECT_EQ(y.pendingCount, x.pendingCount);
        EXPECT_EQ(y.voidCount, x.voidCount);
        expectSameAmounts<BillingCounterRow>(
            x, y,
            {{"sales", &BillingCounterRow::sales},       {"discounts", &BillingCounterRow::discounts},
             {"cash", &BillingCounterRow::cash},         {"card", &BillingCounterRow::card},
             {"upi", &BillingCounterRow::upi},           {"credit", &BillingCounterRow::credit},
             {"cod", &BillingCounterRow::cod},           {"online", &BillingCounterRow::online},
             {"other", &BillingCounterRow::other},       {"pending", &BillingCounterRow::pendingTotal},
             {"voided", &BillingCounterRow::voidTotal}});
    }
    EXPECT_EQ(paisa(added.totalSales), paisa(walked.totalSales));
    EXPECT_EQ(added.totalBills, walked.totalBills);
    EXPECT_EQ(paisa(added.pendingTotal), paisa(walked.pendingTotal));
    EXPECT_EQ(added.pendingCount, walked.pendingCount);
}

void expectSameStaff(const CashierReportData &walked, const CashierReportData &added) {
    ASSERT_EQ(added.rows.size(), walked.rows.size());
    for (std::size_t i = 0; i < walked.rows.size(); ++i) {
        const CashierRow &x = walked.rows[i], &y = added.rows[i];
        SCOPED_TRACE(x.name.toStdString());
        EXPECT_EQ(y.name, x.name);
        EXPECT_EQ(y.bills, x.bills);
        EXPECT_EQ(y.voids, x.voids);
        expectSameAmounts<CashierRow>(x, y,
                                      {{"sales", &CashierRow::sales},
                                       {"discounts", &CashierRow::discounts},
                                       {"voided", &CashierRow::voidAmount},
                                       {"cash", &CashierRow::cash},
                                       {"card", &CashierRow::card},
                                       {"upi", &CashierRow::upi},
                                       {"credit", &CashierRow::credit}});
    }
    EXPECT_EQ(paisa(added.totalSales), paisa(walked.totalSales));
}

// The bills of today's calendar day (from a second before it) that no shift took, walked.
int64_t unassignedWalked(const DateTime &day) {
    int64_t count = 0;
    for (const auto &bill : ReportBillRepository().getByDateRange(day, day))
        if (!bill->sessionId || bill->sessionId->isEmpty()) ++count;
    return count;
}

void expectSameBusinessDay(const BusinessDayWindow &window) {
    const BusinessDaySales walked = businessDaySalesOf(BillRepository().getBetween(window.from, window.to), window);
    const BusinessDaySales added = businessDaySalesOfDays(window);
    SCOPED_TRACE(window.from.toIso8601String().toStdString());
    EXPECT_EQ(added.billCount, walked.billCount);
    expectSameAmounts<BusinessDaySales>(walked, added,
                                        {{"sales", &BusinessDaySales::totalSales},
                                         {"cash", &BusinessDaySales::cash},
                                         {"card", &BusinessDaySales::card},
                                         {"other", &BusinessDaySales::other}});
}

void expectDaysAddUpToTheBills(const std::string &after, bool anotherPrefix = false) {
    for (const MonthlySalesRow &month : monthlyCompareOf(DateTime::now())) {
        const DateTime last = DateTime::local(month.month.year(), month.month.month() + 1, 0);
        double sales = 0;
        int64_t orders = 0;
        for (const auto &bill : BillRepository().getByDateRange(month.month, last)) {
            sales += bill->total;
            ++orders;
        }
        EXPECT_EQ(month.orders, orders) << after << ", " << month.month.toIso8601String().toStdString();
        EXPECT_EQ(paisa(month.sales), paisa(sales)) << after << ", " << month.month.toIso8601String().toStdString();
    }
    for (const DateRange &range : rangesToCompare()) {
        const auto live = ReportBillRepository().getByDateRange(range.from, range.to);
        const std::string what = after + ", " + range.from.toIso8601String().toStdString() + " to " +
                                 range.to.toIso8601String().toStdString();
        expectSameFigures(salesTallyOf(live, range), salesTallyOfDays(range), what);
        SCOPED_TRACE(what);
        const auto voided = ReportBillRepository().getCancelled(range.from, range.to);
        for (const RestaurantSettings &settings : counterSettings(anotherPrefix)) {
            SCOPED_TRACE(settings.billPrefix.toStdString() + " with " + std::to_string(settings.billingCounters));
            expectSameCounters(billingCounterReportOf(live, voided, settings), billingCounterReportOfDays(range, settings));
        }
        expectSameStaff(cashierReportOf(live, voided), cashierReportOfDays(range));
    }
    SCOPED_TRACE(after);
    const DateTime today = lastDay();
    for (const DateTime &day : {today, today.addDays(-1), today.addDays(-176)})
        EXPECT_EQ(unassignedBillCountOn(day), unassignedWalked(day)) << day.toIso8601String().toStdString();
    // Since a close last night, since one days ago, and one in the middle of a long past day.
    const DateTime now = DateTime::now();
    for (const DateTime &close : {today.addSeconds(-3 * 3600), today.addDays(-3).addSeconds(15 * 3600),
                                  today.addDays(-176).addSeconds(10 * 3600 + 1800)})
        expectSameBusinessDay(BusinessDayWindow{close, close.isAfter(today.addDays(-100)) ? now : close.addDays(1)});
}

// The year as a restore from the cloud writes it: in one go, but for today's last `heldBack` bills.
void storeTheYear(const Region &region, int heldBack) {
    std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> year;
    for (int day = 0; day < kDays; ++day) {
        const int last = day == kDays - 1 ? billsOn(day) - heldBack : billsOn(day);
        for (int n = 0; n < last; ++n) {
            auto bill = std::make_shared<Bill>(billOf(region, day, n));
            year.emplace_back(bill->id, bill);
        }
    }
    runTask(DatabaseService::billsBox().putAll(std::move(year)));
}

class DayTotalsYearTest : public ::testing::TestWithParam<Region> {};

TEST_P(DayTotalsYearTest, TheDaysAddUpToWhatTheBillsGiveThroughEveryChange) {
    const Region &region = GetParam();
    testing_support::ZoneScope zone(region.zone);
    testing_support::LocalBoxes boxes;
    ScopedManualClock clock(lastDay().addSeconds(23 * 3600).microsecondsSinceEpoch());
    storeTheYear(region, 3);  // today's last three come later
    expectDaysAddUpToTheBills("the stored year");

    // Today's next bills, each the newest of the day: they add themselves.
    for (int n = billsOn(kDays - 1) - 3; n < billsOn(kDays - 1); ++n) {
        Bill bill = billOf(region, kDays - 1, n);
        bill.isCancelled = false;
        save(bill);
    }
    expectDaysAddUpToTheBills("today's new bills");

    // Another device's bill, older than today's newest, and one of a day long past.
    save(liveBillToday(region, 40, 9 * 3600));
    Bill past = billOf(region, kDays - 190, 41);
    past.isCancelled = false;
    save(past);
    expectDaysAddUpToTheBills("bills out of order");

    // Another device's bill that arrives already voided.
    Bill gone = liveBillToday(region, 42, 11 * 3600);
    gone.isCancelled = true;
    gone.cancelledBy = QStringLiteral("Joseph");
    gone.cancelledAt = lastDay().addSeconds(12 * 3600);
    save(gone);
    expectDaysAddUpToTheBills("a voided bill arrives");

    // Voids: today's, yesterday's and one in the old month.
    for (const char *id : {"d364-1", "d363-2", "d175-3"})
        runTask(BillRepository().voidBill(id, "Ravi", "Wrong table", VoidOptions{.cascadeToOrder = false}));
    expectDaysAddUpToTheBills("voids");

    // Settles: pending bills paid later in cash or by card, into the settling shift.
    int settled = 0;
    for (const auto &pending : BillRepository().getPendingBills()) {
        Bill bill = *pending;
        bill.paymentMethod = settled % 2 ? "Card" : "Cash";
        bill.sessionId = QStringLiteral("s-settle");
        save(bill);
        if (++settled == 40) break;
    }
    ASSERT_GT(settled, 10);
    expectDaysAddUpToTheBills("settles");

    // Restores: a voided bill put back live, one moved to another day, then the whole box
    // cleared and restored as from the cloud.
    Bill restored = *BillRepository().getById("d364-1");
    restored.isCancelled = false;
    restored.cancelledAt.reset();
    save(restored);
    Bill moved = *BillRepository().getById("d190-2");
    moved.dateTime = moved.dateTime.addDays(-3);
    save(moved);
    expectDaysAddUpToTheBills("a restored and a moved bill");

    std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> all;
    for (const auto &bill : DatabaseService::billsBox().values()) all.emplace_back(bill->id, std::make_shared<Bill>(*bill));
    runTask(BillRepository().clearAll());
    expectDaysAddUpToTheBills("an empty box");
    runTask(DatabaseService::billsBox().putAll(std::move(all)));
    expectDaysAddUpToTheBills("a restore");

    // The bill prefix changed in the settings: the counters are told apart again.
    expectDaysAddUpToTheBills("another bill prefix", true);
    save(liveBillToday(region, 43, 22 * 3600));
    expectDaysAddUpToTheBills("a bill after the prefix went back");
}

// The day totals' file beside the bills box.
QString dayTotalsPath() {
    return day_totals_file::pathFor(DatabaseService::billsBox().file().boxPath());
}

// A restart: the book's writes landed, the boxes opened again from their files.
void restart(testing_support::LocalBoxes &boxes) {
    DayTotalsBook::close();
    boxes.reopen();
}

std::size_t daysTakenFromTheFile() {
    return DayTotalsBook::of(DatabaseService::billsBox()).daysFiled();
}

TEST_P(DayTotalsYearTest, TheDaysSurviveARestartAndAStaleOrDamagedFileIsAddedUpAgain) {
    const Region &region = GetParam();
    testing_support::ZoneScope zone(region.zone);
    testing_support::LocalBoxes boxes;
    ScopedManualClock clock(lastDay().addSeconds(23 * 3600).microsecondsSinceEpoch());
    storeTheYear(region, 0);
    expectDaysAddUpToTheBills("the stored year");

    restart(boxes);
    EXPECT_GE(daysTakenFromTheFile(), std::size_t(kDays));
    expectDaysAddUpToTheBills("a restart");

    // Changes after a restart: a new bill of today, a late one, a void of a filed day, a move.
    save(liveBillToday(region, 50, 22 * 3600));
    save(liveBillToday(region, 51, 9 * 3600));
    // Yesterday's newest, in its last second: today's window takes it.
    save(liveBillToday(region, 54, -1));
    runTask(BillRepository().voidBill("d300-1", "Ravi", "Wrong table", VoidOptions{.cascadeToOrder = false}));
    Bill moved = *BillRepository().getById("d180-2");
    moved.dateTime = moved.dateTime.addDays(-2);
    save(moved);
    expectDaysAddUpToTheBills("changes after a restart");
    restart(boxes);
    expectDaysAddUpToTheBills("changes, then a restart");

    // A bill written after a start, while nobody asked for the days: the file no longer names the box.
    restart(boxes);
    save(liveBillToday(region, 52, 22 * 3600 + 60));
    restart(boxes);
    EXPECT_EQ(daysTakenFromTheFile(), 0u);
    expectDaysAddUpToTheBills("a stale file");

    // A file cut short in a write, and one with a byte changed: never trusted past the damage.
    restart(boxes);
    ASSERT_GT(daysTakenFromTheFile(), 0u);
    save(liveBillToday(region, 53, 22 * 3600 + 120));
    expectDaysAddUpToTheBills("a bill before the cut");
    DayTotalsBook::close();
    QFile file(dayTotalsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 7));
    file.close();
    boxes.reopen();
    // What the last whole cover named is still the box: the days up to it are taken.
    EXPECT_GT(daysTakenFromTheFile(), 0u);
    expectDaysAddUpToTheBills("a file cut short");
    restart(boxes);
    ASSERT_GT(daysTakenFromTheFile(), 0u);
    DayTotalsBook::close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
    file.seek(0);
    file.write(bytes);
    file.close();
    boxes.reopen();
    expectDaysAddUpToTheBills("a damaged file");
}

INSTANTIATE_TEST_SUITE_P(Regions, DayTotalsYearTest, ::testing::ValuesIn(kRegions),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
