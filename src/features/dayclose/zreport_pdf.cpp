/*
 * Turns the inputs of a Z report into a PDF and hands it to the share sheet. The work goes in
 * three steps: zReportPdfLines() decides the wording and order as a flat list of PdfLine,
 * renderZReportPdf() draws that list on A4 pages, and shareZReportPdf() writes the bytes to a
 * temporary file and shares it. The section functions append to one Lines object, so the order of
 * their calls is the order on paper. The drawing step knows nothing of sales or regions; it sees
 * line kinds, texts and gaps.
 */
#include "features/dayclose/zreport_pdf.h"

#include "core/billing/series_labels.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/z_report.h"
#include "core/region/region_config.h"
#include "models/order_status.h"
#include "platform/share_sheet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace features::dayclose {

namespace {

using K = PdfLine::Kind;

// Chooses between the two layouts. Any code other than AE, an empty one included, gets the layout
// of indiaSales().
bool isUae(const RestaurantSettings &settings) {
    return settings.country == QLatin1String("AE");
}

// The lines of one document, with the money text of its region.
class Lines {
public:
    // Keeps a reference to the settings, so they must outlive this object; zReportPdfLines() holds
    // both within one call.
    explicit Lines(const RestaurantSettings &settings) : settings_(settings) {}

    // PdfLine is filled by position: kind, label, value, bold, space. The text of a line without a
    // value goes into label, where the drawing step looks for it, and space stays 0 except for
    // lines made by space().
    void add(K kind, QString text, bool bold = false) { lines_.push_back({kind, std::move(text), {}, bold, 0}); }
    void section(QString title) { add(K::section, std::move(title), true); }
    void row(QString label, QString value, bool bold = false) {
        lines_.push_back({K::row, std::move(label), std::move(value), bold, 0});
    }
    void money(QString label, double amount, bool bold = false) {
        row(std::move(label), pdfMoney(amount, settings_), bold);
    }
    void space(double points) { lines_.push_back({K::space, {}, {}, false, points}); }
    QString m(double amount) const { return pdfMoney(amount, settings_); }
    // Moves the lines out and leaves the object without dependable content, so it is called once,
    // after the last line has been added.
    std::vector<PdfLine> take() { return std::move(lines_); }

private:
    const RestaurantSettings &settings_;
    std::vector<PdfLine> lines_;
};

QString dateText(const DateTime &when) {
    return ticket_dates::format(when.toLocal(), QStringLiteral("dd-MMM-yyyy hh:mm AP"));
}

QString timeText(const DateTime &when) {
    return ticket_dates::format(when.toLocal(), QStringLiteral("hh:mm AP"));
}

// Rounds the rate to a whole number with halves going up: 5 gives "5", and 12.5 becomes
// floor(13.0), so "13".
QString rateText(const RestaurantSettings &settings) {
    return QString::number(int64_t(std::floor(settings.gstPercentage + 0.5)));
}

// Writes the heading block down to the opening and closing times. A day report is subtitled with
// its number of shifts, a shift report with its own number, and a shift numbered 0 gets no
// subtitle. Address and phone appear in the UAE layout alone, and the tax number is labelled TRN
// there and GSTIN elsewhere.
void header(Lines &out, const ZReportInputs &in, const RestaurantSettings &settings, const RegionConfig &region) {
    const CashSession &s = in.session;
    const bool uae = isUae(settings);
    out.add(K::title, in.isDayReport ? QStringLiteral("END OF DAY REPORT") : region.zReportTitle(), true);
    if (in.isDayReport)
        out.add(K::subtitle, QStringLiteral("Shifts: %1").arg(in.shiftCount));
    else if (s.shiftNumber > 0)
        out.add(K::subtitle, region.sessionNoun() + QLatin1Char(' ') + QString::number(s.shiftNumber));
    out.add(K::name, settings.restaurantName.isEmpty() ? QStringLiteral("Restaurant") : settings.restaurantName);
    if (uae && !settings.address.trimmed().isEmpty()) out.add(K::info, settings.address);
    if (!settings.gstin.isEmpty())
        out.add(K::info,
                (uae ? QStringLiteral("TRN") : QStringLiteral("GSTIN")) + QStringLiteral(": ") + settings.gstin);
    if (uae && !settings.phone.trimmed().isEmpty()) out.add(K::info, QStringLiteral("Tel: ") + settings.phone);
    out.add(K::divider, {});
    // An empty tag leaves out the counter row altogether.
    const QString tag = counterTagOf(s.effectiveCounterId());
    if (!tag.isEmpty()) out.row(QStringLiteral("Counter #"), tag);
    out.row(QStringLiteral("Cashier"), s.cashierName);
    out.row(QStringLiteral("Opened"), dateText(s.openedAt));
    // closedAt is optional and is dereferenced only when set; without it the report has just the
    // opening time.
    if (s.closedAt) out.row(QStringLiteral("Closed"), dateText(*s.closedAt));
}

// Walks the fixed partner order instead of the stored entries, so the rows come in the same
// sequence on every report. The suffix lets the two layouts word the same amounts differently.
void partnerRows(Lines &out, const KeyedAmounts<double> &amounts, const QString &suffix) {
    for (const QString &p : z_report::partnerOrder())
        if (amounts.value(p) > 0) out.money(OrderChannel::label(p) + suffix, amounts.value(p));
}

void customRows(Lines &out, const KeyedAmounts<double> &custom) {
    for (const auto &[method, amount] : custom.entries)
        if (amount > 0) out.money(method, amount);
}

void indiaSales(Lines &out, const ZReportInputs &in, const RestaurantSettings &settings, const RegionConfig &region) {
    const CashSession &s = in.session;
    out.section(QStringLiteral("Sales"));
    out.money(QStringLiteral("Cash"), s.cashSales);
    out.money(QStringLiteral("Card"), s.cardSales);
    // This layout also serves countries without UPI. There the row appears only if UPI money was
    // actually taken, while a region with UPI shows it even at zero.
    if (region.upiEnabled || s.upiSales > 0) out.money(QStringLiteral("UPI"), s.upiSales);
    if (s.codSales > 0) out.money(QStringLiteral("Delivery COD"), s.codSales);
    if (s.creditSales > 0) out.money(QStringLiteral("Credit (unpaid)"), s.creditSales);
    partnerRows(out, s.aggregatorSales, QStringLiteral(" (settle)"));
    customRows(out, s.customSales);
    out.money(QStringLiteral("Total Sales"), s.totalSales, true);
    out.money(QStringLiteral("GST (%1%)").arg(rateText(settings)), s.vatCollected);
    // Tips are listed after the total because they are no part of it. The card share is a portion
    // of the tips line, not a further amount: tips of 50 with 20 by card means 50 in all.
    if (s.tips > 0) {
        out.money(QStringLiteral("Tips (not in sales)"), s.tips);
        if (s.cardTips > 0) out.money(QStringLiteral("  of which card tips"), s.cardTips);
    }
    if (s.discounts > 0) out.money(QStringLiteral("Discounts"), s.discounts);
    out.row(QStringLiteral("Bills / Voids"), QStringLiteral("%1 / %2").arg(in.session.billCount).arg(in.session.voidCount));
}

// Writes three views of the same takings: from gross sales to total collection, by channel, and by
// payment method. The last one ends by comparing its own sum with the total.
void uaeSales(Lines &out, const ZReportInputs &in, const RestaurantSettings &settings, const RegionConfig &region) {
    const CashSession &s = in.session;
    const ZReportData &d = in.data;
    out.section(QStringLiteral("Sales Summary"));
    out.money(QStringLiteral("Gross Sales"), d.grossSales);
    // The discount is held as a positive amount, so the minus is put in front of the text here.
    // The limit of 0.005, half of the second decimal, keeps tiny remainders of floating-point sums
    // from printing as a zero row.
    if (d.discounts > 0.005) out.row(QStringLiteral("Less Discount"), QStringLiteral("-") + out.m(d.discounts));
    out.money(QStringLiteral("Net Sales (excl %1)").arg(region.taxName), d.netSales, true);
    // "of which" is right only when the tax is contained in the prices of every bill. With 5% and
    // a tax name of VAT, inclusive bills give "of which VAT (5%)"; exclusive or mixed bills give
    // plain "VAT (5%)".
    const QString of = d.anyVatInclusive && !d.mixedVatModes ? QStringLiteral("of which ") : QString();
    out.money(of + QStringLiteral("%1 (%2%)").arg(region.taxName, rateText(settings)), s.vatCollected);
    // These three amounts are tested by absolute value so that a negative one shows too, such as a
    // round off of -0.03.
    if (std::abs(d.zoneCharges) > 0.005) out.money(QStringLiteral("Zone Charges"), d.zoneCharges);
    if (std::abs(d.deliveryCharges) > 0.005) out.money(QStringLiteral("Delivery Charges"), d.deliveryCharges);
    if (std::abs(d.roundOff) > 0.005) out.money(QStringLiteral("Round Off"), d.roundOff);
    out.money(QStringLiteral("TOTAL COLLECTION"), s.totalSales, true);

    out.section(QStringLiteral("Revenue Channel"));
    if (d.dineInCount > 0) out.money(QStringLiteral("Dine-In (%1)").arg(d.dineInCount), d.dineInTotal);
    if (d.takeawayCount > 0) out.money(QStringLiteral("Takeaway (%1)").arg(d.takeawayCount), d.takeawayTotal);
    if (d.deliveryCount > 0) out.money(QStringLiteral("Delivery (%1)").arg(d.deliveryCount), d.deliveryTotal);
    for (const QString &p : z_report::partnerOrder())
        if (d.partnerCounts.value(p) >= 1)
            out.money(QStringLiteral("%1 (%2)").arg(OrderChannel::label(p)).arg(d.partnerCounts.value(p)),
                      d.partnerTotals.value(p));

    out.section(QStringLiteral("Payment Methods"));
    out.money(QStringLiteral("Cash"), s.cashSales);
    out.money(QStringLiteral("Card"), s.cardSales);
    if (s.upiSales > 0) out.money(QStringLiteral("UPI"), s.upiSales);
    if (s.codSales > 0) out.money(QStringLiteral("Delivery COD"), s.codSales);
    if (s.creditSales > 0) out.money(QStringLiteral("Credit / City Ledger"), s.creditSales);
    partnerRows(out, s.aggregatorSales, QStringLiteral(" Settlement"));
    customRows(out, s.customSales);
    // Adds up the payment methods independently of the stored total, so the row below can reveal a
    // gap. Payments of 980 against sales of 1000 give a variance of -20; tips are not part of the
    // sum.
    const double paymentTotal = s.cashSales + s.cardSales + s.upiSales + s.codSales + s.creditSales +
                                s.aggregatorSales.sum() + s.customSales.sum();
    out.money(QStringLiteral("Payment Total"), paymentTotal, true);
    out.money(QStringLiteral("Variance vs Sales"), paymentTotal - s.totalSales);
}

// Prints the session's own figures; expected cash is taken as stored, not worked out again from
// the rows above it. The plus and minus signs belong to the labels and do not affect the amounts.
void cashDrawer(Lines &out, const CashSession &s) {
    out.section(QStringLiteral("Cash Drawer"));
    out.money(QStringLiteral("Opening Float"), s.openingFloat);
    out.money(QStringLiteral("+ Cash Sales"), s.cashSales);
    out.money(QStringLiteral("+ Cash In"), s.totalPaidIn());
    out.money(QStringLiteral("- Cash Out"), s.totalPaidOut());
    for (const DrawerLine &line : s.tillDrawerLines()) out.money(line.label, line.amount);
    if (s.cashRefunds > 0) out.money(QStringLiteral("- Refunds"), s.cashRefunds);
    out.add(K::divider, {});
    out.money(QStringLiteral("Expected Cash"), s.expectedCash, true);
    out.money(QStringLiteral("Counted Cash"), s.countedCash, true);
    QString variance = QStringLiteral("Balanced");
    // A difference under 0.005 counts as balanced. Otherwise the word carries the sign and the
    // amount is printed without it: -20 reads "Short by" followed by the money text of 20.
    if (std::abs(s.variance) >= 0.005)
        variance =
            (s.variance > 0 ? QStringLiteral("Over by ") : QStringLiteral("Short by ")) + out.m(std::abs(s.variance));
    out.row(QStringLiteral("Variance"), variance, true);
    // A closing float is what stays in the drawer, so the bank gets the rest of the counted cash:
    // 5000 counted with 1000 left gives 4000. Without a float both rows are left out.
    if (s.closingFloat > 0) {
        out.add(K::divider, {});
        out.money(QStringLiteral("Closing Float"), s.closingFloat);
        out.money(QStringLiteral("Cash to Bank"), s.countedCash - s.closingFloat);
    }
}

void uaeAudit(Lines &out, const ZReportInputs &in) {
    const CashSession &s = in.session;
    const ZReportData &d = in.data;
    if (s.tips > 0) {
        out.section(QStringLiteral("Tips (not revenue)"));
        // tips includes the card tips, so the cash part is the difference: 50 in total with 20 by
        // card leaves 30 in cash.
        out.money(QStringLiteral("Cash Tips"), s.tips - s.cardTips);
        out.money(QStringLiteral("Card Tips"), s.cardTips);
        out.money(QStringLiteral("Total Tips Payable"), s.tips, true);
    }
    out.section(QStringLiteral("Tax Invoice Summary"));
    out.row(QStringLiteral("From"), d.firstBillNumber);
    out.row(QStringLiteral("To"), d.lastBillNumber);
    out.row(QStringLiteral("Total Tax Invoices"), QString::number(d.invoiceCount));
    // Built once for two places: the invoice summary prints the row when there are cancelled
    // bills, the control audit prints it even at zero.
    const QString cancelled = QStringLiteral("Cancelled Bills (%1)").arg(d.cancelledCount);
    if (d.cancelledCount > 0) out.money(cancelled, d.cancelledTotal);
    out.money(QStringLiteral("Average Bill Value"), d.averageBill);
    // Compares the bill count kept in the session with the count in the report data, cancelled
    // bills included on both sides. With 40 bills and 2 voids stored, and 41 invoices and 2
    // cancelled in the data, 42 meets 43 and the row shows 1. A stored count of 0 gives nothing to
    // compare with and skips the row.
    const int64_t stored = in.session.billCount + in.session.voidCount;
    const int64_t now = d.invoiceCount + d.cancelledCount;
    if (stored > 0 && stored != now)
        out.row(QStringLiteral("RESTATED — bills changed since close"), QString::number(std::abs(stored - now)), true);

    out.section(QStringLiteral("Control Audit"));
    out.money(QStringLiteral("Discounts Given (%1)").arg(d.discountedCount), d.discounts);
    if (d.loyaltyCount > 0) out.money(QStringLiteral("  of which Loyalty (%1)").arg(d.loyaltyCount), d.loyaltyDiscount);
    out.money(cancelled, d.cancelledTotal);
    if (s.cashRefunds > 0) out.money(QStringLiteral("Refunds"), s.cashRefunds);

    // A single shift would merely repeat a shift report's own figures, so it is broken out on a
    // day report alone; from two shifts on the section appears on either.
    if (d.shiftRows.size() >= 2 || (in.isDayReport && !d.shiftRows.empty())) {
        out.section(QStringLiteral("Shift Breakup"));
        for (const ZShiftRow &r : d.shiftRows) {
            QString when = timeText(r.openedAt);
            if (r.closedAt) when += QStringLiteral("-") + timeText(*r.closedAt);
            out.row(r.shiftLabel() + QStringLiteral("  ") + when, QString(), true);
            out.money(QStringLiteral("   Sales"), r.totalSales);
            out.money(QStringLiteral("   Cash"), r.cashSales);
            // The sign of tillSpend picks the label, positive for money paid from the till and
            // negative for money put in, and the amount is then printed unsigned.
            if (std::abs(r.tillSpend) > 0.005)
                out.money(r.tillSpend > 0 ? QStringLiteral("   Paid from till") : QStringLiteral("   Into till"),
                          std::abs(r.tillSpend));
            const double v = std::abs(r.variance);
            out.row(QStringLiteral("   Variance"),
                    v < 0.005 ? QStringLiteral("0")
                              : (r.variance > 0 ? QStringLiteral("+") : QStringLiteral("-")) + out.m(v));
        }
    }
    if (!d.topItems.empty()) {
        // Takes up to five items in the order the data gives them, without sorting. The heading
        // uses the real number, so three items read "Top 3 Items".
        const auto n = std::min<std::size_t>(d.topItems.size(), 5);
        out.section(QStringLiteral("Top %1 Items").arg(n));
        for (std::size_t i = 0; i < n; ++i)
            out.money(QStringLiteral("%1x %2").arg(d.topItems[i].qty).arg(d.topItems[i].name), d.topItems[i].amount);
    }
}

// Adds nothing, not even the heading, when the data has no money out. Expenses and purchases then
// each appear when they have a count, with their parts indented under the total.
void moneyOut(Lines &out, const ZReportInputs &in) {
    const ZReportData &d = in.data;
    if (!d.hasMoneyOut()) return;
    out.section(in.isDayReport ? QStringLiteral("Money Out (today)") : QStringLiteral("Money Out (this shift)"));
    if (d.expenseCount > 0) {
        out.money(QStringLiteral("Expenses (%1)").arg(d.expenseCount), d.expenseTotal);
        // Sorts a copy, because the inputs are const. Largest amounts come first, and the stable
        // sort keeps categories of equal amount in their stored order.
        auto categories = d.expenseByCategory.entries;
        std::stable_sort(categories.begin(), categories.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        for (const auto &[category, amount] : categories) out.money(QStringLiteral("   ") + category, amount);
    }
    if (d.purchaseCount > 0) {
        out.money(QStringLiteral("Purchases (%1)").arg(d.purchaseCount), d.purchaseTotal);
        if (d.purchaseCash > 0) out.money(QStringLiteral("   paid now"), d.purchaseCash);
        if (d.purchaseCredit > 0) out.money(QStringLiteral("   on credit (unpaid)"), d.purchaseCredit);
        if (d.purchaseInputVat > 0.005) out.money(QStringLiteral("   input tax"), d.purchaseInputVat);
    }
    out.money(QStringLiteral("Cash spent"), d.cashSpent(), true);
    // The same sentence as kMoneyOutNote on the screen, but a separate literal: a change of
    // wording has to be made in both places.
    out.add(K::footnote, QStringLiteral("Only what was marked \"paid out of the till\" is in expected cash above."));
}

// ---- drawing ------------------------------------------------------------------------------------

struct Style {
    double size = 11;
    bool bold = false;
    double above = 0;
    double below = 0;
    bool centred = false;
};

// Gives the font size, weight, gaps above and below, and centring of a line, in points. A row
// alone takes its weight from the line; the other kinds have it fixed here, whatever their bold
// flag says. A K::space line leaves the switch and returns its own height as the gap above.
Style styleOf(const PdfLine &line) {
    switch (line.kind) {
        case K::title:
            return {18, true, 0, 2, true};
        case K::subtitle:
            return {12, false, 0, 2, true};
        case K::name:
            return {13, false, 4, 1, true};
        case K::info:
            return {10, false, 0, 1, true};
        case K::section:
            return {13, true, 10, 4, false};
        case K::row:
            return {11, line.bold, 2, 2, false};
        case K::footnote:
            return {8, false, 2, 2, false};
        case K::note:
            return {10, false, 0, 0, false};
        case K::footer:
            return {9, false, 0, 0, true};
        case K::divider:
            return {1, false, 4, 4, false};
        case K::space:
            break;
    }
    return {0, false, line.space, 0, false};
}

// Faces that hold Latin, Arabic, the dash and the middle dot; the first that has a glyph draws it.
QFont pdfFont(double points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                      QStringLiteral("Noto Naskh Arabic")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

QString pdfMoney(double amount, const RestaurantSettings &settings) {
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    // The printed report's money text with a blank after the prefix and no grouping.
    const QString prefix = isUae(settings) ? region.currencyCode : QStringLiteral("Rs.");
    // The fixed "AE" chooses the formatting of the number, not the region of the report. Prefix
    // and decimal digits still come from the country in the settings.
    return z_report::money(amount, QStringLiteral("AE"), prefix, region.decimalDigits);
}

// Puts the sections in printing order. The UAE layout has its own sales part, the audit part after
// the cash drawer and a signature line near the end; the rest is common to both.
std::vector<PdfLine> zReportPdfLines(const ZReportInputs &in, const RestaurantSettings &settings) {
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    const bool uae = isUae(settings);
    Lines out(settings);
    header(out, in, settings, region);
    if (uae)
        uaeSales(out, in, settings, region);
    else
        indiaSales(out, in, settings, region);
    cashDrawer(out, in.session);
    if (uae) uaeAudit(out, in);
    moneyOut(out, in);
    // A note of nothing but blanks counts as no note, so it leaves neither a line nor the gap
    // before it.
    if (!in.session.note.trimmed().isEmpty()) {
        out.space(8);
        out.add(K::note, QStringLiteral("Note: ") + in.session.note);
    }
    if (uae) {
        out.space(20);
        out.add(K::note, QStringLiteral("Cashier ____________     Manager ____________"));
    }
    out.space(16);
    out.add(K::footer, QStringLiteral("Zerbano POS"));
    return out.take();
}

QByteArray renderZReportPdf(const std::vector<PdfLine> &lines) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes. The inner block makes sure that the painter and then
    // the writer are gone, and the document complete, before bytes is returned.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        writer.setResolution(72);  // one device unit is one point
        writer.setCreator(QStringLiteral("Zerbano POS"));
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("could not start the PDF");
        // At 72 units per inch the layout's points can be used directly as painter coordinates. A4
        // is about 595 by 842 points, so margins of 36 leave roughly 523 by 770 to draw on, with
        // the origin at the corner inside the margins.
        const QRectF page = writer.pageLayout().paintRectPoints();
        const double width = page.width();
        const double bottom = page.height();
        double y = 0;
        for (const PdfLine &line : lines) {
            const Style st = styleOf(line);
            // A gap only moves y and never starts a page by itself; the next line to be drawn
            // finds out whether it still fits.
            if (line.kind == K::space) {
                y += st.above;
                continue;
            }
            // Qt requires a point size above zero, hence the lower bound of 1.
            const QFont font = pdfFont(std::max(st.size, 1.0), st.bold);
            // Measured against the writer rather than the screen, so widths and heights match what
            // is drawn in the PDF.
            const QFontMetricsF metrics(font, &writer);
            const double textHeight = line.kind == K::divider ? 1 : metrics.height();
            const double height = st.above + textHeight + st.below;
            // A row that does not fit goes whole onto the next page.
            if (y + height > bottom && y > 0) {
                writer.newPage();
                y = 0;
            }
            y += st.above;
            if (line.kind == K::divider) {
                painter.setPen(QPen(Qt::black, 0.5));
                painter.drawLine(QPointF(0, y), QPointF(width, y));
            } else {
                painter.setFont(font);
                painter.setPen(Qt::black);
                const QRectF box(0, y, width, textHeight);
                if (line.kind == K::row) {
                    // The value is never shortened; the label gives way. With a width of 523 and a
                    // value 60 wide, the label has 523 - 60 - 8 = 455 points and ends in an
                    // ellipsis beyond that. The lower bound of 0 covers a value wider than the
                    // page.
                    const double valueWidth = metrics.horizontalAdvance(line.value);
                    const QRectF labelBox(0, y, std::max(0.0, width - valueWidth - 8), textHeight);
                    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                                     metrics.elidedText(line.label, Qt::ElideRight, labelBox.width()));
                    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, line.value);
                } else {
                    const Qt::Alignment align = st.centred ? Qt::AlignHCenter : Qt::AlignLeft;
                    painter.drawText(box, align | Qt::AlignVCenter, line.label);
                }
            }
            y += textHeight + st.below;
        }
        painter.end();
    }
    return bytes;
}

