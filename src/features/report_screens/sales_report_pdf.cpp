/*
 * Lays the sales report out on one page whose height follows from its content.
 * renderSalesReportPdf runs draw twice with the same inputs: on a very tall measuring page, then
 * on a page cut to the height the first run reached. Drawing carries the shared state, a cursor y
 * that each block takes as its top edge and moves below itself, so the order of calls in draw is
 * the order on paper. Both runs must reach the same y, so nothing drawn may depend on which run it
 * is.
 */
#include "features/report_screens/sales_report_pdf.h"

#include "core/pdf/report_colours.h"
#include "core/pdf/report_masthead.h"
#include "core/pdf/table_columns.h"
#include "core/pdf/tall_page.h"
#include "core/printer/ticket_dates.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

namespace colours = pdf::report_colours;

// The left margin and the content width make the right edge, 56 + 1128 = 1184, which leaves 56
// free on the right. Change them together; cards and kv also use widths worked out from 1128.
constexpr double kWidth = 1240;
constexpr double kLeft = 56;
constexpr double kRight = 1184;
constexpr double kContent = 1128;
const QColor kGreen(0x10B981);
const QColor kDeep(0x047857);

struct Card {
    QString label;
    QString value;
    bool hero = false;
};

// The report's drawing routines over one page; run once to measure and once to draw.
class Drawing {
public:
    // Keeps references to both arguments, so the page and the money function must outlive the
    // Drawing.
    Drawing(pdf::TallPage &page, const PdfMoney &money) : page_(page), money_(money) {}
    double y = 0;

    // Moves y by the height the wrapped text took, so a long address pushes the rest down.
    double line(const QString &text, double size, int weight, const QColor &colour, double gap = 6) {
        const double h = page_.text(text, {.x = kLeft, .y = y, .size = size, .weight = weight, .colour = colour,
                                           .width = kContent});
        y += h + gap;
        return h;
    }
    // The underline runs from x 56 to x 120, as the second argument of bar is a right edge and not
    // a width. It ends 9 below the text, and the next block starts 13 further down.
    void section(const QString &title) {
        y += 6;
        const double h = page_.text(title, {.x = kLeft, .y = y, .size = 22, .weight = 700, .colour = kDeep});
        page_.bar(kLeft, 120, y + h + 5, 4, kGreen);
        y += h + 22;
    }
    // The label wraps at 60% of the content width, 1128 × 0.6 = 676.8, and the value hangs from
    // the right edge. The taller of the two sets the step to the next row.
    void kv(const QString &label, const QString &value) {
        const double a =
            page_.text(label, {.x = kLeft, .y = y, .size = 22, .weight = 400, .colour = colours::grey, .width = 676.8});
        const double b =
            page_.text(value, {.x = kRight, .y = y, .size = 22, .weight = 700, .colour = colours::ink, .right = true});
        y += std::max(a, b) + 13;
    }
    // Fills two columns from left to right. Two cards of 553 and a gap of 22 make the full 1128,
    // so the second column starts 575 further right; rows repeat every 132 + 22 = 154.
    void cards(const std::vector<Card> &entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const double left = kLeft + 575.0 * double(i % 2);
            const double top = y + 154.0 * double(i / 2);
            const Card &c = entries[i];
            page_.rect(QRectF(left, top, 553, 132), c.hero ? QColor(0xECFDF5) : colours::shade, Qt::transparent, 16);
            if (c.hero) page_.rect(QRectF(left, top, 7, 132), kGreen, Qt::transparent, 3);
            page_.text(
                c.label.toUpper(),
                {.x = left + 30, .y = top + 26, .size = 15, .weight = 600, .colour = colours::grey, .width = 501});
            page_.text(c.value, {.x = left + 30, .y = top + 62, .size = 34, .weight = 800,
                                 .colour = c.hero ? kDeep : colours::ink, .width = 501});
        }
        // Five cards take three rows: 132 × 3 + 22 × 2 + 10 = 450. The list must not be empty, as
        // zero rows would give -12 and move y upwards.
        const double rows = std::ceil(double(entries.size()) / 2);
        y += 132 * rows + 22 * (rows - 1) + 10;
    }
    // The widths made from flex decide how many columns there are: cells beyond them are skipped,
    // and a column without an entry in rightAlign is set left.
    void table(const QStringList &headers, const std::vector<QStringList> &rows, const std::vector<double> &flex,
               const std::vector<bool> &rightAlign) {
        const pdf::TableColumns columns = pdf::tableColumns(flex, kLeft, kContent);
        const std::vector<double> &lefts = columns.lefts;
        const std::vector<double> &widths = columns.widths;
        // A row is as tall as its tallest wrapped cell, at least 25, plus 14 of padding above and
        // below. The 28 taken off the width is the same padding at the sides and must match what
        // cells uses.
        auto rowH = [&](const QStringList &texts, int weight) {
            double tallest = 25;
            for (qsizetype i = 0; i < texts.size() && size_t(i) < widths.size(); ++i)
                tallest = std::max(tallest, measure(texts[i], weight, widths[size_t(i)] - 28));
            return tallest + 28;
        };
        auto cells = [&](const QStringList &texts, double top, int weight, const QColor &colour) {
            for (qsizetype i = 0; i < texts.size() && size_t(i) < widths.size(); ++i) {
                const size_t c = size_t(i);
                const bool right = c < rightAlign.size() && rightAlign[c];
                page_.text(texts[i], {.x = right ? lefts[c] + widths[c] - 14 : lefts[c] + 14, .y = top + 14, .size = 20,
                                      .weight = weight, .colour = colour, .width = widths[c] - 28, .right = right});
            }
        };
        const double top = y;
        const double headerH = rowH(headers, 700);
        // Rounds just the top corners of the header: the plain rectangle over the lower half
        // squares off the bottom two, where the first row joins on.
        QPainterPath band;
        band.addRoundedRect(QRectF(kLeft, y, kContent, headerH), 12, 12);
        QPainterPath square;
        square.addRect(QRectF(kLeft, y + headerH / 2, kContent, headerH / 2));
        page_.painter().fillPath(band.united(square), kDeep);
        cells(headers, y, 700, Qt::white);
        y += headerH;
        for (size_t r = 0; r < rows.size(); ++r) {
            // The height is needed before painting, because the shade goes under the text and must
            // cover the whole wrapped row.
            const double h = rowH(rows[r], 400);
            if (r % 2 == 1) page_.bar(kLeft, kRight, y, h, colours::shade);
            cells(rows[r], y, 400, colours::ink);
            y += h;
            page_.bar(kLeft, kRight, y, 1, colours::rule);
        }
        // The frame comes last, since its height is known once y has passed the rows.
        QPen pen(colours::rule, 1.5);
        page_.painter().setPen(pen);
        page_.painter().setBrush(Qt::NoBrush);
        page_.painter().drawRoundedRect(QRectF(kLeft, top, kContent, y - top), 12, 12);
        y += 24;
    }
    const PdfMoney &money() const { return money_; }
    pdf::TallPage &page() { return page_; }

