/*
 * Builds the printer bytes of a shift, day or X report in one top-to-bottom pass over figures that
 * arrive computed. generate loads the printer profile, then a ZTicket appends header, sales,
 * drawer, audit and money-out blocks to a single builder, so call order is print order. Amounts
 * are formatted by m, label and value rows by pair, and text rows end in line. The country decides
 * which sales block is printed and whether the audit appears.
 */
#include "core/printer/z_report.h"

#include "core/billing/series_labels.h"
#include "core/printer/esc_pos_builder.h"
#include "core/printer/lenient_text.h"
#include "core/printer/printer_profile.h"
#include "core/printer/rtl_strip.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/ticket_text.h"
#include "core/region/region_config.h"
#include "core/utils/money.h"
#include "models/order_status.h"

#include <algorithm>
#include <cmath>

namespace z_report {

// The ids double as lookup keys for settlements, counts and totals. A partner absent from this
// list gets no row and is not added to the settlement sum.
const QStringList &partnerOrder() {
    static const QStringList order{"talabat", "deliveroo", "careem", "noon", "smiles",
                                   "eateasy", "instashop", "cari",   "munchon"};
    return order;
}

// Rounds to whole minor units first, then places the point by string position. With two decimals,
// -3.5 becomes -350, then "350", "3.50" and finally "AED -3.50".
QString money(double amount, const QString &country, const QString &currencyCode, int decimalDigits) {
    const QString prefix = country == QLatin1String("IN") ? QStringLiteral("Rs.") : currencyCode + QLatin1Char(' ');
    const int64_t scaled = money::roundBinary(amount * std::pow(10.0, decimalDigits));
    QString digits = QString::number(scaled < 0 ? -scaled : scaled);
    if (decimalDigits > 0) {
        // Padding guarantees a digit before the point: 0.05 scales to 5, becomes "005" and prints
        // as 0.05.
        digits = digits.rightJustified(decimalDigits + 1, QLatin1Char('0'));
        digits.insert(digits.size() - decimalDigits, QLatin1Char('.'));
    }
    // The sign comes from the rounded integer, so -0.001 at two decimals prints as 0.00 without a
    // minus.
    return prefix + (scaled < 0 ? QStringLiteral("-") : QString()) + digits;
}

// The label gives way before the value does. With 10 columns, "Discount" and "Rs.50" leave room
// for 5, so the label is cut to "Disc" and the row reads "Disc Rs.50". A value wider than the
// whole row keeps its right end.
QString two(const QString &label, const QString &value, int cols) {
    const QString v = value.size() > cols ? value.right(cols) : value;
    const int room = std::max(0, int(cols - v.size()));
    // QString::left returns the whole string for a negative length. The clamp to 0 therefore keeps
    // the label out when the value fills the row.
    return ticket_text::padRight(label.left(std::max(0, room - 1)), room) + v;
}

namespace {

const PrintStyle kTitle = PrintStyle::banner();
const PrintStyle kHeading = PrintStyle{}.centered().boldened();
const PrintStyle kCentred = PrintStyle{}.centered();
const PrintStyle kSection = PrintStyle{}.boldened();
const PrintStyle kLarge = PrintStyle{}.boldened().doubleWidth().doubleHeight();
const QString kArabicEnd = QString::fromUtf8("\u0646\u0647\u0627\u064a\u0629 \u0627\u0644\u062a\u0642\u0631\u064a\u0631");

// Writer for one report. It holds references to the request and its parts instead of copies, so
// the request must stay alive until build has finished, including while build is suspended on a
// strip.
class ZTicket {
public:
    // Members initialise in declaration order, and ae_ reads region_, so region_ must stay
    // declared before it. Any paper width other than 58 is treated as 80.
    explicit ZTicket(const ZReportRequest &r)
        : r_(r),
          s_(r.session),
          d_(r.data),
          region_(RegionConfig::fromCountry(r.settings.country)),
          ae_(region_.country == QLatin1String("AE")),
          b_(r.settings.paperWidth == 58 ? 58 : 80),
          text_(QStringLiteral("Z report")) {}

