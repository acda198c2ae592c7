/*
 * Checks report documents row by row: a test fills a DocFigures, passes it with a category key to
 * categoryDoc, and compares the title and the label/value rows. The fixture gives one day of
 * figures, and tests add the part their document reads, such as billHistory or vat. Expected
 * amounts go through the same region's money(), so the tests pin the figure and its sign, not how
 * currency is written. Many checks address rows by position, so a row added or dropped shifts the
 * ones after it.
 */
#include "features/report_screens/section_documents.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::report_screens;
namespace rp = features::reports;

namespace {

using Rows = QList<QPair<QString, QString>>;
// The blank row between groups. It holds a place like any other, so it counts in the sizes and
// fixed indexes below.
const QPair<QString, QString> sep{QString(), QString()};

// One day whose figures agree, so results can be worked out by hand: 600 dining + 400 parcel =
// 1000, over 3 + 1 orders averages 250, and 800 + 400 are the 1200 of expenses. Only the region's
// address is kept, so the region must outlive the result.
DocFigures fixture(const RegionConfig &region) {
    auto data = std::make_shared<rp::ReportData>();
    data->isSingleDay = true;
    data->peakHour = 9;
    data->totalSales = 1000;
    data->totalOrders = 4;
    data->totalTax = 50;
    data->avgOrderValue = 250;
    data->diningSales = 600;
    data->diningOrders = 3;
    data->parcelSales = 400;
    data->parcelOrders = 1;
    data->totalExpenses = 1200;
    data->expensesByCategory = {{"Salary", 800}, {"Gas", 400}};
    data->stockUsedCost = 100;
    data->topItems = {{"Paneer Tikka", 3, 750, 250, true, 3}};
    data->paymentBreakdown = {{"Cash", 600}, {"UPI", 0}, {"Card", 400}};
    DocFigures f;
    f.data = data;
    f.region = &region;
    return f;
}

// A key that matches no category gives the summary. Its twelve rows include the two blanks, and
// channels without orders keep a row at 0.
TEST(SectionDocumentsTest, SummaryHasTwelveRowsAndALossAsANegativeNetProfit) {
    const auto &india = RegionConfig::india();
    const ReportDoc doc = categoryDoc("anything else", fixture(india));
    EXPECT_EQ(doc.title, "Summary Report");
    // Net profit here is 1000 sales - 100 stock used - 1200 expenses = -300. The 50 of tax stays
    // in, unlike in the profit and loss rows below, which end at -350.
    const Rows expected{{"Total Sales", india.money(1000)},
                        {"Total Orders", "4"},
                        {"GST Collected", india.money(50)},
                        {"Avg Order", india.money(250)},
                        {"Discounts", india.money(0)},
                        sep,
                        {"Dining", india.money(600) + " (3)"},
                        {"Parcel", india.money(400) + " (1)"},
                        {"Delivery", india.money(0) + " (0)"},
                        {"Pickup", india.money(0) + " (0)"},
                        sep,
                        {"Net Profit", india.money(-300)}};
    EXPECT_EQ(doc.rows, expected);
}

TEST(SectionDocumentsTest, ProfitAndLossItemsPaymentAndSales) {
    const auto &uae = RegionConfig::uae();
    DocFigures f = fixture(uae);
    // The statement runs downward: 1000 - 50 tax = 950, - 100 stock used = 850, - 800 salary - 400
    // other = -350. Costs get a minus in front of a positive amount, while the net result passes
    // its own sign to money().
    EXPECT_EQ(categoryDoc("pnl", f).rows,
              (Rows{{"Revenue (ex-VAT)", uae.money(950)},
                    {"Food cost (COGS)", "-" + uae.money(100)},
                    {"GROSS PROFIT", uae.money(850)},
                    sep,
                    {"Labor (Salary)", "-" + uae.money(800)},
                    {"Other expenses", "-" + uae.money(400)},
                    {"NET PROFIT", uae.money(-350)}}));
    EXPECT_EQ(categoryDoc("items", f).rows, (Rows{{"1. Paneer Tikka x3", uae.money(750)}}));
    EXPECT_EQ(categoryDoc("items", f).title, "Item Wise Sales");
    EXPECT_EQ(categoryDoc("payment", f).rows.size(), 3);
    f.monthly = {{DateTime::local(2026, 2, 1), 2, 80}, {DateTime::local(2026, 3, 1), 4, 1000}};
    auto sales = categoryDoc("sales", f).rows;
    EXPECT_EQ(sales.front(), (QPair<QString, QString>{"Peak hour", "9:00"}));
    EXPECT_EQ(sales.back(), (QPair<QString, QString>{"Mar 2026", uae.money(1000) + " (4)"}));
    // A copy with only isSingleDay changed: peakHour still holds 9, but the document now opens
    // with the period's sales.
    auto data = std::make_shared<rp::ReportData>(*f.data);
    data->isSingleDay = false;
    f.data = data;
    EXPECT_EQ(categoryDoc("sales", f).rows.front().first, "Period sales");
}

TEST(SectionDocumentsTest, BillingCountersListUpiByRegion) {
    rp::BillingCounterRow row;
    row.label = "Counter 2";
    row.bills = 3;
    row.sales = 900;
    row.cash = 500;
    row.card = 400;
    row.voidCount = 1;
    row.voidTotal = 50;
    for (const RegionConfig *region : {&RegionConfig::india(), &RegionConfig::uae()}) {
        DocFigures f = fixture(*region);
        f.billingCounters.rows = {row};
        f.billingCounters.totalSales = 900;
        f.billingCounters.totalBills = 3;
        f.billingCounters.pendingTotal = 120;
        f.billingCounters.pendingCount = 2;
        const ReportDoc doc = categoryDoc("tillcounter", f);
        const auto &r = *region;
        Rows expected{{"Counter Takings", r.money(900)},
                      {"Bills", "3"},
                      {"Pay Later, unsettled (2)", r.money(120)},
                      {"Total Sales", r.money(1020)},
                      sep,
                      {"Counter 2  (3)", r.money(900)},
                      {"   Cash", r.money(500)},
                      {"   Card", r.money(400)}};
        // The region's flag decides on the UPI row, not the amount: where enabled it is listed
        // even at 0. It stands between card and voided, so the order of these appends matters.
        if (r.upiEnabled) expected.append({"   UPI", r.money(0)});
        expected.append({"   Voided (1)", r.money(50)});
        expected.append(sep);
        EXPECT_EQ(doc.rows, expected) << r.country.toStdString();
    }
}

TEST(SectionDocumentsTest, BillHistoryStockAndAudit) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const auto &india = RegionConfig::india();
    DocFigures f = fixture(india);
    auto live = std::make_shared<Bill>();
    live->billNumber = "INV-2";
    live->dateTime = DateTime::local(2026, 3, 5, 19, 42);
    live->total = 300;
    auto voided = std::make_shared<Bill>(*live);
    voided->billNumber = "INV-1";
    voided->isCancelled = true;
    f.billHistory = {live, voided};
    EXPECT_EQ(categoryDoc("bills", f).rows, (Rows{{"Bills listed", "2"},
                                                  sep,
                                                  {"INV-2  5 Mar 7:42 PM", india.money(300)},
                                                  {"INV-1  5 Mar 7:42 PM", "VOID " + india.money(300)}}));
    // The written time agrees with the en_US pattern "d MMM h:mm AP" round the clock.
    for (const DateTime &t : {DateTime::local(2026, 1, 1, 0, 5), DateTime::local(2026, 12, 31, 12, 0),
                              DateTime::local(2026, 7, 9, 9, 7), DateTime::local(2026, 2, 28, 23, 59)}) {
        // The times sit at the turns of the 12-hour clock: 0:05 reads 12:05 AM and 12:00 reads
        // 12:00 PM. The bill is at index 2, after the count and a blank row.
        live->dateTime = t;
        f.billHistory = {live};
        EXPECT_EQ(categoryDoc("bills", f).rows[2].first,
                  "INV-2  " + ticket_dates::format(t, QStringLiteral("d MMM h:mm AP")));
    }
    // Through the nights the clocks change, bill after bill as the history lists them.
    {
        testing_support::ZoneScope london("Europe/London");
        // Both runs start at 20:00 UTC, five hours before London changes its clocks. Fixing the
        // start as a UTC instant avoids wall times that occur twice or not at all.
        for (const DateTime &first : {DateTime::fromMicrosecondsSinceEpoch(DateTime::utc(2026, 3, 28, 20).microsecondsSinceEpoch()),
                                      DateTime::fromMicrosecondsSinceEpoch(DateTime::utc(2026, 10, 24, 20).microsecondsSinceEpoch())}) {
            f.billHistory.clear();
            for (int i = 0; i < 40; ++i) {
                auto bill = std::make_shared<Bill>(*live);
                // Bills 6 and 7 fall at 00:42 and 01:29 UTC, either side of the change. In March
                // the printed time goes from 12:42 AM to 2:29 AM, in October back from 1:42 AM to
                // 1:29 AM. Forty bills span over 30 hours and cross two midnights, so a day or
                // offset carried over from the bill before would give a wrong label.
                bill->dateTime = first.addSeconds(int64_t(i) * 47 * 60);
                f.billHistory.push_back(bill);
            }
            const Rows rows = categoryDoc("bills", f).rows;
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(rows[i + 2].first, "INV-2  " + ticket_dates::format(f.billHistory[size_t(i)]->dateTime,
                                                                              QStringLiteral("d MMM h:mm AP")))
                    << i;
        }
    }
    f.billHistory = {live, voided};
    f.stock = {{"Lassi", "BAR", 4, 9}};
    EXPECT_EQ(categoryDoc("stock", f).rows, (Rows{{"Lassi", "left 4 / sold 9"}}));

