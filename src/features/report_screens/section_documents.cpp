/*
 * Turns a report key such as "sales" or "vat" into a titled list of label and value rows.
 * documentFigures reads what that key needs from the state container into a DocFigures, waiting
 * where a figure is still loading, and categoryDoc then picks the builder that lays those figures
 * out as a ReportDoc. The builders do no loading: they format amounts through the region in
 * DocFigures and dereference what the first step filled. Both calls must therefore get the same
 * key, and documentFigures has to finish before categoryDoc runs.
 */
#include "features/report_screens/section_documents.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "features/report_screens/credit_book_view.h"
#include "features/report_screens/online_partners_view.h"
#include "features/report_screens/order_audit_model.h"
#include "features/report_screens/purchases_view.h"
#include "features/report_screens/report_exports.h"
#include "core/state/next_value.h"
#include "core/state/provider_container.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "models/order_status.h"


#include <cmath>
#include <stdexcept>
#include <unordered_map>
namespace features::report_screens {

namespace rp = features::reports;

namespace {

using Rows = QList<QPair<QString, QString>>;
// Both sides empty marks a break between groups of rows. Rows with a label and an empty value are
// used differently, as headings and notes, so the two must stay distinguishable.
const QPair<QString, QString> kSeparator{QString(), QString()};
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Counts go through here and come out as plain digits without grouping, 1500 as "1500"; amounts go
// through RegionConfig::money instead.
QString n(int64_t v) {
    return QString::number(v);
}

// Also the fallback of categoryDoc, so f.data must be filled for every key that can end here. Net
// profit is worked out in place from three totals: sales of 1000, expenses of 300 and stock used
// of 250 give 450.
ReportDoc summaryDoc(const DocFigures &f) {
    const rp::ReportData &d = *f.data;
    const RegionConfig &r = *f.region;
    const auto both = [&](double amount, int64_t count) { return r.money(amount) + QStringLiteral(" (") + n(count) + QLatin1Char(')'); };
    return {QStringLiteral("Summary Report"),
            {{"Total Sales", r.money(d.totalSales)},
             {"Total Orders", n(d.totalOrders)},
             {r.taxName + QStringLiteral(" Collected"), r.money(d.totalTax)},
             {"Avg Order", r.money(d.avgOrderValue)},
             {"Discounts", r.money(d.totalDiscount)},
             kSeparator,
             {"Dining", both(d.diningSales, d.diningOrders)},
             {"Parcel", both(d.parcelSales, d.parcelOrders)},
             {"Delivery", both(d.deliverySales, d.deliveryOrders)},
             {"Pickup", both(d.pickupSales, d.pickupOrders)},
             kSeparator,
             {"Net Profit", r.money(d.totalSales - d.totalExpenses - d.stockUsedCost)}}};
}

ReportDoc salesDoc(const DocFigures &f) {
    const rp::ReportData &d = *f.data;
    const RegionConfig &r = *f.region;
    Rows rows;
    // An hour of the day is only given for a single day; over a longer period the row is left out.
    // A peak hour of 13 prints as "13:00".
    if (d.isSingleDay) rows.append({QStringLiteral("Peak hour"), n(d.peakHour) + QStringLiteral(":00")});
    rows.append({QStringLiteral("Period sales"), r.money(d.totalSales)});
    rows.append({QStringLiteral("Period orders"), n(d.totalOrders)});
    rows.append(kSeparator);
    for (const auto &m : f.monthly) {
        const DateTime month = m.month.toLocal();
        // Maps months 1 to 12 onto indexes 0 to 11 without leaving the table: January gives 12 %
        // 12 = 0, December 23 % 12 = 11. The year is printed too, since the same month may occur
        // in two years.
        rows.append({QString::fromLatin1(kMonths[(month.month() + 11) % 12]) + QLatin1Char(' ') + n(month.year()),
                     r.money(m.sales) + QStringLiteral(" (") + n(m.orders) + QLatin1Char(')')});
    }
    return {QStringLiteral("Sales Trend"), rows};
}

// "d MMM h:mm AP" of the en_US locale ("5 Mar 7:07 PM"), written directly: six months of bills
// are 100,000 rows. The bills come in time order, so the local day last met is kept: inside it
// the clock follows from the time since midnight whenever the day has 24 even hours.
class BillTimes {
public:
    QString text(const DateTime &at) {
        const int64_t t = at.microsecondsSinceEpoch();
        // Tests both ends, so a bill from an earlier day also starts a new day. Bills out of time
        // order still get the right text; they only cost more conversions.
        if (!(t >= start_ && t < end_)) startDay(at);
        int hour = 0, minute = 0;
        if (evenHours_) {
            // Lies between 0 and just under 24 hours, because t is inside the kept day. A bill
            // 68,820 seconds after midnight gives hour 19 and minute 7.
            const int64_t since = t - start_;
            hour = int(since / kHourMicros);
            minute = int(since % kHourMicros / kMinuteMicros);
        } else {
            // On a day when the clock changes, elapsed time is not the time on the clock. If 2:00
            // jumps to 3:00, a bill at 15:00 is 14 hours after midnight and dividing would print 2
            // PM, so each such bill is converted in full.
            const DateTime local = at.toLocal();
            hour = local.hour();
            minute = local.minute();
        }
        QString text = day_;
        // Twelve-hour clock: 0 and 12 both print as 12, told apart by the AM or PM below, and 19
        // prints as 7.
        text += QString::number(hour % 12 == 0 ? 12 : hour % 12);
        text += QLatin1Char(':');
        if (minute < 10) text += QLatin1Char('0');
        text += QString::number(minute);
        text += hour < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
        return text;
    }

private:
    // The LL suffix keeps the products in 64 bits. An hour is 3,600,000,000 microseconds, more
    // than a 32-bit int can hold.
    static constexpr int64_t kMinuteMicros = 60LL * 1000 * 1000;
    static constexpr int64_t kHourMicros = 60 * kMinuteMicros;

