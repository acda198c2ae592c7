/*
 * Draws the customer bill as one picture and converts it to printer bands. renderImage() takes the
 * same DrawnBill through walk() twice: first over a pass with no canvas, which only yields the
 * height, then over a canvas made to that height. Rows paint at a shared y position and move it
 * down, so the order of calls in walk() is the order on paper and both walks must take the same
 * branches. Text sizes and columns derive from the canvas width. The item table has two layouts,
 * chosen by whether some line has more than one parcel set.
 */
#include "core/printer/bill_ticket.h"
#include "core/printer/raster_output.h"
#include "core/printer/raster_pass.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/ticket_text.h"
#include "core/utils/optional_text.h"
#include "models/order_status.h"

#include <QPen>

#include <algorithm>
#include <cmath>

namespace bill_ticket {

namespace {

using ticket_text::fmtAmount;

const QString kArabicInvoiceTitle =
    QString::fromUtf8("\u0641\u0627\u062a\u0648\u0631\u0629 \u0636\u0631\u064a\u0628\u064a\u0629");
// Kept free on the left and on the right, so a 576 wide canvas leaves 548 for the rows.
constexpr double kMargin = 14;

// Consecutive lines with the same number of parcel sets.
struct ParcelGroup {
    // How many sets the whole group is multiplied by; a line's own quantity counts the pieces in
    // one set.
    int64_t parcelQty = 1;
    // These point into the bill's item vector, so a group is usable only while that vector lives
    // and is not changed.
    std::vector<const BillItem *> lines;
};

// An empty result tells items() to print the plain table. As soon as one line has more than one
// set, all lines are grouped, including those with a single set.
std::vector<ParcelGroup> parcelGroups(const Bill &bill) {
    std::vector<ParcelGroup> groups;
    const bool any =
        std::any_of(bill.items.begin(), bill.items.end(), [](const BillItem &i) { return i.parcelQty > 1; });
    if (!any) return groups;
    for (const BillItem &item : bill.items) {
        // Only neighbours merge, which keeps the order of the bill: lines with 2, 2, 1 and 2 sets
        // make three groups, not two.
        if (groups.empty() || groups.back().parcelQty != item.parcelQty) groups.push_back({item.parcelQty, {}});
        groups.back().lines.push_back(&item);
    }
    return groups;
}

// The receipt's rows, walked once to measure and once to draw.
class DrawnBill {
public:
    // Any width other than 576 gets the 0.7 scale: on a 384 canvas the normal text size is 16.8
    // instead of 24 and the usable width is 356. Margins and row gaps are not scaled. The bill,
    // settings and options are held by reference and must outlive the object.
    DrawnBill(const Bill &bill, const RestaurantSettings &settings, const BillPrintOptions &options, int width)
        : bill_(bill),
          settings_(settings),
          options_(options),
          region_(RegionConfig::fromCountry(settings.country)),
          e_(width == 576 ? 1.0 : 0.7),
          u_(width - 2 * kMargin),
          h_(24 * e_),
          m_(18 * e_),
          w_(22 * e_),
          a_(20 * e_),
          big_(32 * e_) {}