    EXPECT_EQ(categoryDoc("audit", f).rows, (Rows{{"Nothing removed or cancelled", ""}, {"TOTAL", india.money(0)}}));
    // Worth 2 x 20 = 40. The itemName of a cancelled entry already holds its quantity, so it is
    // printed as it stands.
    features::cashier::OrderEdit cancelled;
    cancelled.action = "cancelled";
    cancelled.itemName = "2x Tea";
    cancelled.quantity = 2;
    cancelled.price = 20;
    cancelled.orderId = "o1";
    cancelled.orderNumber = "17";
    cancelled.reason = "";
    cancelled.by = " Meera ";
    // The copy keeps price 20 and order number 17. A removed entry has a plain name, so the
    // document puts the quantity in front: 1x Naan.
    features::cashier::OrderEdit removed = cancelled;
    removed.action = "removed";
    removed.itemName = "Naan";
    removed.quantity = 1;
    removed.orderId = "o2";
    removed.by = "";
    removed.reason = "Wrong order";
    f.edits = {cancelled, removed};
    // The bill number wins over the order number: o2 shows INV-9 although it also carries 17. o1
    // is not in the map and falls back to #17 (not billed).
    f.billNumberByKitchenOrderId = {{"o2", "INV-9"}};
    EXPECT_EQ(categoryDoc("audit", f).rows, (Rows{{"CANCELLED  2x Tea", india.money(40)},
                                                  {"  bill / order", "#17 (not billed)"},
                                                  {"  reason", ""},
                                                  {"  by", "Meera"},
                                                  sep,
                                                  {"1x Naan", india.money(20)},
                                                  {"  bill / order", "INV-9"},
                                                  {"  reason", "Wrong order"},
                                                  sep,
                                                  {"TOTAL", india.money(60)}}));
}

}  // namespace