    // Prints the blocks in paper order and suspends only while an Arabic strip is being made.
    // Blocks leave separators to their neighbours, so moving one means checking the rules around
    // it.
    QCoro::Task<QByteArray> build() {
        const auto &set = r_.settings;
        b_.initialise();
        b_.codeTable0();
        // The day flag is tested first, so a request with both flags set is titled as a day
        // report.
        line(r_.isDayReport ? QStringLiteral("END OF DAY REPORT")
                            : r_.isXReport ? QStringLiteral("X-REPORT (MID-SHIFT)") : region_.zReportTitle(),
             kTitle);
        line(set.restaurantName.isEmpty() ? QStringLiteral("Restaurant") : clean(set.restaurantName), kHeading);
        const QString nameAr = set.restaurantNameAr.trimmed();
        if (ae_ && !nameAr.isEmpty()) {
            // The Arabic name is turned into a strip as wide as the paper's dots instead of going
            // through line. It is awaited here so that it lands between the name and the address.
            auto strip = rtl_strip::strip(nameAr, b_.dots(), 24, true);
            rtl_strip::emitStrip(b_, co_await strip);
        }
        if (ae_ && !set.address.trimmed().isEmpty()) line(clean(set.address), kCentred);
        if (!set.gstin.isEmpty()) line(region_.taxIdLabel + QStringLiteral(": ") + set.gstin, kCentred);
        if (ae_ && !set.phone.trimmed().isEmpty()) line(QStringLiteral("Tel: ") + clean(set.phone), kCentred);
        b_.rule();
        // A day report shows how many shifts it covers; otherwise the shift's own number is shown,
        // and a number of 0 prints no row.
        if (r_.isDayReport) pair(QStringLiteral("Shifts"), QString::number(r_.shiftCount));
        else if (s_.shiftNumber > 0) pair(region_.sessionNoun() + QStringLiteral(" #"), QString::number(s_.shiftNumber));
        const QString tag = counterTagOf(s_.effectiveCounterId());
        if (!tag.isEmpty()) pair(QStringLiteral("Counter #"), tag);
        if (!s_.cashierName.isEmpty()) pair(QStringLiteral("Cashier"), clean(s_.cashierName));
        pair(QStringLiteral("Opened"), when(s_.openedAt));
        if (s_.closedAt) pair(QStringLiteral("Closed"), when(*s_.closedAt));
        b_.rule();
        // Neither sales block ends with a rule, because drawer starts with one. drawer also closes
        // with a rule, so whatever follows can start directly.
        if (ae_) salesAe();
        else salesIn();
        drawer();
        if (ae_) auditAe();
        moneyOut();
        if (!s_.note.trimmed().isEmpty()) line(clean(s_.note), kCentred);
        if (ae_) {
            b_.feed(1);
            line(QStringLiteral("Cashier ______   Manager ______"), kCentred);
            if (!nameAr.isEmpty()) {
                auto strip = rtl_strip::strip(kArabicEnd, b_.dots(), 20, false);
                rtl_strip::emitStrip(b_, co_await strip);
            }
        }
        line(QStringLiteral("Zerbano POS"), kCentred);
        // Feeds the last line past the cutter before the paper is cut.
        b_.feed(3);
        b_.cut();
        co_return b_.take();
    }

private:
    QString clean(const QString &t) const { return ticket_text::clean(t); }
    QString m(double amount) const {
        return money(amount, region_.country, region_.currencyCode, region_.decimalDigits);
    }
    QString when(const DateTime &t) const { return ticket_dates::format(t, QStringLiteral("dd-MMM hh:mm AP")); }
    // The rate is shown as a whole percentage, so 4.6 prints as 5.
    QString rate() const { return QString::number(std::llround(r_.settings.gstPercentage)); }
    void line(const QString &text, const PrintStyle &style = {}) { b_.line(text_(text), style); }
    void pair(const QString &label, const QString &value, bool bold = false) {
        line(two(label, value, b_.columns()), bold ? kSection : PrintStyle{});
    }
    void section(const QString &title) { line(title, kSection); }
    // Ignores floating-point residue below half a hundredth but keeps negative figures: a
    // round-off of -0.30 gets its row, 0.001 does not.
    static bool above(double v) { return std::abs(v) > 0.005; }

