/*
 * Lays the sales report out as rows of text cells and then joins them into one CSV text. The
 * summary step decides which blocks appear and leaves its cells raw; the text step appends a line
 * per bill, quotes where needed and ends each line. The two meet at the bill header, which has to
 * be the last summary line and has to list its columns in the order the bill lines use.
 */
#include "features/reports/report_csv.h"

#include "core/printer/ticket_dates.h"
#include "core/utils/number_format.h"

#include <algorithm>

namespace features::reports {

// Copies out just the values a bill line needs, so the later sorting and writing no longer touch
// the bill. A bill without a table gets an empty cell rather than a zero.
CsvBillRow csvBillRowOf(const Bill &bill) {
    CsvBillRow row;
    row.billNumber = bill.billNumber;
    row.cgst = bill.cgst;
    row.discount = bill.discountAmount;
    row.epochMs = bill.dateTime.millisecondsSinceEpoch();
    row.orderType = bill.orderType;
    row.payment = bill.paymentDisplay();
    row.roundOff = bill.roundOff;
    row.sgst = bill.sgst;
    row.subtotal = bill.subtotal;
    row.tableNumber = bill.tableNumber ? QString::number(*bill.tableNumber) : QString();
    row.total = bill.total;
    row.zoneCharge = bill.zoneCharge;
    return row;
}

QString csvAmount(double amount) {
    return fmt::fixed(amount, 2);
}

QString csvField(const QString &value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too. The value 6" roll, hot becomes "6"" roll, hot".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::vector<QStringList> csvSummaryLines(const SalesReportInputs &in) {
    const ReportData &d = *in.data;
    const auto n = [](int64_t v) { return QString::number(v); };
    std::vector<QStringList> lines;
    lines.push_back({in.restaurantName, QStringLiteral("Sales Report"), in.periodText});
    // A row without cells comes out as a blank line, which separates the blocks.
    lines.push_back({});
    lines.push_back({QStringLiteral("Summary")});
    lines.push_back({QStringLiteral("Total Sales"), csvAmount(d.totalSales)});
    lines.push_back({QStringLiteral("Total Orders"), n(d.totalOrders)});
    lines.push_back({in.taxWord + QStringLiteral(" Collected"), csvAmount(d.totalTax)});
    if (d.totalDiscount > 0) lines.push_back({QStringLiteral("Discounts Given"), csvAmount(d.totalDiscount)});
    lines.push_back({QStringLiteral("Avg Order Value"), csvAmount(d.avgOrderValue)});
    lines.push_back({QStringLiteral("Total Expenses"), csvAmount(d.totalExpenses)});
    lines.push_back({QStringLiteral("Stock Used (COGS)"), csvAmount(d.stockUsedCost)});
    // The sign moves into the label, so the amount is never written as negative: sales of 1000
    // less expenses of 700 and stock of 400 give "Net Loss" with 100.00. A result of exactly zero
    // counts as a profit.
    const double net = d.totalSales - d.totalExpenses - d.stockUsedCost;
    if (net >= 0) lines.push_back({QStringLiteral("Net Profit"), csvAmount(net)});
    else lines.push_back({QStringLiteral("Net Loss"), csvAmount(-net)});
    lines.push_back({});
    // The closing blank line belongs to the optional block, so leaving the block out does not
    // leave two blank lines in a row.
    if (!d.paymentBreakdown.entries.empty()) {
        lines.push_back({QStringLiteral("Payment Method"), QStringLiteral("Amount")});
        for (const auto &[method, amount] : d.paymentBreakdown.entries) lines.push_back({method, csvAmount(amount)});
        lines.push_back({});
    }
    const DeliveryFigures &del = in.delivery;
    // Unlike the optional blocks around it, this one is written even when all its figures are
    // zero; only the list of delivery boys depends on there being some.
    lines.push_back({QStringLiteral("Delivery")});
    lines.push_back({QStringLiteral("Delivery Orders"), n(del.ordersCount)});
    lines.push_back({QStringLiteral("Delivery Amount"), csvAmount(del.ordersValue)});
    lines.push_back({QStringLiteral("Collected (COD)"), csvAmount(del.collected)});
    lines.push_back({QStringLiteral("Cash"), csvAmount(del.cash)});
    lines.push_back({QStringLiteral("Card"), csvAmount(del.card)});
    lines.push_back({QStringLiteral("Delivery Fees"), csvAmount(del.deliveryCharges)});
    lines.push_back({});
    if (!del.perBoy.empty()) {
        lines.push_back({QStringLiteral("Delivery Boy"), QStringLiteral("Orders"), QStringLiteral("Amount"),
                         QStringLiteral("Cash"), QStringLiteral("Card")});
        for (const auto &boy : del.perBoy)
            lines.push_back({boy.name, n(boy.orders), csvAmount(boy.collected), csvAmount(boy.cash), csvAmount(boy.card)});
        lines.push_back({});
    }
    if (!d.topItems.empty()) {
        lines.push_back({QStringLiteral("Top Items"), QStringLiteral("Qty"), QStringLiteral("Revenue")});
        for (const auto &item : d.topItems) lines.push_back({item.name, n(item.qty), csvAmount(item.revenue)});
        lines.push_back({});
    }
    // The counter report itself may be absent, so that is tested before its rows are looked at.
    if (in.billingCounters && !in.billingCounters->rows.empty()) {
        const BillingCounterReport &r = *in.billingCounters;
        lines.push_back({QStringLiteral("Billing Counter Sales")});
        lines.push_back({QStringLiteral("Counter Takings"), csvAmount(r.totalSales)});
        lines.push_back({QStringLiteral("Bills"), n(r.totalBills)});
        // Unsettled bills are not part of the takings line and are added only here: takings of 900
        // with 100 pending give "Total Sales" of 1000.00. With nothing pending both lines are left
        // out.
        if (r.pendingTotal > 0) {
            lines.push_back({QStringLiteral("Pay Later, unsettled"), csvAmount(r.pendingTotal), n(r.pendingCount)});
            lines.push_back({QStringLiteral("Total Sales"), csvAmount(r.totalSales + r.pendingTotal)});
        }
        // These sixteen titles pair by position with the sixteen values of each row below; a
        // column added or moved in one has to change in the other.
        lines.push_back({"Counter", "Bills", "Sales", "Cash", "Card", "UPI", "Credit", "Delivery COD", "Online Partners",
                         "Other Methods", "Discounts", "Pay Later Bills", "Pay Later Amount", "Voided Bills",
                         "Voided Amount", "Incl. Windows Till"});
        for (const auto &row : r.rows)
            lines.push_back({row.label, n(row.bills), csvAmount(row.sales), csvAmount(row.cash), csvAmount(row.card),
                             csvAmount(row.upi), csvAmount(row.credit), csvAmount(row.cod), csvAmount(row.online),
                             csvAmount(row.other), csvAmount(row.discounts), n(row.pendingCount),
                             csvAmount(row.pendingTotal), n(row.voidCount), csvAmount(row.voidTotal),
                             row.includesWindowsTill ? QStringLiteral("Yes") : QString()});
        lines.push_back({});
    }
    // The first title comes from the inputs, so the block carries the same station wording as the
    // stock block after it.
    if (!in.stations.rows.empty()) {
        lines.push_back({in.stationLabel, QStringLiteral("Qty"), QStringLiteral("Revenue")});
        for (const auto &row : in.stations.rows) lines.push_back({row.counter, n(row.quantity), csvAmount(row.revenue)});
        lines.push_back({});
    }
    if (!in.stock.empty()) {
        lines.push_back({QStringLiteral("Stock Item"), in.stationLabel, QStringLiteral("Sold"), QStringLiteral("Remaining")});
        for (const auto &row : in.stock) lines.push_back({row.name, row.counter, n(row.sold), n(row.stock)});
        lines.push_back({});
    }
    // Thirteen titles, matched by position with the bill lines made in csvText. Nothing may be
    // pushed after them, because the bills are appended straight below.
    lines.push_back({"Date", "Time", "Bill No", "Type", "Table", "Payment", "Subtotal", "Discount", "CGST", "SGST",
                     "Zone Charge", "Round Off", "Total"});
    return lines;
}

QString csvText(std::vector<QStringList> lines, std::vector<CsvBillRow> bills) {
    // Bills of the same millisecond keep the order they came in.
    std::stable_sort(bills.begin(), bills.end(), [](const CsvBillRow &a, const CsvBillRow &b) { return a.epochMs < b.epochMs; });
    lines.reserve(lines.size() + bills.size());
    for (const auto &b : bills) {
        // The stored moment is turned into local time first, so a bill shortly after midnight is
        // written under the local date.
        const DateTime at = DateTime::fromMillisecondsSinceEpoch(b.epochMs).toLocal();
        lines.push_back({ticket_dates::format(at, QStringLiteral("dd-MM-yyyy")), ticket_dates::format(at, QStringLiteral("HH:mm")),
                         b.billNumber, b.orderType, b.tableNumber, b.payment, csvAmount(b.subtotal), csvAmount(b.discount),
                         csvAmount(b.cgst), csvAmount(b.sgst), csvAmount(b.zoneCharge), csvAmount(b.roundOff),
                         csvAmount(b.total)});
    }
    // Spreadsheet programs such as Excel use this mark to recognise Unicode text; it has to come
    // before the first cell.
    QString text(QChar(0xFEFF));
    for (const QStringList &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            // The comma goes before each cell but the first, so no line ends in a stray comma and
            // a row without cells stays blank.
            if (i) text += QLatin1Char(',');
            // Quoting happens here and nowhere earlier; cells passed in already quoted would have
            // their quotes doubled again.
            text += csvField(line[i]);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace features::reports
