/*
 * Draws the whole kitchen ticket as one picture, the form used when a checked text is not ASCII.
 * DrawnKot walks the same rows twice: a pass without a canvas finds where the lines end, which
 * sizes the canvas, and a second pass paints on it. Both walks must therefore take the same path
 * and the same steps. The closing rule and total are painted once, after the second walk, and the
 * finished picture is sent between the centring command and the feed and cut.
 */
#include "core/printer/esc_pos_builder.h"
#include "core/printer/kitchen_ticket.h"
#include "core/printer/raster_output.h"
#include "core/printer/raster_pass.h"
#include "core/printer/ticket_dates.h"

#include <algorithm>
#include <cmath>

namespace kitchen_ticket {

namespace {

constexpr double kMargin = 14;

QString textOf(const std::optional<QString> &t) {
    return t.value_or(QString());
}

// The drawn ticket's rows, walked once to measure and once to draw.
class DrawnKot {
public:
    // Text sizes are meant for 576 dots and shrink to 0.7 at other widths, while margins and gaps
    // stay fixed. At 576 the content is 548 wide, banner text has size 38 and a banner row
    // advances by 50. The order, lines and label are kept by reference and must outlive the
    // object.
    DrawnKot(const WaiterOrder &order, const std::vector<WaiterOrderItem> &lines, const std::optional<QString> &zone,
             const SlipLabel &label, int width)
        : order_(order),
          lines_(lines),
          zone_(textOf(zone).trimmed()),
          label_(label),
          s_(width == 576 ? 1.0 : 0.7),
          c_(width - 2 * kMargin),
          t_(38 * s_),
          a_(t_ + 12) {}

    // The y of the closing rule.
    double walk(RasterPass &pass) {
        p_ = &pass;
        const bool delivery = order_.orderType == QLatin1String("Delivery");
        const bool parcel = order_.orderType == QLatin1String("Parcel");
        pass.doubleRule(14);
        pass.centered(QStringLiteral("*** KITCHEN ORDER ***"), true, 26, t_);
        // Assigning rather than adding restarts the layout, which lets the second walk repeat the
        // first; at 576 dots it gives 76.
        y_ = 26 + a_;
        const QString station = textOf(label_.stationLabel).trimmed();
        if (!station.isEmpty()) banner(QStringLiteral("COUNTER: ") + station.toUpper());
        if (label_.slipCount && *label_.slipCount >= 2)
            banner(QStringLiteral("PART %1 OF %2").arg(label_.slipIndex.value_or(1)).arg(*label_.slipCount));
        pass.doubleRule(y_);
        y_ += 12;
        banner(destination(order_, true));
        const QString ref = partnerReference(order_);
        if (order_.isAggregator() && !ref.isEmpty()) {
            centeredBlock(RasterPass::text(QStringLiteral("# ") + ref, true, t_, c_, 1));
            y_ += a_;
        }
        if (parcel && order_.tableNumber != 0) small(QStringLiteral("** PARCEL - PACK **"), 24 * s_);
        if (order_.isRunningOrder) banner(QStringLiteral("** RUNNING ORDER **"));
        if (!delivery && !(parcel && order_.tableNumber == 0) && !zone_.isEmpty())
            small(QStringLiteral("ZONE: ") + zone_.toUpper(), 26 * s_);
        if (delivery) {
            const QString pin = textOf(order_.pickupPin).trimmed(), name = textOf(order_.customerName).trimmed(),
                          phone = textOf(order_.customerPhone).trimmed(),
                          address = textOf(order_.deliveryAddress).trimmed();
            // Collected first so that missing details leave no gap; each row then advances by its
            // measured height, so a tall address pushes the next content down.
            QStringList rows;
            if (!pin.isEmpty()) rows << QStringLiteral("*** PICKUP PIN  %1 ***").arg(pin);
            if (!name.isEmpty()) rows << QStringLiteral("Customer: ") + name;
            if (!phone.isEmpty()) rows << QStringLiteral("Phone: ") + phone;
            if (!address.isEmpty()) rows << address;
            for (const QString &row : rows) y_ += centeredBlock(RasterPass::text(row, true, 26 * s_, c_)) + 6;
        }
        if (order_.isAggregator()) banner(QStringLiteral("** PACK FOR DELIVERY **"));
        pass.dashedRule(y_);
        y_ += 12;
        for (const QString &row : {order_.placedByRole() + QStringLiteral(": ") + order_.waiterName,
                                   QStringLiteral("Time:   ") + ticket_dates::kitchen(order_.createdAt),
                                   QStringLiteral("Order#: ") + order_.displayOrderNumber()}) {
            pass.paint(RasterPass::text(row, false, 22 * s_, c_), kMargin, y_);
            y_ += 22 * s_ + 12;
        }
        pass.dashedRule(y_);
        y_ += 12;
        for (const WaiterOrderItem &line : lines_) lineBlock(line);
        return y_;
    }