    // Partner settlement lines and custom methods, shared by both regions; returns their sum.
    double settlementsAndCustom() {
        // Only amounts that get a row join the sum, so the caller's total adds exactly the
        // settlements and custom methods the reader sees.
        double sum = 0;
        for (const QString &p : partnerOrder()) {
            const double amount = r_.partnerSettlements.value(p);
            if (amount > 0) {
                pair(OrderChannel::label(p) + QStringLiteral(" (settle)"), m(amount));
                sum += amount;
            }
        }
        for (const auto &[method, amount] : s_.customSales.entries) {
            if (amount > 0) {
                pair(method, m(amount));
                sum += amount;
            }
        }
        return sum;
    }
    void paymentLines(const QString &creditLabel) {
        pair(QStringLiteral("Cash"), m(s_.cashSales));
        pair(QStringLiteral("Card"), m(s_.cardSales));
        // Where UPI is not enabled, the row still appears if UPI money was taken, so that payment
        // stays visible.
        if (region_.upiEnabled || s_.upiSales > 0) pair(QStringLiteral("UPI"), m(s_.upiSales));
        if (r_.codSales > 0) pair(QStringLiteral("Delivery COD"), m(r_.codSales));
        if (r_.creditSales > 0) pair(creditLabel, m(r_.creditSales));
    }

    void salesAe() {
        section(QStringLiteral("SALES SUMMARY"));
        pair(QStringLiteral("Gross Sales"), m(d_.grossSales));
        // The minus is put before the prefix here, giving "-AED 5.00", whereas money itself would
        // give "AED -5.00".
        if (d_.discounts > 0.005) pair(QStringLiteral("Less Discount"), QStringLiteral("-") + m(d_.discounts));
        pair(QStringLiteral("Net Sales (excl %1)").arg(region_.taxName), m(d_.netSales), true);
        // "of which" is used only when VAT-inclusive bills occurred and the modes were not mixed.
        const QString of = d_.anyVatInclusive && !d_.mixedVatModes ? QStringLiteral("of which ") : QString();
        pair(QStringLiteral("%1%2 (%3%)").arg(of, region_.taxName, rate()), m(s_.vatCollected));
        if (above(d_.zoneCharges)) pair(QStringLiteral("Zone Charges"), m(d_.zoneCharges));
        if (above(d_.deliveryCharges)) pair(QStringLiteral("Delivery Charges"), m(d_.deliveryCharges));
        if (above(d_.roundOff)) pair(QStringLiteral("Round Off"), m(d_.roundOff));
        pair(QStringLiteral("TOTAL COLLECTION"), m(s_.totalSales), true);
        b_.rule();
        section(QStringLiteral("REVENUE CHANNEL"));
        if (d_.dineInCount > 0) pair(QStringLiteral("Dine-In (%1)").arg(d_.dineInCount), m(d_.dineInTotal));
        if (d_.takeawayCount > 0) pair(QStringLiteral("Takeaway (%1)").arg(d_.takeawayCount), m(d_.takeawayTotal));
        if (d_.deliveryCount > 0) pair(QStringLiteral("Delivery (%1)").arg(d_.deliveryCount), m(d_.deliveryTotal));
        for (const QString &p : partnerOrder()) {
            const int64_t count = d_.partnerCounts.value(p);
            // The test is on the count, not the amount, so a partner whose orders total zero is
            // still listed.
            if (count != 0) pair(QStringLiteral("%1 (%2)").arg(OrderChannel::label(p)).arg(count), m(d_.partnerTotals.value(p)));
        }
        b_.rule();
        section(QStringLiteral("PAYMENT METHODS"));
        paymentLines(QStringLiteral("Credit / City Ledger"));
        // This call prints its rows as well as returning their sum, so it must stay between the
        // payment lines and the total.
        const double extra = settlementsAndCustom();
        const double total = s_.cashSales + s_.cardSales + s_.upiSales + r_.codSales + r_.creditSales + extra;
        pair(QStringLiteral("Payment Total"), m(total), true);
        // Negative when payments fall short: 980 received against 1000 sold prints -20.00.
        pair(QStringLiteral("Variance vs Sales"), m(total - s_.totalSales));
    }

    void salesIn() {
        section(QStringLiteral("SALES"));
        paymentLines(QStringLiteral("Credit (unpaid)"));
        // The returned sum is not needed, since this layout prints the session's stored total and
        // no variance.
        settlementsAndCustom();
        pair(QStringLiteral("Total Sales"), m(s_.totalSales), true);
        pair(QStringLiteral("%1 (%2%)").arg(region_.taxName, rate()), m(s_.vatCollected));
        if (s_.tips > 0) {
            pair(QStringLiteral("Tips (not in sales)"), m(s_.tips));
            if (s_.cardTips > 0) pair(QStringLiteral(" of which card tips"), m(s_.cardTips));
        }
        if (r_.discounts > 0) pair(QStringLiteral("Discounts"), m(r_.discounts));
        pair(QStringLiteral("Bills / Voids"), QStringLiteral("%1 / %2").arg(r_.billCount).arg(r_.voidCount));
    }