    // The y below the last row.
    double walk(RasterPass &pass) {
        // Has to be set before the first row, because the row helpers paint through this pointer.
        // The pass stays the caller's.
        p_ = &pass;
        // Resetting y here is what lets a second walk put its rows exactly where the first one
        // measured them.
        y_ = 14;
        pass.doubleRule(y_);
        y_ = 26;
        header();
        orderFields();
        items();
        totals();
        payment();
        footer();
        return y_;
    }

private:
    // The step for a row of one line is its text size plus a gap of 10, for example 34 for size
    // 24.
    void advance(double size) { y_ += size + 10; }
    void dashed() {
        p_->dashedRule(y_);
        y_ += 12;
    }
    void doubled() {
        p_->doubleRule(y_);
        y_ += 12;
    }
    void centered(const QString &text, bool bold, double size) {
        p_->centered(text, bold, y_, size);
        advance(size);
    }
    // Laid out at most u wide and centred between the margins; returns its height.
    double block(TextPainter tp) {
        // y does not move here. Callers add the returned height where the text may wrap, and a
        // fixed step elsewhere.
        p_->paint(tp, kMargin + (u_ - tp.width()) / 2, y_);
        return tp.height();
    }
    void r2(const QString &label, const QString &value, bool bold, double size) {
        p_->twoColumns(label, value, bold, size, kMargin, u_, y_);
        advance(size);
    }
    void cellRight(const QString &text, bool bold, double size, double maxWidth, double rightEdge) {
        // Right alignment comes from the laid-out width: a text 60 wide with its right edge at 562
        // starts at 502.
        const TextPainter tp = RasterPass::text(text, bold, size, maxWidth, 1);
        p_->paint(tp, rightEdge - tp.width(), y_);
    }
    void itemRow(const QString &item, const QString &qty, const QString &rate, const QString &amount, bool bold,
                 double size) {
        // The maximum widths keep the columns apart. With 548 usable, the item ends by 222, the
        // quantity lies between 233 and 310, the rate between 315 and 430, and the amount between
        // 436 and 562. Widening one column means moving its neighbours too.
        p_->paint(RasterPass::text(item, bold, size, 0.38 * u_, 1), kMargin, y_);
        cellRight(qty, bold, size, 0.14 * u_, 0.54 * u_ + kMargin);
        cellRight(rate, bold, size, 0.21 * u_, 0.76 * u_ + kMargin);
        cellRight(amount, bold, size, 0.23 * u_, u_ + kMargin);
        advance(size);
    }

    void header() {
        // A pre-bill is no tax invoice, so it never gets the title, even when the region has one
        // and the tax number is set.
        if (!region_.invoiceTitle.isEmpty() && !settings_.gstin.trimmed().isEmpty() && !options_.preBill) {
            centered(region_.invoiceTitle, true, a_);
            if (region_.country == QLatin1String("AE")) {
                block(RasterPass::rtl(kArabicInvoiceTitle, true, a_, u_));
                advance(a_);
            }
        }
        const QString name =
            settings_.restaurantName.isEmpty() ? QStringLiteral("Restaurant") : settings_.restaurantName;
        // A long name can take more than one line, so the step is the measured height plus 10
        // rather than a fixed one.
        y_ += block(RasterPass::text(name.toUpper(), true, 28 * e_, u_)) + 10;
        if (!settings_.restaurantNameAr.trimmed().isEmpty()) {
            block(RasterPass::rtl(settings_.restaurantNameAr.trimmed(), true, a_, u_));
            advance(a_);
        }
        if (!settings_.address.isEmpty()) y_ += block(RasterPass::text(settings_.address, false, w_, u_)) + 4;
        if (!settings_.phone.isEmpty()) centered(QStringLiteral("Mobile: ") + settings_.phone, false, w_);
        if (!settings_.gstin.isEmpty())
            centered(region_.taxIdLabel + QStringLiteral(": ") + settings_.gstin, false, a_);
        doubled();
        // The pre-bill flag wins when both are set, so a receipt carries at most one of these two
        // banners.
        if (options_.reprint && !options_.preBill) {
            centered(QStringLiteral("*** REPRINT ***"), true, big_);
            centered(QStringLiteral("(Duplicate of an issued bill)"), false, m_);
            dashed();
        }
        if (options_.preBill) {
            centered(QStringLiteral("PRE BILL"), true, 40 * e_);
            centered(QStringLiteral("(Not a tax invoice)"), false, m_);
            doubled();
        }
        if (bill_.isB2b()) {
            p_->paint(
                RasterPass::text(QStringLiteral("BILL TO: ") + bill_.buyerName.value_or(QString()), true, a_, u_, 1),
                kMargin, y_);
            advance(a_);
            p_->paint(RasterPass::text(QStringLiteral("TRN: ") + bill_.buyerTrn.value_or(QString()), false, a_, u_, 1),
                      kMargin, y_);
            advance(a_);
            // The dereference below relies on trimmed() giving an empty text when there is no
            // address.
            if (!utils::trimmed(bill_.buyerAddress).isEmpty()) {
                p_->paint(RasterPass::text(*bill_.buyerAddress, false, a_, u_, 1), kMargin, y_);
                advance(a_);
            }
            dashed();
        }
    }