namespace {

TEST(SectionDocumentsTest, StaffAndVoidDocuments) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const auto &uae = RegionConfig::uae();
    DocFigures f = fixture(uae);
    auto cashiers = std::make_shared<rp::CashierReportData>();
    // Inner values are bills, sales, discounts, cash and card; the outer ones add name, voided
    // count and voided amount. The average is 200 / 2 = 100, and 0 for the cashier without bills,
    // where a plain division would be 0 / 0. That cashier's discount and voided rows drop out too.
    cashiers->rows = {{{2, 200, 5, 160, 40, 0, 0}, "Anita", 1, 70}, {{}, "Ravi", 0, 0}};
    cashiers->totalSales = 200;
    f.cashiers = cashiers;
    EXPECT_EQ(categoryDoc("staff", f).rows, (Rows{{"Anita", uae.money(200)},
                                                  {"  bills / avg", "2 / " + uae.money(100)},
                                                  {"  cash / card", uae.money(160) + " / " + uae.money(40)},
                                                  {"  discounts", uae.money(5)},
                                                  {"  voided", "1 (" + uae.money(70) + ")"},
                                                  sep,
                                                  {"Ravi", uae.money(0)},
                                                  {"  bills / avg", "0 / " + uae.money(0)},
                                                  {"  cash / card", uae.money(0) + " / " + uae.money(0)},
                                                  sep,
                                                  {"TOTAL", uae.money(200)}}));