    // Sets all four fields together for the local day that contains the given time; text relies on
    // them describing the same day.
    void startDay(const DateTime &at) {
        const DateTime local = at.toLocal();
        const DateTime midnight = local.startOfDay();
        start_ = midnight.microsecondsSinceEpoch();
        end_ = midnight.addDays(1).microsecondsSinceEpoch();
        // Both conditions are needed for the quick path: the day must last exactly 24 hours, and
        // its first and last moments must have the same offset from UTC. The last moment is taken
        // one microsecond before end_, which already belongs to the next day.
        evenHours_ = end_ - start_ == 24 * kHourMicros &&
                     midnight.timeZoneOffsetMinutes() == DateTime::fromMicrosecondsSinceEpoch(end_ - 1).timeZoneOffsetMinutes();
        day_ = QString::number(local.day()) + QLatin1Char(' ') + QLatin1String(kMonths[local.month() - 1]) + QLatin1Char(' ');
    }

    // The kept day in microseconds since the epoch, start_ included and end_ excluded. Both begin
    // at zero, an empty range that no time falls into, so the first call of text runs startDay
    // before day_ or evenHours_ is used.
    int64_t start_ = 0, end_ = 0;
    bool evenHours_ = false;
    QString day_;
};

ReportDoc billsDoc(const DocFigures &f) {
    Rows rows{{QStringLiteral("Bills listed"), n(int64_t(f.billHistory.size()))}, kSeparator};
    // Two more than the bills, for the count row and the separator already in the list, so that
    // appending does not reallocate along the way.
    rows.reserve(qsizetype(f.billHistory.size()) + 2);
    // Bill totals repeat a lot: each amount is written once.
    std::unordered_map<double, QString> moneyOf;
    BillTimes times;
    for (const auto &bill : f.billHistory) {
        // Formats an amount at its first appearance and reuses the text afterwards. Cancelled
        // bills share the entry: "VOID " is put in front when the row is built and never stored in
        // the map.
        auto it = moneyOf.find(bill->total);
        if (it == moneyOf.end()) it = moneyOf.emplace(bill->total, f.region->money(bill->total)).first;
        rows.append({bill->billNumber + QStringLiteral("  ") + times.text(bill->dateTime),
                     bill->isCancelled ? QStringLiteral("VOID ") + it->second : it->second});
    }
    return {QStringLiteral("Bill History"), rows};
}

// The printed rank is the position in topItems, counted from 1. Nothing is sorted here, so the
// order of that list decides the ranking.
ReportDoc itemsDoc(const DocFigures &f) {
    Rows rows;
    int i = 0;
    for (const auto &item : f.data->topItems)
        rows.append({QStringLiteral("%1. %2 x%3").arg(++i).arg(item.name).arg(item.qty), f.region->money(item.revenue)});
    return {QStringLiteral("Item Wise Sales"), rows};
}

ReportDoc categoryDocOf(const DocFigures &f) {
    Rows rows;
    for (const auto &c : f.categories) rows.append({c.name + QStringLiteral(" x") + n(c.qty), f.region->money(c.revenue)});
    return {QStringLiteral("Category Wise Sales"), rows};
}

ReportDoc paymentDoc(const DocFigures &f) {
    Rows rows;
    for (const auto &[method, amount] : f.data->paymentBreakdown.entries) rows.append({method, f.region->money(amount)});
    return {QStringLiteral("Payment Wise Sales"), rows};
}

ReportDoc pnlDoc(const DocFigures &f) {
    const rp::ReportData &d = *f.data;
    const RegionConfig &r = *f.region;
    const rp::PnlStatement p = rp::pnlStatementOf(d.totalSales, d.totalTax, d.stockUsedCost, d.expensesByCategory);
    // Put in front of the formatted text, not applied to the number, so the cost figures are
    // expected to arrive as positive amounts.
    const QString minus = QStringLiteral("-");
    return {QStringLiteral("Profit & Loss"),
            {{QStringLiteral("Revenue (ex-") + r.taxName + QLatin1Char(')'), r.money(p.revenue)},
             {"Food cost (COGS)", minus + r.money(p.foodCost)},
             {"GROSS PROFIT", r.money(p.grossProfit)},
             kSeparator,
             {"Labor (Salary)", minus + r.money(p.labour)},
             {"Other expenses", minus + r.money(p.otherExpenses)},
             {"NET PROFIT", r.money(p.netProfit)}}};
}

ReportDoc stationsDoc(const DocFigures &f) {
    Rows rows;
    for (const auto &row : f.stations.rows) rows.append({row.counter + QStringLiteral(" x") + n(row.quantity), f.region->money(row.revenue)});
    // With more than one billing counter the title speaks of kitchen stations, which keeps this
    // document apart from "Billing Counter Sales". The rows are the same under either title.
    return {f.counterBilling ? QStringLiteral("Kitchen Station Sales") : QStringLiteral("Counter Wise Sales"), rows};
}

ReportDoc billingCountersDoc(const DocFigures &f) {
    const rp::BillingCounterReport &c = f.billingCounters;
    const RegionConfig &r = *f.region;
    Rows rows{{QStringLiteral("Counter Takings"), r.money(c.totalSales)}, {QStringLiteral("Bills"), n(c.totalBills)}};
    // Without unsettled bills the takings stand alone. With them, the unsettled amount and a total
    // from headerTotalSales follow, so the reader sees takings and sales as separate figures.
    if (c.pendingTotal > 0) {
        rows.append({QStringLiteral("Pay Later, unsettled (") + n(c.pendingCount) + QLatin1Char(')'), r.money(c.pendingTotal)});
        rows.append({QStringLiteral("Total Sales"), r.money(c.headerTotalSales())});
    }
    rows.append(kSeparator);
    for (const auto &row : c.rows) {
        rows.append({row.label + QStringLiteral("  (") + n(row.bills) + QLatin1Char(')'), r.money(row.sales)});
        if (row.includesWindowsTill) rows.append({QStringLiteral("   incl. Windows till"), QString()});
        rows.append({QStringLiteral("   Cash"), r.money(row.cash)});
        rows.append({QStringLiteral("   Card"), r.money(row.card)});
        // Cash and card are always printed, even at zero. UPI is printed at zero only where the
        // region uses it, but an amount recorded elsewhere still shows, so that a counter's
        // breakdown does not silently lose money. The methods below appear only with an amount.
        if (r.upiEnabled || row.upi > 0) rows.append({QStringLiteral("   UPI"), r.money(row.upi)});
        if (row.credit > 0) rows.append({QStringLiteral("   Credit"), r.money(row.credit)});
        if (row.cod > 0) rows.append({QStringLiteral("   Delivery COD"), r.money(row.cod)});
        if (row.online > 0) rows.append({QStringLiteral("   Online partners"), r.money(row.online)});
        if (row.other > 0) rows.append({QStringLiteral("   Other methods"), r.money(row.other)});
        if (row.pendingCount > 0)
            rows.append({QStringLiteral("   Pay Later (") + n(row.pendingCount) + QLatin1Char(')'), r.money(row.pendingTotal)});
        // Decided by the count and not the amount, as for Pay Later above, so a voided bill with a
        // value of zero is still reported.
        if (row.voidCount > 0)
            rows.append({QStringLiteral("   Voided (") + n(row.voidCount) + QLatin1Char(')'), r.money(row.voidTotal)});
        rows.append(kSeparator);
    }
    return {QStringLiteral("Billing Counter Sales"), rows};
}

ReportDoc stockDoc(const DocFigures &f) {
    Rows rows;
    for (const auto &row : f.stock)
        rows.append({row.name, QStringLiteral("left ") + n(row.stock) + QStringLiteral(" / sold ") + n(row.sold)});
    return {QStringLiteral("Stock Report"), rows};
}

ReportDoc auditDoc(const DocFigures &f) {
    const RegionConfig &r = *f.region;
    Rows rows;
    // An empty log gets an explicit line, so that the page does not consist of a bare total. The
    // TOTAL row still follows, with zero.
    if (f.edits.empty()) rows.append({QStringLiteral("Nothing removed or cancelled"), QString()});
    double total = 0;
    for (const auto &e : f.edits) {
        // Price is per unit: 2 pieces at 120 count as 240. Removed items and cancelled ones are
        // added to the same total.
        const double value = e.price * double(e.quantity);
        total += value;
        rows.append({e.action == QLatin1String("cancelled") ? QStringLiteral("CANCELLED  ") + e.itemName
                                                            : QStringLiteral("%1x %2").arg(e.quantity).arg(e.itemName),
                     r.money(value)});
        // Looks up the bill through the map that documentFigures filled for the orders in this
        // log. If no number comes back, the row falls back on the order number and says that it
        // was not billed.
        const QString bill = auditBillNumber(e, f.billNumberByKitchenOrderId);
        rows.append({QStringLiteral("  bill / order"),
                     bill.isEmpty() ? QStringLiteral("#") + e.orderNumber + QStringLiteral(" (not billed)") : bill});
        rows.append({QStringLiteral("  reason"), e.reason});
        // A name of nothing but spaces counts as missing and gets no row. The reason row above is
        // printed even when it is empty.
        if (!e.by.trimmed().isEmpty()) rows.append({QStringLiteral("  by"), e.by.trimmed()});
        rows.append(kSeparator);
    }
    rows.append({QStringLiteral("TOTAL"), r.money(total)});
    return {QStringLiteral("Removed & Cancelled After KOT"), rows};
}

// Needs f.vat to be set; categoryDoc checks this before calling.
ReportDoc vatDoc(const DocFigures &f) {
    const RegionConfig &r = *f.region;
    const QString tax = r.taxName;
    const rp::VatReportData &v = *f.vat;
    Rows rows{{QStringLiteral("Output ") + tax + QStringLiteral(" (sales)"), r.money(v.outputVat)}};
    if (v.b2bVat > 0) rows.append({QStringLiteral("  of which B2B"), r.money(v.b2bVat)});
    rows.append({QStringLiteral("Input ") + tax + QStringLiteral(" (purchases)"), r.money(v.inputVat)});
    rows.append(kSeparator);
    // The sign goes into the label and the amount is printed without it: a net of -120 reads "NET
    // RECLAIMABLE" with 120. Exactly zero counts as payable.
    rows.append({v.netPayable() >= 0 ? QStringLiteral("NET PAYABLE") : QStringLiteral("NET RECLAIMABLE"),
                 r.money(std::abs(v.netPayable()))});
    // The filing figure would overstate what is payable without saying so.
    if (v.inputIncomplete)
        rows.append({QStringLiteral("Input ") + tax + QStringLiteral(" could not be loaded — net is incomplete"), QString()});
    return {tax + QStringLiteral(" Report"), rows};
}

// Needs f.delivery to be set, which categoryDoc checks. The indented cash and card rows break down
// the collected amount above them, and the rows after the separator give it per person.
ReportDoc deliveryDoc(const DocFigures &f) {
    const RegionConfig &r = *f.region;
    const rp::DeliveryFigures &d = *f.delivery;
    Rows rows{{QStringLiteral("Orders"), n(d.ordersCount)},
              {QStringLiteral("Orders value"), r.money(d.ordersValue)},
              {QStringLiteral("Collected (COD)"), r.money(d.collected)},
              {QStringLiteral("  cash"), r.money(d.cash)},
              {QStringLiteral("  card"), r.money(d.card)},
              kSeparator};
    for (const auto &boy : d.perBoy) rows.append({boy.name + QStringLiteral(" (") + n(boy.orders) + QLatin1Char(')'), r.money(boy.collected)});
    return {QStringLiteral("Delivery Report"), rows};
}

// The document for one partner, used by onlineDoc when a partner is open. It reads from top to
// bottom as a calculation, from gross to sales and from sales through deductions to payout, so the
// order of the rows carries meaning.
ReportDoc partnerDoc(const rp::ChannelReportRow &p, const RegionConfig &r) {
    const QString tax = r.taxName;
    Rows rows{{QStringLiteral("Orders"), n(p.orders)},
              {QStringLiteral("Gross (before discount)"), r.money(p.grossBeforeDiscount)},
              {QStringLiteral("Less discounts"), r.money(p.discounts)}};
    // Where the tax row stands depends on how prices include it. If no order includes it, it comes
    // before Sales as an addition; if all do, it follows as a part of Sales; for a mix it gets a
    // neutral label, since neither reading would hold for all orders.
    if (!p.allTaxInclusive && !p.mixedTaxInclusive) rows.append({QStringLiteral("Plus ") + tax, r.money(p.tax)});
    rows.append({QStringLiteral("Sales"), r.money(p.sales)});
    if (p.allTaxInclusive) rows.append({QStringLiteral("  of which ") + tax, r.money(p.tax)});
    else if (p.mixedTaxInclusive) rows.append({tax + QStringLiteral(" in these sales"), r.money(p.tax)});
    rows.append({QStringLiteral("Average order"), r.money(p.avgOrder())});
    rows.append(kSeparator);
    rows.append({QStringLiteral("Commission"), r.money(p.commission)});
    // The threshold is half of a hundredth, so a tiny remainder from floating-point arithmetic
    // does not produce a row that would read as 0.00.
    if (p.otherCharges > 0.005) rows.append({QStringLiteral("Other partner charges"), r.money(p.otherCharges)});
    rows.append({QStringLiteral("Total deducted"),
                 r.money(p.totalDeducted()) + QStringLiteral(" (") + QString::number(p.deductionPercent(), 'f', 1) + QStringLiteral("%)")});
    rows.append({QStringLiteral("Net payout (estimate)"), r.money(p.netPayout())});
    if (p.cancelledCount > 0) {
        rows.append(kSeparator);
        rows.append({QStringLiteral("Cancelled orders"), n(p.cancelledCount) + QStringLiteral(" · ") + r.money(p.cancelledAmount)});
    }
    if (!p.topItems.empty()) {
        rows.append(kSeparator);
        for (const auto &item : p.topItems) rows.append({n(item.qty) + QStringLiteral("x ") + item.name, r.money(item.amount)});
    }
    return {OrderChannel::label(p.channel) + QStringLiteral(" Sales Report"), rows};
}

ReportDoc onlineDoc(const DocFigures &f) {
    const RegionConfig &r = *f.region;
    // An open partner replaces the whole overview with its own document. A null result means that
    // none is open, and the list of partners with its totals is built below.
    if (const rp::ChannelReportRow *open = openPartner(f.partners, f.openPartner)) return partnerDoc(*open, r);
    Rows rows;
    double sales = 0;
    double deducted = 0;
    for (const auto &p : f.partners) {
        sales += p.sales;
        deducted += p.totalDeducted();
        rows.append({OrderChannel::label(p.channel) + QStringLiteral(" (") + n(p.orders) + QLatin1Char(')'), r.money(p.sales)});
        rows.append({QStringLiteral("  deducted"),
                     r.money(p.totalDeducted()) + QStringLiteral(" (") + QString::number(p.deductionPercent(), 'f', 1) + QStringLiteral("%)")});
        rows.append({QStringLiteral("  net payout"), r.money(p.netPayout())});
    }
    // Without partners the document has a title and no rows, in place of two totals of zero.
    if (!f.partners.empty()) {
        rows.append(kSeparator);
        rows.append({QStringLiteral("TOTAL ONLINE SALES"), r.money(sales)});
        rows.append({QStringLiteral("TOTAL DEDUCTED"), r.money(deducted)});
    }
    return {QStringLiteral("Online Partner Sales"), rows};
}

ReportDoc staffDoc(const DocFigures &f) {
    const RegionConfig &r = *f.region;
    Rows rows;
    for (const auto &row : f.cashiers->rows) {
        rows.append({row.name, r.money(row.sales)});
        // A person without bills gets an average of 0, which avoids dividing by zero. Sales of 950
        // over 4 bills give 237.5.
        rows.append({QStringLiteral("  bills / avg"),
                     n(row.bills) + QStringLiteral(" / ") + r.money(row.bills > 0 ? row.sales / double(row.bills) : 0)});
        if (r.upiEnabled || row.upi > 0)
            rows.append({QStringLiteral("  cash / card / upi"),
                         r.money(row.cash) + QStringLiteral(" / ") + r.money(row.card) + QStringLiteral(" / ") + r.money(row.upi)});
        else
            rows.append({QStringLiteral("  cash / card"), r.money(row.cash) + QStringLiteral(" / ") + r.money(row.card)});
        if (row.credit > 0) rows.append({QStringLiteral("  on credit"), r.money(row.credit)});
        if (row.discounts > 0) rows.append({QStringLiteral("  discounts"), r.money(row.discounts)});
        if (row.voids > 0)
            rows.append({QStringLiteral("  voided"), n(row.voids) + QStringLiteral(" (") + r.money(row.voidAmount) + QLatin1Char(')')});
        rows.append(kSeparator);
    }
    // Taken from the report itself and not added up from the rows above.
    rows.append({QStringLiteral("TOTAL"), r.money(f.cashiers->totalSales)});
    return {QStringLiteral("Staff Sales"), rows};
}

ReportDoc voidsDoc(const DocFigures &f) {
    const RegionConfig &r = *f.region;
    const rp::VoidReportData &v = *f.voids;
    // Whether bills rung before this period were voided within it. This changes the layout twice:
    // it adds a section for those bills, and it gives the groups further down a heading and a
    // closing total.
    const bool late = v.lateCount >= 1;
    const auto day = [](const DateTime &t) { return ticket_dates::format(t.toLocal(), QStringLiteral("dd-MMM")); };
    Rows rows{{QStringLiteral("Cancelled bills"), n(v.voidCount)},
              {QStringLiteral("Value"), r.money(v.voidAmount)},
              {QStringLiteral("Share of everything rung"), QString::number(v.voidPercent, 'f', 1) + QLatin1Char('%')}};
    if (late) {
        rows.append(kSeparator);
        rows.append({QStringLiteral("RUNG EARLIER, VOIDED IN THIS PERIOD"), QString()});
        rows.append({n(v.lateCount) + QStringLiteral(" bill(s) — not in the above"), r.money(v.lateAmount)});
        for (const auto &b : v.shownLateBills) {
            QString label = QStringLiteral("  ") + b->billNumber + QStringLiteral(" rung ") + day(b->dateTime);
            // The day of voiding is added only if it was recorded; otherwise the label ends with
            // the day the bill was rung.
            if (b->cancelledAt) label += QStringLiteral(", voided ") + day(*b->cancelledAt);
            rows.append({label, r.money(b->total)});
        }
        // The list above holds only the late bills chosen for showing, so the remainder is stated
        // as a number and the list does not pass for complete.
        if (v.lateHiddenCount() > 0) rows.append({QStringLiteral("  ... and %1 more").arg(v.lateHiddenCount()), QString()});
    }
    // Shared by the reason and the staff lists, whose row types differ; labelOf supplies the text
    // for each. With late bills these groups cover more than the figures at the top of the page,
    // hence the heading and a closing row with the count and amount of all voids. Without them the
    // rows follow the separator directly. An empty list prints nothing, not even a separator.
    const auto group = [&](const QString &heading, const auto &list, auto labelOf) {
        if (list.empty()) return;
        rows.append(kSeparator);
        if (late) rows.append({heading, QString()});
        for (const auto &row : list) rows.append({labelOf(row), r.money(row.amount)});
        if (late)
            rows.append({QStringLiteral("Voided in this period (") + n(v.allVoidCount()) + QLatin1Char(')'), r.money(v.allVoidAmount())});
    };
    group(QStringLiteral("WHY (INCL. RUNG EARLIER)"), v.byReason,
          [](const rp::VoidReasonRow &row) { return row.reason + QStringLiteral(" (") + QString::number(row.count) + QLatin1Char(')'); });
    group(QStringLiteral("WHO (INCL. RUNG EARLIER)"), v.byStaff, [](const rp::VoidStaffRow &row) {
        return QStringLiteral("By ") + row.staff + QStringLiteral(" (") + QString::number(row.count) + QLatin1Char(')');
    });
    if (!v.shownBills.empty()) {
        rows.append(kSeparator);
        for (const auto &b : v.shownBills)
            rows.append({b->billNumber + QStringLiteral("  ") + ticket_dates::format(b->dateTime.toLocal(), QStringLiteral("dd-MMM HH:mm")),
                         r.money(b->total)});
        if (v.hiddenCount() > 0)
            rows.append({QStringLiteral("... and %1 more (narrow the dates)").arg(v.hiddenCount()), QString()});
    }
    return {QStringLiteral("Cancelled / Void Report"), rows};
}

// The future's value once it is no longer being computed; its error is thrown.
template <typename T>
QCoro::Task<T> settled(state::ProviderContainer &container, const state::FutureProvider<T> &provider, const char *unfinished) {
    // The container and the provider are held by reference while this is suspended, so both must
    // outlive the task. A value that is already there, or an error, is handled without waiting.
    if (container.read(provider).isLoading()) {
        // The limit is two seconds longer than kVatInputWaitMs, so that a provider which itself
        // waits that long for its input can still deliver its result.
        auto waiting = state::nextValueWithin(container, provider, rp::kVatInputWaitMs + 2'000);
        co_await std::move(waiting);
    }
    // Read again after the wait, because the state may have changed meanwhile. The error is tested
    // before the value, so a state with both throws and stale figures do not reach a document.
    const auto &value = container.read(provider);
    if (value.hasError()) std::rethrow_exception(value.error());
    if (!value.hasValue()) throw std::runtime_error(unfinished);
    co_return value.value();
}

}  // namespace

// The key is taken by value because it is compared again after a suspension, when a caller's
// string might be gone. The container is a reference and must live until the task ends. Only
// "purchases" and "vat" can suspend; other keys run straight through.
QCoro::Task<DocFigures> documentFigures(state::ProviderContainer &container, QString key) {
    DocFigures f;
    const auto settings = container.read(settingsProvider);
    // Only the address is kept, so the region must live as long as the DocFigures that points to
    // it.
    f.region = &RegionConfig::fromCountry(settings->country);
    f.counterBilling = settings->billingCounters > 1;
    // The sales figures only where a document may need them (a long period's bill history need not
    // wait for them).
    static const QStringList ownFigures{"bills", "category", "counter", "tillcounter", "stock", "audit", "voids", "staff", "online"};
    // A key may stand in the list above only if categoryDoc gives it a builder unconditionally and
    // that builder does without f.data. "vat", "delivery", "purchases" and "credit" are left out
    // because they fall back on summaryDoc, which dereferences the sales figures, when their own
    // are absent.
    if (!ownFigures.contains(key)) f.data = container.read(rp::reportDataProvider);
    if (key == QLatin1String("sales")) f.monthly = container.read(rp::monthlyCompareProvider);
    if (key == QLatin1String("bills")) f.billHistory = container.read(rp::reportBillHistoryProvider);
    if (key == QLatin1String("category")) f.categories = container.read(rp::categorySalesProvider);
    if (key == QLatin1String("counter")) f.stations = container.read(rp::counterReportProvider);
    if (key == QLatin1String("tillcounter")) f.billingCounters = container.read(rp::billingCounterReportProvider);
    if (key == QLatin1String("stock")) f.stock = container.read(rp::stockReportProvider);
    if (key == QLatin1String("voids")) f.voids = container.read(rp::voidReportProvider);
    if (key == QLatin1String("staff")) f.cashiers = container.read(rp::cashierReportProvider);
    if (key == QLatin1String("audit")) {
        // The log as it stands: an empty list while it loads or after it failed.
        const rp::DateRange range = container.read(rp::reportDateRangeProvider);
        const auto &edits = container.read(features::cashier::orderEditsProvider({range.from, range.to}));
        if (const auto *list = edits.valueOrNull()) f.edits = *list;
        // Bills are looked up only for the orders that occur in the log, and not at all when it is
        // empty.
        if (!f.edits.empty()) f.billNumberByKitchenOrderId = container.read(rp::reportBillRepoProvider)->billNumberByKitchenOrderId(auditedOrderIds(f.edits));
    }
    if (key == QLatin1String("delivery")) f.delivery = deliveryFiguresOf(container);
    if (key == QLatin1String("online")) {
        // The partners and the chosen channel are read together, with no suspension between them;
        // onlineDoc uses both to decide which document to build.
        f.partners = container.read(rp::onlineReportProvider);
        f.openPartner = container.read(rp::onlineReportChannelProvider);
    }
    if (key == QLatin1String("credit")) f.credit = container.read(rp::reportCreditBookProvider);
    if (key == QLatin1String("purchases")) {
        // A failure here leaves documentFigures as an exception, so the caller gets no figures at
        // all rather than a purchase report with nothing in it.
        auto reading = settled(container, rp::reportPurchasesProvider, "the purchases did not load");
        f.purchases = co_await std::move(reading);
    }
    if (key == QLatin1String("vat")) {
        auto reading = settled(container, rp::vatReportProvider, "the tax report did not finish");
        f.vat = co_await std::move(reading);
    }
    co_return f;
}

// Expects figures gathered for the same key: "staff" and "voids", for example, dereference their
// own field without a test. Where a test stands beside the key, missing figures lead on to the
// summary, as does a key that matches no line.
ReportDoc categoryDoc(const QString &key, const DocFigures &f) {
    if (key == QLatin1String("sales")) return salesDoc(f);
    if (key == QLatin1String("bills")) return billsDoc(f);
    if (key == QLatin1String("items")) return itemsDoc(f);
    if (key == QLatin1String("category")) return categoryDocOf(f);
    if (key == QLatin1String("payment")) return paymentDoc(f);
    if (key == QLatin1String("pnl")) return pnlDoc(f);
    if (key == QLatin1String("staff")) return staffDoc(f);
    if (key == QLatin1String("vat") && f.vat) return vatDoc(f);
    if (key == QLatin1String("delivery") && f.delivery) return deliveryDoc(f);
    if (key == QLatin1String("purchases") && f.purchases)
        return {QStringLiteral("Purchase Report"), purchaseReportRows(*f.purchases, *f.region)};
    if (key == QLatin1String("online")) return onlineDoc(f);
    if (key == QLatin1String("credit") && f.credit) return {QStringLiteral("Credit Book"), creditReportRows(*f.credit, *f.region)};
    if (key == QLatin1String("audit")) return auditDoc(f);
    if (key == QLatin1String("voids")) return voidsDoc(f);
    if (key == QLatin1String("counter")) return stationsDoc(f);
    if (key == QLatin1String("tillcounter")) return billingCountersDoc(f);
    if (key == QLatin1String("stock")) return stockDoc(f);
    return summaryDoc(f);
}

}  // namespace features::report_screens