    void orderFields() {
        // A blank bill number still needs something in the value column, hence the fallback text.
        const QString number = bill_.billNumber.trimmed().isEmpty() ? QStringLiteral("PRE-BILL") : bill_.billNumber;
        r2(options_.preBill ? QStringLiteral("Pre-Bill:") : QStringLiteral("Invoice:"), number, true, h_);
        r2(QStringLiteral("Order Type:"), orderTypeText(bill_), false, h_);
        if (const QString table = tableText(bill_); !table.isEmpty()) r2(QStringLiteral("Table:"), table, false, h_);
        if (const QString order = utils::trimmed(bill_.orderId); !order.isEmpty())
            centered(QStringLiteral("Order: ") + order, false, h_);
        const QString ref = utils::trimmed(bill_.aggregatorRef);
        const QString channel = bill_.channel.value_or(QString());
        // The channel supplies the label and the reference the value, so the row is left out when
        // either is missing.
        if (!ref.isEmpty() && !channel.isEmpty()) r2(OrderChannel::label(channel) + QLatin1Char(':'), ref, false, h_);
        const QString staff = utils::trimmed(bill_.staffName);
        // The staff value web_customer is kept off the receipt.
        if (!staff.isEmpty() && staff != QLatin1String("web_customer")) {
            block(RasterPass::text(QStringLiteral("Staff: ") + staff, false, h_, u_, 1));
            advance(h_);
        }
        // The customer name hangs on the token: without a token, neither of them prints here.
        if (options_.parcelToken && !options_.parcelToken->isEmpty()) {
            const QString customer = utils::trimmed(options_.parcelCustomerName);
            if (!customer.isEmpty()) {
                block(RasterPass::text(QStringLiteral("Customer: ") + customer, true, h_, u_, 1));
                advance(h_);
            }
            centered(QStringLiteral("Token: #") + *options_.parcelToken, true, h_);
        }
        centered(ticket_dates::billDrawn(bill_.dateTime), false, w_);
        dashed();
    }

    // Prints add-ons first, then combo components, one row each. The plain table passes withPrice
    // as true; parcel groups pass false, and there the add-on money shows only inside the group
    // amount. An add-on priced at zero gets no figure in either case.
    void addOnRows(const BillItem &item, double x, double maxWidth, const QString &plus, const QString &minus,
                   bool withPrice) {
        for (const AddOn &addOn : item.addOns) {
            const QString price =
                withPrice && addOn.price > 0 ? QStringLiteral("  ") + fmtAmount(addOn.price) : QString();
            p_->paint(RasterPass::text(plus + addOn.name + price, false, m_, maxWidth, 1), x, y_);
            advance(m_);
        }
        for (const QString &component : item.comboComponents) {
            p_->paint(RasterPass::text(minus + component, false, m_, maxWidth, 1), x, y_);
            advance(m_);
        }
    }