private:
    // The height a cell's text takes when wrapped within `width`, as the page lays it out.
    double measure(const QString &text, int weight, double width) {
        // Size 20 must stay the size that cells draws with, or wrapped text would overrun its row.
        // The box of 1e6 is tall enough not to limit the text.
        const QFontMetricsF metrics(pdf::pdfFont(20, weight), page_.painter().device());
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).height();
    }
    pdf::TallPage &page_;
    const PdfMoney &money_;
};

QString n(int64_t v) {
    return QString::number(v);
}

// Reads in.data without a check, so it must be set. The time comes in as an argument and not from
// the clock, which keeps the text equal in both runs.
void draw(Drawing &d, const rp::SalesReportInputs &in, const DateTime &generated) {
    const rp::ReportData &r = *in.data;
    const PdfMoney &m = d.money();
    d.page().fill(Qt::white);
    d.page().bar(0, kWidth, 0, 16, kGreen);
    d.y = 64;
    const QString name = in.restaurantName.isEmpty() ? QStringLiteral("Sales Report") : in.restaurantName;
    for (const pdf::MastheadLine &l :
         pdf::reportMasthead(name, QStringLiteral("SALES REPORT"), kGreen, 0, in.address, in.periodText,
                             ticket_dates::format(generated, QStringLiteral("dd MMM yyyy, h:mm AP"))))
        d.line(l.text, l.size, l.weight, l.colour, l.gap);
    d.page().bar(kLeft, kRight, d.y, 1.5, colours::rule);
    d.y += 28;

    d.section(QStringLiteral("Summary"));
    std::vector<Card> summary{{"Total Sales", m(r.totalSales), true},
                              {"Total Orders", n(r.totalOrders)},
                              {in.taxWord + QStringLiteral(" Collected"), m(r.totalTax)},
                              {"Avg Order Value", m(r.avgOrderValue)}};
    if (r.totalDiscount > 0) summary.push_back({"Discounts Given", m(r.totalDiscount)});
    d.cards(summary);

    d.section(QStringLiteral("Profit & Loss"));
    // Sales of 1000 with 700 of expenses and 400 of stock used give -100, shown as "Net Loss" with
    // 100: the label carries the sign. Exactly zero counts as profit.
    const double net = r.totalSales - r.totalExpenses - r.stockUsedCost;
    d.cards({{"Total Sales", m(r.totalSales)},
             {"Total Expenses", m(r.totalExpenses)},
             {"Stock Used", m(r.stockUsedCost)},
             {net >= 0 ? QStringLiteral("Net Profit") : QStringLiteral("Net Loss"), m(std::abs(net)), true}});

    // Takes the entries by value so that sorting leaves the report data as it was. Equal amounts
    // keep their given order, and an empty list prints no heading either.
    auto categoryTable = [&](const QString &title, std::vector<std::pair<QString, double>> entries) {
        if (entries.empty()) return;
        d.section(title);
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        std::vector<QStringList> rows;
        for (const auto &[name, amount] : entries) rows.push_back({name, m(amount)});
        d.table({"Category", "Amount"}, rows, {6, 3}, {false, true});
    };
    categoryTable(QStringLiteral("Expenses by Category"), r.expensesByCategory);
    categoryTable(QStringLiteral("Stock Used by Category"), r.stockUsedByCategory);

    d.section(QStringLiteral("Order Type"));
    d.kv(QStringLiteral("Dining"), m(r.diningSales) + QStringLiteral("   (") + n(r.diningOrders) + QLatin1Char(')'));
    d.kv(QStringLiteral("Parcel"), m(r.parcelSales) + QStringLiteral("   (") + n(r.parcelOrders) + QLatin1Char(')'));

    if (!r.paymentBreakdown.entries.empty()) {
        d.section(QStringLiteral("Payment Breakdown"));
        for (const auto &[method, amount] : r.paymentBreakdown.entries) d.kv(method, m(amount));
    }

    const rp::DeliveryFigures &del = in.delivery;
    d.section(QStringLiteral("Delivery"));
    d.kv(QStringLiteral("Delivery Orders"), n(del.ordersCount));
    d.kv(QStringLiteral("Delivery Amount"), m(del.ordersValue));
    d.kv(QStringLiteral("Collected (COD)"), m(del.collected));
    d.kv(QStringLiteral("Cash"), m(del.cash));
    d.kv(QStringLiteral("Card"), m(del.card));
    d.kv(QStringLiteral("Delivery Fees"), m(del.deliveryCharges));
    if (!del.perBoy.empty()) {
        std::vector<QStringList> rows;
        for (const auto &boy : del.perBoy) rows.push_back({boy.name, n(boy.orders), m(boy.collected)});
        d.table({"Delivery Boy", "Orders", "Amount"}, rows, {5, 2, 3}, {false, true, true});
    }

    if (in.billingCounters && !in.billingCounters->rows.empty()) {
        const rp::BillingCounterReport &c = *in.billingCounters;
        d.section(QStringLiteral("Sales by Billing Counter"));
        d.kv(QStringLiteral("Counter Takings"), m(c.totalSales));
        d.kv(QStringLiteral("Bills"), n(c.totalBills));
        // The takings leave out unsettled bills, so the two are added for the full figure: 900
        // taken and 100 pending give 1000.
        if (c.pendingTotal > 0) {
            d.kv(QStringLiteral("Pay Later, unsettled (") + n(c.pendingCount) + QLatin1Char(')'), m(c.pendingTotal));
            d.kv(QStringLiteral("Total Sales"), m(c.totalSales + c.pendingTotal));
        }
        // Settles the optional columns over all rows first, because the header and each row must
        // have the same ones. UPI also shows when it is disabled but some counter took money with
        // it.
        bool upi = in.upiEnabled, others = false, exceptions = false;
        for (const auto &row : c.rows) {
            upi = upi || row.upi > 0;
            others = others || row.credit + row.cod + row.online + row.other > 0;
            exceptions = exceptions || row.pendingCount >= 1 || row.voidCount >= 1 || row.discounts > 0;
        }
        QStringList headers{"Counter", "Bills", "Sales", "Cash", "Card"};
        std::vector<double> flex{4, 2, 3, 3, 3};
        // The comma ties both calls to the if, so headers and flex grow together. The cells below
        // must be added in this same order.
        if (upi) headers << "UPI", flex.push_back(3);
        if (others) headers << "Credit/COD/Online", flex.push_back(3);
        std::vector<QStringList> rows;
        for (const auto &row : c.rows) {
            QStringList cells{row.label + (row.includesWindowsTill ? QStringLiteral(" (incl. Windows till)") : QString()),
                              n(row.bills), m(row.sales), m(row.cash), m(row.card)};
            if (upi) cells << m(row.upi);
            if (others) cells << m(row.credit + row.cod + row.online + row.other);
            rows.push_back(cells);
        }
        std::vector<bool> right(flex.size(), true);
        right[0] = false;
        d.table(headers, rows, flex, right);
        // The test in the loop repeats the one that set exceptions, so the table gets at least one
        // row; change both together.
        if (exceptions) {
            std::vector<QStringList> extra;
            for (const auto &row : c.rows) {
                if (!(row.pendingCount >= 1 || row.voidCount >= 1 || row.discounts > 0)) continue;
                extra.push_back({row.label, m(row.discounts),
                                 row.pendingCount ? m(row.pendingTotal) + QStringLiteral("  (") + n(row.pendingCount) + QLatin1Char(')')
                                                  : QStringLiteral("-"),
                                 row.voidCount ? m(row.voidTotal) + QStringLiteral("  (") + n(row.voidCount) + QLatin1Char(')')
                                               : QStringLiteral("-")});
            }
            d.table({"Counter", "Discounts", "Pay Later", "Voided"}, extra, {4, 3, 4, 4}, {false, true, true, true});
        }
    }

    if (!in.stations.rows.empty()) {
        d.section(QStringLiteral("Sales by ") + in.stationLabel);
        std::vector<QStringList> rows;
        for (const auto &row : in.stations.rows) rows.push_back({row.counter, n(row.quantity), m(row.revenue)});
        d.table({in.stationLabel, "Qty", "Value"}, rows, {5, 2, 3}, {false, true, true});
    }
    if (!r.topItems.empty()) {
        d.section(QStringLiteral("Top Selling Items"));
        std::vector<QStringList> rows;
        // The rank is the position in topItems plus one. Nothing is sorted here, so the order has
        // to come from the report data.
        for (size_t i = 0; i < r.topItems.size(); ++i)
            rows.push_back({n(int64_t(i) + 1), r.topItems[i].name, n(r.topItems[i].qty), m(r.topItems[i].revenue)});
        d.table({"#", "Item", "Qty", "Revenue"}, rows, {1, 5, 2, 3}, {false, false, true, true});
    }
    if (!in.stock.empty()) {
        d.section(QStringLiteral("Stock Tracking"));
        std::vector<QStringList> rows;
        for (const auto &row : in.stock) rows.push_back({row.name, row.counter, n(row.sold), n(row.stock)});
        d.table({"Item", in.stationLabel, "Sold", "Left"}, rows, {4, 3, 2, 2}, {false, false, true, true});
    }

    d.y += 18;
    d.page().bar(kLeft, kRight, d.y, 1, colours::rule);
    d.y += 18;
    d.page().text(QStringLiteral("Powered by Zerbano POS"),
                  {.x = kLeft, .y = d.y, .size = 17, .weight = 400, .colour = colours::lightGrey});
    d.y += 42;
    d.page().bar(0, kWidth, d.y, 16, kGreen);
    // The closing bar counts towards the height: y must end at its lower edge, because the page is
    // cut there.
    d.y += 16;
}

}  // namespace

// The money function is called for the same amounts in both runs and must give the same text each
// time, or the measured height would no longer fit.
QByteArray renderSalesReportPdf(const rp::SalesReportInputs &inputs, const DateTime &generated, const PdfMoney &money) {
    double height = 0;
    {
        // A first pass finds how tall the page must be; its page is never written out.
        pdf::TallPage measuring(kWidth, 60'000);
        Drawing d(measuring, money);
        draw(d, inputs, generated);
        height = std::ceil(d.y);
    }
    pdf::TallPage page(kWidth, height, QStringLiteral("Sales Report"));
    Drawing d(page, money);
    draw(d, inputs, generated);
    return page.finish();
}

}  // namespace features::report_screens
