/*
 * Turns a closed shift or a whole day into the texts and figure rows of the Z report, and into the
 * message text for sharing it. zReportViewOf assembles the view from helpers that each build one
 * section: sales, drawer, money out and the blocks per shift. The figures come from the stored
 * session and the report data; little is computed here beyond the cash to bank. Sections without
 * content stay empty in the view. zReportText passes the same inputs to the WhatsApp text builder.
 */
#include "features/dayclose/z_report_model.h"

#include "core/billing/series_labels.h"
#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "features/whatsapp/whatsapp_texts.h"

#include <algorithm>
#include <cmath>

namespace features::dayclose {

namespace {

QString headerTime(const DateTime &when) {
    return ticket_dates::format(when.toLocal(), QStringLiteral("dd-MMM hh:mm AP"));
}

// The stored shift's sales, with the partner, COD, credit and bill figures of its bills.
SessionSales salesOf(const ZReportInputs &in) {
    const CashSession &s = in.session;
    SessionSales f;
    f.cashSales = s.cashSales;
    f.cardSales = s.cardSales;
    f.upiSales = s.upiSales;
    f.codSales = s.codSales;
    f.creditSales = s.creditSales;
    f.aggregatorSales = s.aggregatorSales;
    f.customSales = s.customSales;
    f.vatCollected = s.vatCollected;
    f.tips = s.tips;
    f.cardTips = s.cardTips;
    f.discounts = s.discounts;
    f.billCount = s.billCount;
    f.voidCount = s.voidCount;
    return f;
}

// Expected cash and variance are the stored values, not sums of the rows above them. The plus and
// minus signs are part of the labels, so amounts are passed as they are stored.
FigureRows drawerRows(const CashSession &s, const RegionConfig &region) {
    FigureRows rows{FigureRow::money(QStringLiteral("Opening float"), s.openingFloat),
                    FigureRow::money(QStringLiteral("+ Cash sales"), s.cashSales),
                    FigureRow::money(QStringLiteral("+ Cash in"), s.totalPaidIn()),
                    FigureRow::money(QStringLiteral("- Cash out"), s.totalPaidOut())};
    for (const DrawerLine &line : s.tillDrawerLines()) rows.push_back(FigureRow::money(line.label, line.amount));
    if (s.cashRefunds > 0) rows.push_back(FigureRow::money(QStringLiteral("- Refunds"), s.cashRefunds));
    rows.push_back(FigureRow::divider());
    rows.push_back(FigureRow::money(QStringLiteral("Expected cash"), s.expectedCash, true));
    rows.push_back(FigureRow::money(QStringLiteral("Counted cash"), s.countedCash, true));
    rows.push_back(varianceRow(QStringLiteral("Variance"), s.variance, region, true));
    // Without a closing float both rows are left out. With 5000 counted and 1000 kept as float,
    // cash to bank shows 4000.
    if (s.closingFloat > 0) {
        rows.push_back(FigureRow::divider());
        rows.push_back(FigureRow::money(QStringLiteral("Closing float"), s.closingFloat));
        rows.push_back(FigureRow::money(QStringLiteral("Cash to bank"), s.countedCash - s.closingFloat));
    }
    return rows;
}

// The divider and the cash spent row are added even if there are neither expenses nor purchases,
// so the caller checks hasMoneyOut() first.
FigureRows moneyOutRows(const ZReportData &d) {
    FigureRows rows;
    if (d.expenseCount > 0) {
        rows.push_back(FigureRow::money(QStringLiteral("Expenses (%1)").arg(d.expenseCount), d.expenseTotal));
        // Sorts a copy, largest amount first, and leaves the report data as it was; equal amounts
        // keep their order.
        auto categories = d.expenseByCategory.entries;
        std::stable_sort(categories.begin(), categories.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        for (const auto &[category, amount] : categories)
            rows.push_back(FigureRow::money(QStringLiteral("   ") + category, amount));
    }
    if (d.purchaseCount > 0) {
        // The indented rows below break this total down, and each appears only when it has an
        // amount.
        rows.push_back(FigureRow::money(QStringLiteral("Purchases (%1)").arg(d.purchaseCount), d.purchaseTotal));
        if (d.purchaseCash > 0) rows.push_back(FigureRow::money(QStringLiteral("   paid now"), d.purchaseCash));
        if (d.purchaseCredit > 0)
            rows.push_back(FigureRow::money(QStringLiteral("   on credit (unpaid)"), d.purchaseCredit));
        if (d.purchaseInputVat > 0.005)
            rows.push_back(FigureRow::money(QStringLiteral("   input tax"), d.purchaseInputVat));
    }
    rows.push_back(FigureRow::divider());
    rows.push_back(FigureRow::money(QStringLiteral("Cash spent"), d.cashSpent(), true));
    return rows;
}

ShiftBlock shiftBlockOf(const ZShiftRow &r, const RegionConfig &region) {
    ShiftBlock block;
    block.label = r.shiftLabel();
    block.when = headerTime(r.openedAt);
    // A shift that is not closed shows its opening time alone, without the arrow.
    if (r.closedAt) block.when += QStringLiteral(" → ") + headerTime(*r.closedAt);
    block.rows = {FigureRow::money(QStringLiteral("Sales"), r.totalSales),
                  FigureRow::money(QStringLiteral("Cash"), r.cashSales)};
    // The sign picks the label and the amount is shown without it: 50 reads "Paid from till 50",
    // -50 reads "Into till 50". Anything within 0.005 of zero gets no row.
    if (std::abs(r.tillSpend) > 0.005)
        block.rows.push_back(FigureRow::money(
            r.tillSpend > 0 ? QStringLiteral("Paid from till") : QStringLiteral("Into till"), std::abs(r.tillSpend)));
    block.rows.push_back(varianceRow(QStringLiteral("Variance"), r.variance, region, false, false));
    return block;
}

}  // namespace

// Day report and shift report share this path; isDayReport changes the title, the headline, the
// money out heading and the rule for shift blocks. The country affects the title of a shift report
// and whether shift blocks appear at all.
ZReportView zReportViewOf(const ZReportInputs &in, const RegionConfig &region) {
    const CashSession &s = in.session;
    const bool uae = region.country == QLatin1String("AE");
    ZReportView v;
    v.title = in.isDayReport ? QStringLiteral("End of Day")
              : uae          ? QStringLiteral("Shift Report")
                             : QStringLiteral("Z-Report");
    // A day with one shift reads "Day Closed · 1 shift", with two "2 shifts". A session number
    // below 1 counts as not numbered, so the headline then has the noun alone.
    if (in.isDayReport)
        v.headline = QStringLiteral("Day Closed · %1 shift%2")
                         .arg(in.shiftCount)
                         .arg(in.shiftCount == 1 ? QString() : QStringLiteral("s"));
    else
        v.headline = s.shiftNumber < 1 ? region.sessionNoun() + QStringLiteral(" Closed")
                                       : QStringLiteral("%1 %2 Closed").arg(region.sessionNoun()).arg(s.shiftNumber);
    const QString tag = counterTagOf(s.effectiveCounterId());
    if (!tag.isEmpty()) v.counterLine = QStringLiteral("Counter #") + tag;
    v.whenLine = s.cashierName + QStringLiteral(" · ") + headerTime(s.openedAt);
    if (s.closedAt) v.whenLine += QStringLiteral(" → ") + headerTime(*s.closedAt);
    v.sales = salesRows(salesOf(in), in.session.totalSales, region, true);
    v.drawer = drawerRows(s, region);
    if (in.data.hasMoneyOut()) {
        v.moneyOutHeading =
            in.isDayReport ? QStringLiteral("MONEY OUT (today)") : QStringLiteral("MONEY OUT (this shift)");
        v.moneyOut = moneyOutRows(in.data);
    }
    const auto shiftRows = in.data.shiftRows.size();
    // Blocks per shift are for the AE region: a day report shows them from one shift on, a shift
    // report only from two.
    if (uae && (shiftRows >= 2 || (in.isDayReport && shiftRows >= 1)))
        for (const ZShiftRow &r : in.data.shiftRows) v.shifts.push_back(shiftBlockOf(r, region));
    // Trimming is just the test for a blank note; the note is kept with its own spacing.
    if (!s.note.trimmed().isEmpty()) v.note = s.note;
    return v;
}

QString zReportText(const ZReportInputs &in, const RestaurantSettings &settings) {
    const CashSession &s = in.session;
    // The extras are filled by position, so this order has to match the fields of ZReportExtras. A
    // swap among the amounts would still compile and put figures under the wrong names.
    const whatsapp::ZReportExtras extras{s.voidCount, s.codSales, s.creditSales, s.discounts};
    return whatsapp::buildZReportText(s.aggregatorSales, s.billCount, in.data, s, settings, extras, in.isDayReport,
                                      int(in.shiftCount));
}

}  // namespace features::dayclose