    auto voided = std::make_shared<Bill>();
    voided->billNumber = "INV-7";
    voided->total = 50;
    voided->dateTime = DateTime::local(2026, 3, 10, 19, 5);
    voided->cancelReason = "Guest left";
    // Rung on 9 March but voided on the 10th, so it gets the section for earlier bills and stays
    // out of the 1 cancelled bill worth 50. Keeping the copied reason puts both bills in one
    // group.
    auto late = std::make_shared<Bill>(*voided);
    late->billNumber = "INV-2";
    late->dateTime = DateTime::local(2026, 3, 9, 13);
    late->cancelledAt = DateTime::local(2026, 3, 10, 9);
    // The share is of everything rung, voided bills included: 50 / (950 + 50) = 5.0%, where 50 /
    // 950 would give 5.3%. The groups by reason and by person cover both lists, hence 2 bills and
    // 100.
    f.voids = std::make_shared<rp::VoidReportData>(rp::voidReportOf({voided}, {late}, 950));
    EXPECT_EQ(categoryDoc("voids", f).title, "Cancelled / Void Report");
    EXPECT_EQ(categoryDoc("voids", f).rows, (Rows{{"Cancelled bills", "1"},
                                                  {"Value", uae.money(50)},
                                                  {"Share of everything rung", "5.0%"},
                                                  sep,
                                                  {"RUNG EARLIER, VOIDED IN THIS PERIOD", ""},
                                                  {"1 bill(s) — not in the above", uae.money(50)},
                                                  {"  INV-2 rung 09-Mar, voided 10-Mar", uae.money(50)},
                                                  sep,
                                                  {"WHY (INCL. RUNG EARLIER)", ""},
                                                  {"Guest left (2)", uae.money(100)},
                                                  {"Voided in this period (2)", uae.money(100)},
                                                  sep,
                                                  {"WHO (INCL. RUNG EARLIER)", ""},
                                                  {"By Unknown (2)", uae.money(100)},
                                                  {"Voided in this period (2)", uae.money(100)},
                                                  sep,
                                                  {"INV-7  10-Mar 19:05", uae.money(50)}}));
}

}  // namespace