// Replaces whatever is not an ASCII letter, a digit, a dot, an underscore or a hyphen, so a path
// separator in the id cannot lead to another folder. "S/12 a" becomes "zreport_S_12_a.pdf".
QString zReportPdfFileName(const QString &sessionId) {
    QString safe = sessionId;
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' ||
                           u == '_' || u == '-';
        if (!plain) c = QLatin1Char('_');
    }
    return QStringLiteral("zreport_") + safe + QStringLiteral(".pdf");
}

// Takes its arguments by value because a coroutine may outlive the caller's variables. A missing
// folder or a failed write throws, which reaches whoever awaits the task.
QCoro::Task<> shareZReportPdf(ZReportInputs inputs, RestaurantSettings settings) {
    const QByteArray bytes = renderZReportPdf(zReportPdfLines(inputs, settings));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty()) throw std::runtime_error("no temporary folder");
    const QString path = folder + QLatin1Char('/') + zReportPdfFileName(inputs.session.sessionId);
    QFile file(path);
    // Truncating drops an earlier export of the same session. A short write counts as a failure,
    // so an incomplete file is not shared.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("could not write " + path.toStdString());
    // Closing flushes what is still buffered; the file has to be complete before the share sheet
    // gets its path.
    file.close();
    auto sharing = platform::shareSheet().shareFile(path, QStringLiteral("Z-Report"), QString());
    co_await std::move(sharing);
}

}  // namespace features::dayclose