    void items() {
        const std::vector<ParcelGroup> groups = parcelGroups(bill_);
        if (groups.empty()) {
            itemRow(QStringLiteral("ITEM"), QStringLiteral("QTY"), QStringLiteral("RATE"), QStringLiteral("AMOUNT"),
                    true, w_);
        } else {
            // These headings sit over the columns that parcelGroup() fills, so the positions in
            // both places have to change together.
            p_->paint(RasterPass::text(QStringLiteral("QTY"), true, w_, u_, 1), 18, y_);
            p_->paint(RasterPass::text(QStringLiteral("ITEM"), true, w_, u_, 1), 0.13 * u_ + kMargin, y_);
            p_->paint(RasterPass::text(QStringLiteral("PARCEL"), true, w_, u_, 1), 0.6 * u_ + kMargin, y_);
            cellRight(QStringLiteral("Amount"), true, w_, u_, u_ + kMargin);
            advance(w_);
        }
        dashed();
        if (groups.empty()) {
            for (const BillItem &item : bill_.items) {
                // The rate is the item price plus addOnsUnitTotal(), while an add-on's own price
                // goes into the text of its row and not into the amount column.
                itemRow(item.displayName(), QString::number(item.finalQty()),
                        fmtAmount(item.price + item.addOnsUnitTotal()), fmtAmount(item.total()), false, h_);
                if (const std::optional<QString> ar = item.displayNameAr()) {
                    // Set against the right margin by its own width, on a separate row below the
                    // item name.
                    const TextPainter tp = RasterPass::rtl(*ar, false, h_, 0.7 * u_);
                    p_->paint(tp, u_ + kMargin - tp.width(), y_);
                    advance(h_);
                }
                addOnRows(item, 34, u_ - 20, QStringLiteral("  + "), QStringLiteral("  - "), true);
            }
        } else {
            for (size_t g = 0; g < groups.size(); ++g) {
                // Keeps the brackets of two neighbouring groups from running into each other.
                if (g > 0) y_ += 6;
                parcelGroup(groups[g]);
            }
        }
        dashed();
    }

    // Lists the lines of one set on the left, then draws a bracket around them with the number of
    // sets and the group amount beside it. For lines of 2 x 50 and 1 x 30 with 3 sets, one set
    // costs 130 and the group prints 390.
    void parcelGroup(const ParcelGroup &group) {
        // Remembered because the bracket and the two figures can be placed only after the rows
        // have shown how tall the group is.
        const double top = y_;
        const double s = 0.12 * u_ + kMargin;
        double perSet = 0;
        for (const BillItem *item : group.lines) {
            perSet += (item->price + item->addOnsUnitTotal()) * double(item->quantity);
            p_->paint(RasterPass::text(QString::number(item->quantity), false, h_, u_, 1), 18, y_);
            // The name may reach 0.56 of the usable width, just short of the bracket at 0.58. The
            // add-on rows are indented by 10 and get a smaller limit for the same reason.
            p_->paint(RasterPass::text(item->displayName(), false, h_, 0.44 * u_, 1), s, y_);
            advance(h_);
            if (const std::optional<QString> ar = item->displayNameAr()) {
                p_->paint(RasterPass::rtl(*ar, false, h_, 0.44 * u_), s, y_);
                advance(h_);
            }
            addOnRows(*item, s + 10, 0.42 * u_, QStringLiteral("+ "), QStringLiteral("- "), false);
        }
        // v is the bracket's x, t and b are its top and bottom, and c is the middle where its
        // point sits.
        const double v = 0.58 * u_ + kMargin, t = top, b = y_, c = (t + b) / 2;
        // The painter is null when there is nothing to draw on, as in the measuring walk. Skipping
        // the bracket then is harmless to the height, since none of these lines moves y.
        if (QPainter *painter = p_->painter()) {
            QPen pen(Qt::black, 2);
            // Qt's default square cap would lengthen each stroke by half the pen width; a flat cap
            // ends it at the given point.
            pen.setCapStyle(Qt::FlatCap);
            painter->setPen(pen);
            painter->drawLine(QPointF(v, t + 4), QPointF(v, c - 4));
            // Rows end with a gap of 10, so stopping 8 above the bottom brings the bracket close
            // to the last text.
            painter->drawLine(QPointF(v, c + 4), QPointF(v, b - 8));
            painter->drawLine(QPointF(v, t + 4), QPointF(v + 6, t + 4));
            painter->drawLine(QPointF(v, b - 8), QPointF(v + 6, b - 8));
            painter->drawLine(QPointF(v, c - 4), QPointF(v + 8, c));
            painter->drawLine(QPointF(v + 8, c), QPointF(v, c + 4));
        }
        const TextPainter sets = RasterPass::text(QString::number(group.parcelQty), true, big_, u_, 1);
        // Starts 14 right of the bracket line, clear of its point at 8. Half the text height is
        // taken off so that the figure is centred on that point.
        p_->paint(sets, v + 14, c - sets.height() / 2);
        const TextPainter amount = RasterPass::text(fmtAmount(perSet * double(group.parcelQty)), true, h_, u_, 1);
        p_->paint(amount, u_ + kMargin - amount.width(), c - amount.height() / 2);
    }