namespace {

TEST(SectionDocumentsTest, TaxDocumentNamesAnIncompleteInput) {
    const auto &india = RegionConfig::india();
    DocFigures f = fixture(india);
    // Output 100 - input 130 = -30. A negative net switches the label to NET RECLAIMABLE and is
    // printed as a positive 30.
    f.vat = rp::VatReportData{100, 20, 130, 2, false};
    ReportDoc doc = categoryDoc("vat", f);
    EXPECT_EQ(doc.title, "GST Report");
    EXPECT_EQ(doc.rows, (Rows{{"Output GST (sales)", india.money(100)},
                              {"  of which B2B", india.money(20)},
                              {"Input GST (purchases)", india.money(130)},
                              sep,
                              {"NET RECLAIMABLE", india.money(30)}}));
    // Without a B2B part that row is dropped, leaving output, input, blank, net and warning: 5
    // rows with the net at index 3. The net is still printed when the input failed to load, so the
    // last row must say it is incomplete.
    f.vat = rp::VatReportData{130, 0, 0, 0, true};
    doc = categoryDoc("vat", f);
    EXPECT_EQ(doc.rows.size(), 5);
    EXPECT_EQ(doc.rows[3], (QPair<QString, QString>{"NET PAYABLE", india.money(130)}));
    EXPECT_EQ(doc.rows.last(), (QPair<QString, QString>{"Input GST could not be loaded — net is incomplete", ""}));
}

}  // namespace

namespace {

TEST(SectionDocumentsTest, PurchaseDocumentMarksCreditAndListsEveryBillUpToAHundred) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const auto &india = RegionConfig::india();
    DocFigures f = fixture(india);
    auto report = std::make_shared<rp::ReportPurchases>();
    // One bill more than the history lists, so the cut shows as a +1 row. Bill 0 alone is on
    // credit and without supplier, and as the first row listed it shows both marks.
    for (int i = 0; i < 101; ++i) {
        PurchaseBill p;
        p.number = QStringLiteral("PI-%1").arg(i);
        p.date = DateTime::local(2026, 3, 5);
        p.grandTotal = 10;
        p.paymentType = i == 0 ? "Credit" : "Cash";
        p.supplierName = i == 0 ? QString() : QStringLiteral("Metro");
        report->bills.push_back(p);
    }
    report->totalPurchased = 1010;
    report->bySupplier = {{100, "Metro", 1000}, {1, "(no supplier)", 10}};
    f.purchases = report;
    const ReportDoc doc = categoryDoc("purchases", f);
    EXPECT_EQ(doc.title, "Purchase Report");
    EXPECT_EQ(doc.rows[0], (QPair<QString, QString>{"Purchases", "101 bill(s)"}));
    EXPECT_EQ(doc.rows[2].first, "Input GST");
    EXPECT_EQ(doc.rows[7], (QPair<QString, QString>{"Metro · 100", india.money(1000)}));
    // indexOf gives -1 when the heading is absent; the ASSERT then ends the test before the
    // offsets below point at the wrong rows. Bills fill history + 1 to history + 100, which puts
    // the remainder at history + 101.
    const int history = int(doc.rows.indexOf(QPair<QString, QString>{"HISTORY", ""}));
    ASSERT_GT(history, 0);
    EXPECT_EQ(doc.rows[history + 1], (QPair<QString, QString>{"5/3 PI-0 - *", india.money(10)}));
    EXPECT_EQ(doc.rows[history + 101], (QPair<QString, QString>{"+1 more…", ""}));
    EXPECT_EQ(doc.rows.last(), (QPair<QString, QString>{"* = on credit", ""}));
}

}  // namespace

namespace {

TEST(SectionDocumentsTest, DeliveryDocumentListsEachHandler) {
    const auto &india = RegionConfig::india();
    DocFigures f = fixture(india);
    // Cash and card make up what was collected, 400 + 240 = 640. The handler with no orders is
    // still listed.
    f.delivery = rp::DeliveryFigures{3, 900, 640, 400, 240, 60, {{"Ravi", 2, 640, 400, 240}, {"Pickups", 0, 0, 0, 0}}};
    const ReportDoc doc = categoryDoc("delivery", f);
    EXPECT_EQ(doc.title, "Delivery Report");
    EXPECT_EQ(doc.rows, (Rows{{"Orders", "3"},
                              {"Orders value", india.money(900)},
                              {"Collected (COD)", india.money(640)},
                              {"  cash", india.money(400)},
                              {"  card", india.money(240)},
                              sep,
                              {"Ravi (2)", india.money(640)},
                              {"Pickups (0)", india.money(0)}}));
}

}  // namespace