    void drawer() {
        b_.rule();
        section(QStringLiteral("CASH DRAWER"));
        pair(QStringLiteral("Opening Float"), m(s_.openingFloat));
        pair(QStringLiteral("+ Cash Sales"), m(s_.cashSales));
        pair(QStringLiteral("+ Cash In"), m(s_.totalPaidIn()));
        // The label carries the direction of the movement, and the amount is passed as the session
        // gives it.
        pair(QStringLiteral("- Cash Out"), m(s_.totalPaidOut()));
        for (const DrawerLine &l : s_.tillDrawerLines()) pair(l.label, m(l.amount));
        if (s_.cashRefunds > 0) pair(QStringLiteral("- Refunds"), m(s_.cashRefunds));
        b_.rule();
        // The expected cash is the session's stored figure; it is not added up from the rows
        // above.
        line(two(QStringLiteral("EXPECTED"), m(s_.expectedCash), b_.columns()), kLarge);
        // An X report is taken mid-shift, so it asks for a count instead of showing a counted
        // figure and variance.
        if (r_.isXReport) {
            line(QStringLiteral("(count the drawer to reconcile)"), kCentred);
        } else {
            pair(QStringLiteral("COUNTED"), m(s_.countedCash), true);
            // The word gives the direction and the amount its size: a variance of -20 prints SHORT
            // with 20.00. Below half a hundredth counts as balanced.
            const double size = std::abs(s_.variance);
            const QString word = size < 0.005 ? QStringLiteral("BALANCED")
                                 : s_.variance > 0 ? QStringLiteral("OVER")
                                                   : QStringLiteral("SHORT");
            line(two(word, m(size), b_.columns()), kLarge);
        }
        if (s_.closingFloat > 0) {
            b_.rule();
            pair(QStringLiteral("Closing Float"), m(s_.closingFloat));
            // What leaves the drawer after the float stays behind: 500 counted with a float of 200
            // gives 300.
            pair(QStringLiteral("Cash to Bank"), m(s_.countedCash - s_.closingFloat));
        }
        b_.rule();
    }