    void totals() {
        r2(QStringLiteral("Item Total"), fmtAmount(bill_.subtotal), false, h_);
        if (bill_.discountAmount > 0)
            r2(discountLabel(bill_), QLatin1Char('-') + fmtAmount(bill_.discountAmount), false, w_);
        // With VAT-inclusive prices the tax is already within the item total, so it gets no rows
        // here and is reported below the grand total instead.
        if (!bill_.vatInclusive)
            for (const auto &[label, amount] : taxRows(bill_, settings_, region_))
                r2(label, fmtAmount(amount), false, w_);
        if (bill_.zoneCharge > 0) {
            const QString zone = bill_.zoneName.value_or(QString());
            r2((zone.isEmpty() ? QStringLiteral("Zone") : zone) + QStringLiteral(" Charge"),
               fmtAmount(bill_.zoneCharge), false, w_);
        }
        if (bill_.deliveryCharge > 0) r2(QStringLiteral("Delivery Charge"), fmtAmount(bill_.deliveryCharge), false, w_);
        if (bill_.roundOff >= 0.005) r2(QStringLiteral("Round Off"), fmtAmount(bill_.roundOff), false, w_);
        doubled();
        // The label is smaller than the amount beside it, 32 against 44 at full scale, and the
        // offset of 6 is half that difference, which centres the two on each other.
        p_->paint(RasterPass::text(QStringLiteral("GRAND TOTAL"), true, big_, u_, 1), kMargin, y_ + 6);
        const TextPainter total = RasterPass::text(fmtAmount(bill_.total), true, 44 * e_, u_, 1);
        p_->paint(total, u_ + kMargin - total.width(), y_);
        // The amount is the taller of the two, so the step must clear it: 52 against 44 at full
        // scale, 42.4 against 30.8 at the smaller one.
        y_ += big_ + 20;
        // The tip stays outside the grand total and is added only in the row after it.
        if (bill_.tipAmount > 0) {
            r2(QStringLiteral("Tip"), fmtAmount(bill_.tipAmount), false, w_);
            r2(QStringLiteral("TOTAL + TIP"), fmtAmount(bill_.totalWithTip()), true, h_);
        }
        const double tax = bill_.cgst + bill_.sgst;
        if (bill_.vatInclusive) r2(includesTaxLabel(settings_, region_), fmtAmount(tax), false, w_);
        // With a total of 105 and two tax halves of 2.50 this row shows 100. It is skipped when
        // the tax is practically zero.
        if (tax > 0.005)
            r2(QStringLiteral("Total (excl %1)").arg(region_.taxName), fmtAmount(bill_.total - tax), false, w_);
        doubled();
    }

    void payment() {
        const QString method = bill_.paymentMethod;
        // An unpaid or part paid status replaces the payment line, so the two never appear
        // together.
        centered(unpaidStatus(bill_).value_or(QStringLiteral("Payment: ") + bill_.paymentDisplay().toUpper()), true,
                 h_);
        const QString phone = bill_.customerPhone.value_or(QString());
        if (bill_.creditPortion() > 0.005 && !phone.isEmpty()) centered(QStringLiteral("Account: ") + phone, false, m_);
        if (method == QLatin1String("Split")) {
            // Cash and card share one centred line, and a part of 0.005 or less is dropped. The
            // credit part gets its own bold line because it is still owed.
            QStringList parts;
            if (bill_.splitCash > 0.005) parts << QStringLiteral("Cash ") + fmtAmount(bill_.splitCash);
            if (bill_.splitCard > 0.005) parts << QStringLiteral("Card ") + fmtAmount(bill_.splitCard);
            centered(parts.join(QStringLiteral("   ")), false, m_);
            if (bill_.splitCredit > 0.005)
                centered(QStringLiteral("BALANCE ON CREDIT ") + fmtAmount(bill_.splitCredit), true, m_);
        } else if (!method.trimmed().isEmpty() && method != QLatin1String("Credit") &&
                   method != QLatin1String("Pending")) {
            // The figure includes the tip. Split bills have shown their parts already, and Credit
            // and Pending get no such row.
            r2(bill_.paymentDisplay(), fmtAmount(bill_.totalWithTip()), false, m_);
        }
    }