    void closing(RasterPass &pass, double y, int64_t items) {
        pass.dashedRule(y);
        pass.centered(QStringLiteral("TOTAL ITEMS: %1").arg(items), true, y + 12, 28 * s_);
    }

    // Must cover what closing() paints: at full scale the text starts 12 below the rule with size
    // 28, so of 72 in total 32 remain as space beneath.
    double closingHeight() const { return 28 * s_ + 44; }

private:
    void banner(const QString &text) {
        p_->centered(text, true, y_, t_);
        y_ += a_;
    }
    void small(const QString &text, double size) {
        p_->centered(text, true, y_, size);
        y_ += size + 12;
    }
    // Returns the height and leaves y_ alone, unlike banner and small; the caller has to advance.
    double centeredBlock(const TextPainter &tp) {
        p_->paint(tp, kMargin + (c_ - tp.width()) / 2, y_);
        return tp.height();
    }

    void lineBlock(const WaiterOrderItem &line) {
        // At 576 dots names start at 84 and may be 478 wide, so they end at 562, the right margin.
        const double nameX = kMargin + 70 * s_;
        p_->paint(RasterPass::text(QStringLiteral("%1x").arg(line.quantity), true, 34 * s_, c_, 1), kMargin, y_);
        QString name = line.name;
        if (!textOf(line.variationName).isEmpty()) name += QStringLiteral(" - ") + *line.variationName;
        const TextPainter tp = RasterPass::text(name.toUpper(), true, 30 * s_, c_ - 70 * s_, 3);
        p_->paint(tp, nameX, y_);
        // The larger step wins, so a short name cannot let the next row run into the quantity,
        // which takes 46 at full scale.
        y_ += std::max(34 * s_ + 12, tp.height() + 10);
        const QString ar = textOf(line.nameAr).trimmed();
        if (!ar.isEmpty()) {
            const TextPainter arabic = RasterPass::rtl(ar, true, 30 * s_, c_ - 70 * s_);
            // Right-aligned: the left edge is found by taking the text's own width from the right
            // margin.
            p_->paint(arabic, p_->width() - kMargin - arabic.width(), y_);
            y_ += arabic.height() + 6;
        }
        auto sub = [&](const QString &text, bool bold) {
            // Rows start at 34, the margin plus 20, so a width reduced by 20 ends at the same
            // right margin.
            const TextPainter row = RasterPass::text(text, bold, 22 * s_, c_ - 20);
            p_->paint(row, 34, y_);
            y_ += row.height() + 6;
        };
        for (const AddOn &addOn : line.addOns) sub(QStringLiteral("  + ") + addOn.name, true);
        for (const QString &component : line.comboComponents) sub(QStringLiteral("  - ") + component, false);
        const QString note = textOf(line.note).trimmed();
        if (!note.isEmpty()) sub(QStringLiteral("  * ") + note, false);
    }

    const WaiterOrder &order_;
    const std::vector<WaiterOrderItem> &lines_;
    QString zone_;
    const SlipLabel &label_;
    // The order matters, as members are initialised in the order of declaration: t_ needs s_, and
    // a_ needs t_.
    double s_, c_, t_, a_;
    RasterPass *p_ = nullptr;
    double y_ = 0;
};

}  // namespace

QCoro::Task<QByteArray> renderKotRaster(WaiterOrder order, RestaurantSettings settings,
                                        std::vector<WaiterOrderItem> lines, std::optional<QString> zoneName,
                                        SlipLabel label) {
    EscPosBuilder b(int(settings.paperWidth));
    const int width = b.dots();
    int64_t items = 0;
    for (const WaiterOrderItem &line : lines) items += line.quantity;
    DrawnKot drawn(order, lines, zoneName, label, width);
    RasterPass measure(width, nullptr);
    const double linesEnd = drawn.walk(measure);
    // Rounded up so that a fractional height does not cut off the last dot row.
    RasterCanvas canvas(width, std::ceil(linesEnd + drawn.closingHeight()));
    RasterPass draw(width, &canvas);
    const double y = drawn.walk(draw);
    drawn.closing(draw, y, items);
    // The canvas is given away here, so the draw pass, which points to it, must not be used
    // afterwards.
    auto bands = raster::canvasToEscStar(std::move(canvas));
    const QByteArray picture = co_await std::move(bands);
    b.initialise();
    // Has to follow initialise(), which would put the alignment back to its default.
    b.styleChange(PrintStyle{}.centered());
    b.raw(picture);
    b.feed(3);
    b.cut();
    co_return b.take();
}

}  // namespace kitchen_ticket