    void auditAe() {
        if (s_.tips > 0) {
            section(QStringLiteral("TIPS (not revenue)"));
            // Cash tips are the remainder: 30 in tips with 12 by card leaves 18.
            pair(QStringLiteral("Cash Tips"), m(s_.tips - s_.cardTips));
            pair(QStringLiteral("Card Tips"), m(s_.cardTips));
            pair(QStringLiteral("Total Tips Payable"), m(s_.tips), true);
            b_.rule();
        }
        section(QStringLiteral("TAX INVOICE SUMMARY"));
        pair(QStringLiteral("From"), d_.firstBillNumber);
        pair(QStringLiteral("To"), d_.lastBillNumber);
        pair(QStringLiteral("Total Tax Invoices"), QString::number(d_.invoiceCount));
        if (d_.cancelledCount > 0)
            pair(QStringLiteral("Cancelled Bills (%1)").arg(d_.cancelledCount), m(d_.cancelledTotal));
        pair(QStringLiteral("Average Bill Value"), m(d_.averageBill));
        // Compares the request's bill and void counts with those in the report data. 40 + 2
        // against 39 + 2 reports 1 changed bill. Only the sums are compared, so a bill counted as
        // cancelled instead of issued gives no notice, and a request with both counts at 0 skips
        // the check.
        const int64_t counted = r_.billCount + r_.voidCount;
        const int64_t reported = d_.invoiceCount + d_.cancelledCount;
        if (counted > 0 && counted != reported) {
            b_.rule();
            line(QStringLiteral("** RESTATED **"), kHeading);
            line(QStringLiteral("%1 bill(s) changed after this was closed. The money above is as reconciled at close.")
                     .arg(std::llabs(counted - reported)),
                 kCentred);
        }
        b_.rule();
        section(QStringLiteral("CONTROL AUDIT"));
        pair(QStringLiteral("Discounts Given (%1)").arg(d_.discountedCount), m(d_.discounts));
        if (d_.loyaltyCount > 0) pair(QStringLiteral("  Loyalty (%1)").arg(d_.loyaltyCount), m(d_.loyaltyDiscount));
        pair(QStringLiteral("Cancelled Bills (%1)").arg(d_.cancelledCount), m(d_.cancelledTotal));
        if (s_.cashRefunds > 0) pair(QStringLiteral("Refunds"), m(s_.cashRefunds));
        b_.rule();
        // A lone shift would only repeat the report's own figures, so it is broken out on day
        // reports alone.
        if (d_.shiftRows.size() > 1 || (r_.isDayReport && !d_.shiftRows.empty())) {
            section(QStringLiteral("SHIFT BREAKUP"));
            for (const ZShiftRow &row : d_.shiftRows) {
                const QString opened = ticket_dates::format(row.openedAt, QStringLiteral("hh:mm AP"));
                const QString span = row.closedAt
                                         ? opened + QLatin1Char('-') +
                                               ticket_dates::format(*row.closedAt, QStringLiteral("hh:mm AP"))
                                         : opened;
                line(clean(row.shiftLabel()) + QStringLiteral("  ") + span, kSection);
                pair(QStringLiteral("  Sales"), m(row.totalSales));
                pair(QStringLiteral("  Cash"), m(row.cashSales));
                // The sign selects the label and the amount prints without it: -50 becomes "Into
                // till" with 50.00.
                if (above(row.tillSpend))
                    pair(row.tillSpend > 0 ? QStringLiteral("  Paid from till") : QStringLiteral("  Into till"),
                         m(std::abs(row.tillSpend)));
                const double v = std::abs(row.variance);
                pair(QStringLiteral("  Variance"),
                     v < 0.005 ? QStringLiteral("0")
                               : (row.variance > 0 ? QStringLiteral("+") : QStringLiteral("-")) + m(v));
            }
            b_.rule();
        }
        if (!d_.topItems.empty()) {
            // The heading takes the real list size, so three items give "TOP 3 ITEMS".
            section(QStringLiteral("TOP %1 ITEMS").arg(d_.topItems.size()));
            for (const ZItemRow &item : d_.topItems)
                pair(QStringLiteral("%1x %2").arg(item.qty).arg(clean(item.name)), m(item.amount));
            b_.rule();
        }
    }

    void moneyOut() {
        if (!d_.hasMoneyOut()) return;
        section(r_.isDayReport ? QStringLiteral("MONEY OUT (today)") : QStringLiteral("MONEY OUT (this shift)"));
        if (d_.expenseCount > 0) {
            pair(QStringLiteral("Expenses (%1)").arg(d_.expenseCount), m(d_.expenseTotal));
            // Sorted as a copy because the report data is const. The stable sort puts the largest
            // first and keeps equal amounts in their stored order.
            auto categories = d_.expenseByCategory.entries;
            std::stable_sort(categories.begin(), categories.end(),
                             [](const auto &a, const auto &b) { return a.second > b.second; });
            for (const auto &[category, amount] : categories) pair(QStringLiteral("  ") + clean(category), m(amount));
        }
        if (d_.purchaseCount > 0) {
            pair(QStringLiteral("Purchases (%1)").arg(d_.purchaseCount), m(d_.purchaseTotal));
            if (d_.purchaseCash > 0) pair(QStringLiteral("  paid now"), m(d_.purchaseCash));
            if (d_.purchaseCredit > 0) pair(QStringLiteral("  on credit (unpaid)"), m(d_.purchaseCredit));
            if (d_.purchaseInputVat > 0.005) pair(QStringLiteral("  input ") + region_.taxName, m(d_.purchaseInputVat));
        }
        b_.rule();
        pair(QStringLiteral("CASH SPENT"), m(d_.cashSpent()), true);
        line(QStringLiteral("Only what was marked paid from the till is in EXPECTED above."), kCentred);
        b_.rule();
    }

    const ZReportRequest &r_;
    const CashSession &s_;
    const ZReportData &d_;
    const RegionConfig &region_;
    bool ae_;
    EscPosBuilder b_;
    LenientText text_;
};

}  // namespace

// Takes the request by value so the coroutine frame owns it. ZTicket's references then stay valid
// across every suspension, which a reference to a caller's temporary would not ensure.
QCoro::Task<QByteArray> generate(ZReportRequest request) {
    // Awaited before the ticket is constructed, because constructing it also creates the builder.
    co_await loadPrinterProfile();
    ZTicket ticket(request);
    auto building = ticket.build();
    co_return co_await building;
}

}  // namespace z_report