    void field(const QString &label, const QString &value, double labelColumn) {
        p_->paint(RasterPass::text(label + QLatin1Char(':'), false, h_, u_, 1), kMargin, y_);
        const TextPainter v = RasterPass::text(value, true, h_, u_ - labelColumn);
        p_->paint(v, labelColumn + kMargin, y_);
        // The value may wrap inside its column while the label stays on the first line, so the
        // next row follows the height of the value.
        y_ += v.height() + 4;
    }

    void footer() {
        const QString name = utils::trimmed(bill_.customerName), phone = utils::trimmed(bill_.customerPhone),
                      address = utils::trimmed(bill_.deliveryAddress);
        if (bill_.orderType == QLatin1String("Delivery") &&
            (!name.isEmpty() || !phone.isEmpty() || !address.isEmpty())) {
            p_->paint(
                RasterPass::text(bill_.isPickup ? QStringLiteral("PICKUP CUSTOMER") : QStringLiteral("DELIVER TO"),
                                 true, m_, u_, 1),
                kMargin, y_);
            advance(m_);
            // All three labels are measured even when some are not printed, so the values line up
            // in the same column on every bill. The extra 14 makes room for the colon, which is
            // not measured, and a gap.
            double c = 0;
            for (const char *l : {"Name", "Mobile", "Address"})
                c = std::max(c, RasterPass::text(QString::fromLatin1(l), false, h_, u_).width());
            c += 14;
            if (!name.isEmpty()) field(QStringLiteral("Name"), name, c);
            if (!phone.isEmpty()) field(QStringLiteral("Mobile"), phone, c);
            if (!address.isEmpty() && !bill_.isPickup) field(QStringLiteral("Address"), address, c);
            dashed();
        }
        dashed();
        if (!options_.loyaltyLines.isEmpty()) {
            // The first line is the bold heading of the block; each step follows the wrapped
            // height.
            for (qsizetype i = 0; i < options_.loyaltyLines.size(); ++i)
                y_ += block(RasterPass::text(options_.loyaltyLines[i], i == 0, m_, u_)) + 2;
            dashed();
        }
        if (!settings_.billFooter.isEmpty()) y_ += block(RasterPass::text(settings_.billFooter, false, w_, u_)) + 4;
        centered(kProductWebAddress, false, m_);
        dashed();
        centered(QStringLiteral("Powered by"), false, m_);
        centered(QStringLiteral("ZERBANO POS"), true, m_);
    }

    // References into the caller's objects; in renderImage() those are the coroutine's own
    // parameters.
    const Bill &bill_;
    const RestaurantSettings &settings_;
    const BillPrintOptions &options_;
    const RegionConfig &region_;
    // Members initialise in this order, and the text sizes multiply by the scale, so e_ has to
    // stay in front of them.
    double e_, u_, h_, m_, w_, a_, big_;
    RasterPass *p_ = nullptr;
    double y_ = 0;
};

}  // namespace

// The arguments are taken by value so that they live in the coroutine frame until it ends; the
// drawing code keeps only references to them.
QCoro::Task<QByteArray> renderImage(Bill bill, RestaurantSettings settings, int canvasWidth, BillPrintOptions options) {
    DrawnBill drawn(bill, settings, options, canvasWidth);
    RasterPass measure(canvasWidth, nullptr);
    // Rounded up after adding 20 of white space below the last row, so a walk ending at 812.4
    // gives a canvas 833 high.
    const double height = std::ceil(drawn.walk(measure) + 20);
    RasterCanvas canvas(canvasWidth, height);
    RasterPass draw(canvasWidth, &canvas);
    drawn.walk(draw);
    // This gives the canvas away, so all drawing has to be finished before it.
    auto bands = raster::canvasToEscStar(std::move(canvas));
    co_return co_await std::move(bands);
}

}  // namespace bill_ticket