namespace {

// Figures fit together: 420 - 20 discount = 400 sales, or 100 for each of 4 orders. Tax is the
// same whatever the flags, so rows differ between cases only through the tax mode and the other
// charges.
rp::ChannelReportRow partnerRow(bool inclusive, bool mixed, double otherCharges) {
    rp::ChannelReportRow p;
    p.channel = "talabat";
    p.orders = 4;
    p.sales = 400;
    p.grossBeforeDiscount = 420;
    p.discounts = 20;
    p.tax = 19.05;
    p.allTaxInclusive = inclusive;
    p.mixedTaxInclusive = mixed;
    p.commission = 60;
    p.otherCharges = otherCharges;
    return p;
}

TEST(SectionDocumentsTest, PartnerDocumentByTaxModeAndTheOverview) {
    const auto &uae = RegionConfig::uae();
    DocFigures f = fixture(uae);
    const QPair<QString, QString> orders{"Orders", "4"}, gross{"Gross (before discount)", uae.money(420)},
        less{"Less discounts", uae.money(20)}, sales{"Sales", uae.money(400)}, avg{"Average order", uae.money(100)},
        commission{"Commission", uae.money(60)};
    // The tax mode sets the label and place of the VAT row: before Sales when added on top, after
    // it when included or mixed. Deductions are commission plus other charges against sales, (60 +
    // 20) / 400 = 20.0%, leaving 320. In the first case 0.005 is too small for a row of its own
    // but still counts in the 60.005 deducted and the 339.995 paid out.
    const struct {
        const char *name;
        bool inclusive, mixed;
        double other;
        Rows rows;
    } cases[] = {
        {"exclusive", false, false, 0.005,
         {orders, gross, less, {"Plus VAT", uae.money(19.05)}, sales, avg, sep, commission,
          {"Total deducted", uae.money(60.005) + " (15.0%)"}, {"Net payout (estimate)", uae.money(339.995)}}},
        {"inclusive", true, false, 20,
         {orders, gross, less, sales, {"  of which VAT", uae.money(19.05)}, avg, sep, commission,
          {"Other partner charges", uae.money(20)}, {"Total deducted", uae.money(80) + " (20.0%)"},
          {"Net payout (estimate)", uae.money(320)}}},
        {"mixed", false, true, 0,
         {orders, gross, less, sales, {"VAT in these sales", uae.money(19.05)}, avg, sep, commission,
          {"Total deducted", uae.money(60) + " (15.0%)"}, {"Net payout (estimate)", uae.money(340)}}},
    };
    f.openPartner = QStringLiteral("talabat");
    for (const auto &c : cases) {
        f.partners = {partnerRow(c.inclusive, c.mixed, c.other)};
        const ReportDoc doc = categoryDoc("online", f);
        EXPECT_EQ(doc.title, "Talabat Sales Report") << c.name;
        EXPECT_EQ(doc.rows, c.rows) << c.name;
    }

    rp::ChannelReportRow withMore = partnerRow(true, false, 0);
    withMore.cancelledCount = 2;
    withMore.cancelledAmount = 75;
    withMore.topItems = {{"Shawarma", 3, 45}};
    f.partners = {withMore};
    // The partner rows without other charges take indexes 0 to 9, so the tail from 10 is what
    // cancellations and top items add.
    const Rows tail = categoryDoc("online", f).rows.mid(10);
    EXPECT_EQ(tail, (Rows{sep, {"Cancelled orders", "2 · " + uae.money(75)}, sep, {"3x Shawarma", uae.money(45)}}));

    // The open partner has no bills in this period: the overview.
    rp::ChannelReportRow munch = partnerRow(false, false, 0);
    munch.channel = "munchon";
    // Orders without sales: the deducted share would be 0 / 0 and is printed as 0.0%.
    munch.sales = 0;
    munch.commission = 0;
    f.partners = {partnerRow(false, false, 0), munch};
    f.openPartner = QStringLiteral("careem");
    const ReportDoc overview = categoryDoc("online", f);
    EXPECT_EQ(overview.title, "Online Partner Sales");
    EXPECT_EQ(overview.rows, (Rows{{"Talabat (4)", uae.money(400)},
                                   {"  deducted", uae.money(60) + " (15.0%)"},
                                   {"  net payout", uae.money(340)},
                                   {"Munch:On (4)", uae.money(0)},
                                   {"  deducted", uae.money(0) + " (0.0%)"},
                                   {"  net payout", uae.money(0)},
                                   sep,
                                   {"TOTAL ONLINE SALES", uae.money(400)},
                                   {"TOTAL DEDUCTED", uae.money(60)}}));
    f.partners.clear();
    EXPECT_TRUE(categoryDoc("online", f).rows.isEmpty());
}

TEST(SectionDocumentsTest, CreditBookDocumentSignsMethodsAndTheShiftList) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const auto &india = RegionConfig::india();
    DocFigures f = fixture(india);
    auto book = std::make_shared<rp::ReportCreditBook>();
    const DateTime day = DateTime::local(2026, 3, 5, 10);
    // Entry 0 is a cash payment, entry 1 is credit or goods, entry 2 is money received; the others
    // are money paid out with no method named. Again 101 entries, one more than are listed.
    for (int i = 0; i < 101; ++i)
        book->entries.push_back({10, day, i != 1, i == 0 ? QStringLiteral("Cash") : QString(), {}, QStringLiteral("Metro"), {},
                                 i == 2 ? QStringLiteral("got") : QStringLiteral("gave")});
    // Totals come from the book's own fields, not from its entries: Received prints 0 although
    // entry 2 brought in 10. The 990 does fit the list, 99 payments of 10.
    book->moneyPaidOut = 990;
    // Listed apart, below the history, with the same sign and star; its 5 is not added to
    // Received.
    book->notFromDrawer = {{5, day, false, {}, {}, QStringLiteral("Anil"), {}, QStringLiteral("got")}};
    f.credit = book;
    const ReportDoc doc = categoryDoc("credit", f);
    EXPECT_EQ(doc.title, "Credit Book");
    EXPECT_EQ(doc.rows.mid(0, 7), (Rows{{"Paid out (money)", india.money(990)},
                                        {"Received (money)", india.money(0)},
                                        {"Credit given (bills)", india.money(0)},
                                        {"Credit taken (purchases)", india.money(0)},
                                        sep,
                                        {"HISTORY", ""},
                                        {"5/3 Metro Cash", "-" + india.money(10)}}));
    // Four totals, a blank and the heading fill indexes 0 to 5, so entry 1 is at 7, and a hundred
    // entries end at 105. The star comes from the false flag, the sign from gave or got.
    EXPECT_EQ(doc.rows[7], (QPair<QString, QString>{"5/3 Metro *", "-" + india.money(10)}));
    EXPECT_EQ(doc.rows[8], (QPair<QString, QString>{"5/3 Metro", "+" + india.money(10)}));
    EXPECT_EQ(doc.rows[106], (QPair<QString, QString>{"+1 more…", ""}));
    EXPECT_EQ(doc.rows.mid(107), (Rows{{"- gave · + got · * credit/goods", ""},
                                       sep,
                                       {"THIS SHIFT, NO DRAWER CASH", ""},
                                       {"5/3 Anil *", "+" + india.money(5)},
                                       {"(not in till totals)", ""}}));
}

}  // namespace
