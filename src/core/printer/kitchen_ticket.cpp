/*
 * Turns a waiter order into printer bytes, either as one ticket or as one slip for each station.
 * Both ways end in buildKot, which loads the printer profile, asks printsAsText which form fits,
 * and then runs TextKot or hands over to renderKotRaster. TextKot writes its rows through one
 * EscPosBuilder in paper order, awaiting only where an Arabic name has to become a picture strip.
 * stationKey, destination and partnerReference hold the wording rules; the last two serve the
 * drawn form too.
 */
#include "core/printer/kitchen_ticket.h"

#include "core/printer/esc_pos_builder.h"
#include "core/printer/printer_profile.h"
#include "core/printer/rtl_strip.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/ticket_text.h"

namespace kitchen_ticket {

namespace {

using ticket_text::clean;
using ticket_text::isAscii;
using ticket_text::wrapToWidth;

const PrintStyle kBoldCentered = PrintStyle{}.centered().boldened();
const PrintStyle kCentered = PrintStyle{}.centered();
const PrintStyle kBoldLeft = PrintStyle{}.boldened();

QString textOf(const std::optional<QString> &t) {
    return t.value_or(QString());
}

// Sums quantities, not lines: 2 of one dish and 3 of another give 5. A station slip passes only
// its own lines, so its total covers that station alone.
int64_t totalItems(const std::vector<WaiterOrderItem> &lines) {
    int64_t sum = 0;
    for (const WaiterOrderItem &l : lines) sum += l.quantity;
    return sum;
}

}  // namespace

QString stationKey(const WaiterOrderItem &line) {
    // Trimming and capitals make " bar" and "Bar" one station; a missing or blank one joins
    // KITCHEN.
    const QString key = textOf(line.station).trimmed().toUpper();
    return key.isEmpty() ? QStringLiteral("KITCHEN") : key;
}

QString destination(const WaiterOrder &order, bool drawn) {
    if (order.orderType == QLatin1String("Delivery")) {
        // The channel is read without a check, so isAggregator() has to imply that it is set.
        if (order.isAggregator()) return order.channel->toUpper() + QStringLiteral(" ORDER");
        return order.isPickup ? QStringLiteral("PICKUP ORDER") : QStringLiteral("DELIVERY ORDER");
    }
    // A parcel with a table number falls through to the TABLE text, and a separate PACK row marks
    // it on the ticket. The middle dot is not ASCII, so it is kept to the drawn form.
    if (order.orderType == QLatin1String("Parcel") && order.tableNumber == 0)
        return drawn ? QString::fromUtf8("PARCEL \u00b7 TAKEAWAY") : QStringLiteral("PARCEL - TAKEAWAY");
    QString text = QStringLiteral("TABLE %1").arg(order.tableNumber);
    if (order.seatNumber != 0) text += QStringLiteral("  SEAT %1").arg(order.seatNumber);
    return text;
}

QString partnerReference(const WaiterOrder &order) {
    // A present but blank aggregatorRef still wins: the result is then empty, channelOrderId is
    // not tried, and both forms leave out the "#" row.
    return (order.aggregatorRef ? *order.aggregatorRef : textOf(order.channelOrderId)).trimmed();
}

// One non-ASCII text among those collected is enough to have the whole ticket drawn. The Arabic
// item name is not collected, because the text form prints it as a picture strip of its own. The
// customer fields count only for a delivery, the one case where they are printed.
bool printsAsText(const WaiterOrder &order, const std::vector<WaiterOrderItem> &lines,
                  const std::optional<QString> &zoneName, const SlipLabel &label) {
    QStringList texts{clean(order.waiterName),     textOf(zoneName),
                      textOf(label.stationLabel),  textOf(order.channel),
                      textOf(order.aggregatorRef), textOf(order.channelOrderId)};
    if (order.orderType == QLatin1String("Delivery"))
        texts << textOf(order.customerName) << textOf(order.customerPhone) << textOf(order.deliveryAddress);
    for (const WaiterOrderItem &line : lines) {
        texts << line.displayName() << textOf(line.note) << line.comboComponents;
        for (const AddOn &addOn : line.addOns) texts << addOn.name;
    }
    for (const QString &t : texts)
        if (!isAscii(t)) return false;
    return true;
}

namespace {

// The text ticket, row by row.
class TextKot {
public:
    // Keeps references to the order, lines and label, so these must outlive build(); of the
    // settings only the paper width is taken.
    TextKot(const WaiterOrder &order, const RestaurantSettings &settings, const std::vector<WaiterOrderItem> &lines,
            const std::optional<QString> &zoneName, const SlipLabel &label)
        : order_(order), lines_(lines), zone_(textOf(zoneName)), label_(label), b_(int(settings.paperWidth)) {}

    // Good for one call, since take() at the end empties the builder. Each b_ call appends at
    // once, so the order of the statements is the order on paper.
    QCoro::Task<QByteArray> build() {
        const int cols = b_.columns();
        const bool delivery = order_.orderType == QLatin1String("Delivery");
        const bool counterParcel = order_.orderType == QLatin1String("Parcel") && order_.tableNumber == 0;
        b_.initialise();
        b_.codeTable0();
        b_.wideBanner(QStringLiteral("*** KITCHEN ORDER ***"), PrintStyle::banner());
        const QString station = textOf(label_.stationLabel).trimmed();
        if (!station.isEmpty()) b_.wideBanner(QStringLiteral("COUNTER: ") + station.toUpper(), PrintStyle::banner());
        // A single slip gets no PART row, nor does a ticket without a count; a missing index reads
        // as 1.
        if (label_.slipCount && *label_.slipCount > 1)
            b_.line(QStringLiteral("PART %1 OF %2").arg(label_.slipIndex.value_or(1)).arg(*label_.slipCount),
                    kBoldCentered);
        b_.rule();
        b_.wideBanner(destination(order_, false), PrintStyle::banner());
        const QString ref = partnerReference(order_);
        if (order_.isAggregator() && !ref.isEmpty()) b_.wideBanner(QStringLiteral("# ") + ref, PrintStyle::banner());
        if (delivery) {
            const QString pin = textOf(order_.pickupPin).trimmed();
            if (!pin.isEmpty()) b_.line(QStringLiteral("PICKUP PIN  ") + pin, PrintStyle::banner());
            wrapped(QStringLiteral("Customer: "), textOf(order_.customerName).trimmed(), cols, kBoldCentered);
            wrapped(QStringLiteral("Phone: "), textOf(order_.customerPhone).trimmed(), cols, kCentered);
            wrapped(QStringLiteral("Addr: "), textOf(order_.deliveryAddress).trimmed(), cols, kCentered);
        }
        if (order_.isAggregator()) b_.wideBanner(QStringLiteral("** PACK FOR DELIVERY **"), PrintStyle::banner());
        if (order_.orderType == QLatin1String("Parcel") && order_.tableNumber != 0)
            b_.line(QStringLiteral("** PARCEL - PACK **"), kBoldCentered);
        if (order_.isRunningOrder) b_.wideBanner(QStringLiteral("** RUNNING ORDER **"), PrintStyle::banner());
        if (!delivery && !counterParcel)
            wrapped(QStringLiteral("ZONE: "), zone_.trimmed().toUpper(), cols, kBoldCentered);
        b_.feed(1);
        // Forced, so the role still shows when the waiter's name is empty.
        wrapped(order_.placedByRole() + QStringLiteral(": "), clean(order_.waiterName), cols, {}, true);
        b_.line(QStringLiteral("Time:   ") + ticket_dates::kitchen(order_.createdAt));
        b_.line(QStringLiteral("Order#: ") + order_.displayOrderNumber());
        b_.rule();
        for (const WaiterOrderItem &line : lines_) co_await lineBlock(line);
        b_.rule();
        b_.line(QStringLiteral("TOTAL ITEMS: %1").arg(totalItems(lines_)), kBoldCentered);
        b_.feed(3);
        b_.cut();
        co_return b_.take();
    }

private:
    // "<prefix><value>" wrapped at the columns, nothing when the value is empty (unless forced).
    void wrapped(const QString &prefix, const QString &value, int width, const PrintStyle &style, bool always = false) {
        if (value.isEmpty() && !always) return;
        for (const QString &piece : wrapToWidth(prefix + value, width)) b_.line(piece, style);
    }
    void subLines(const QString &text, const PrintStyle &style) {
        // Wraps four columns short to leave room for the indent: 48 columns hold 44 of text, and
        // continuation rows are indented too.
        for (const QString &piece : wrapToWidth(text, b_.columns() - 4)) b_.line(QStringLiteral("    ") + piece, style);
    }

    QCoro::Task<> lineBlock(const WaiterOrderItem &line) {
        // The quantity takes 5 columns and the name the rest: at 48 columns "2x" is padded to 5
        // and the name wraps at 43, with later pieces indented under the first.
        const QStringList name = wrapToWidth(clean(line.name).toUpper(), b_.columns() - 5);
        const QString qty = ticket_text::padRight(QString::number(line.quantity) + QLatin1Char('x'), 5);
        for (qsizetype i = 0; i < name.size(); ++i)
            b_.line((i == 0 ? qty : QString(5, QLatin1Char(' '))) + name[i], kBoldLeft);
        // Without a name piece the loop prints nothing, so the quantity gets a row of its own.
        if (name.isEmpty()) b_.line(qty.trimmed(), kBoldLeft);
        const QString ar = textOf(line.nameAr).trimmed();
        if (!ar.isEmpty()) {
            auto strip = rtl_strip::strip(ar, b_.dots(), 26, true);
            const QImage image = co_await std::move(strip);
            rtl_strip::emitStrip(b_, image, true);
        }
        const QString variation = textOf(line.variationName).trimmed();
        if (!variation.isEmpty()) subLines(QStringLiteral("- ") + clean(variation).toUpper(), kBoldLeft);
        for (const AddOn &addOn : line.addOns) subLines(QStringLiteral("+ ") + clean(addOn.name).toUpper(), kBoldLeft);
        for (const QString &component : line.comboComponents)
            subLines(QStringLiteral("- ") + clean(component).toUpper(), kBoldLeft);
        const QString note = textOf(line.note).trimmed();
        if (!note.isEmpty()) subLines(QStringLiteral("* ") + clean(*line.note), {});
    }

    const WaiterOrder &order_;
    const std::vector<WaiterOrderItem> &lines_;
    QString zone_;
    const SlipLabel &label_;
    EscPosBuilder b_;
};

}  // namespace

QCoro::Task<QByteArray> buildKot(WaiterOrder order, RestaurantSettings settings, std::vector<WaiterOrderItem> lines,
                                 std::optional<QString> zoneName, SlipLabel label) {
    co_await loadPrinterProfile();
    if (!printsAsText(order, lines, zoneName, label)) {
        auto drawn = renderKotRaster(std::move(order), std::move(settings), std::move(lines), std::move(zoneName),
                                     std::move(label));
        co_return co_await std::move(drawn);
    }
    // Refers to this coroutine's own parameters, which live until it finishes; they must not be
    // moved from once the ticket exists.
    TextKot ticket(order, settings, lines, zoneName, label);
    auto building = ticket.build();
    co_return co_await std::move(building);
}

QCoro::Task<QByteArray> generateKot(WaiterOrder order, RestaurantSettings settings, std::optional<QString> zoneName) {
    // Copied before the order is moved, because the next call needs both. The empty label there
    // means no PART and no COUNTER row.
    std::vector<WaiterOrderItem> lines = order.items;
    auto building = buildKot(std::move(order), std::move(settings), std::move(lines), std::move(zoneName), {});
    co_return co_await std::move(building);
}

QCoro::Task<QList<StationSlip>> generateStationKots(WaiterOrder order, RestaurantSettings settings,
                                                    std::optional<QString> zoneName) {
    QList<StationSlip> slips;
    // With no items there is no station to group by, so one ticket with a total of 0 is made.
    if (order.items.empty()) {
        auto whole = generateKot(order, settings, zoneName);
        QByteArray bytes = co_await std::move(whole);
        slips.append(StationSlip{bytes, QStringLiteral("KITCHEN")});
        co_return slips;
    }
    QStringList keys;
    std::vector<std::vector<WaiterOrderItem>> groups;
    for (const WaiterOrderItem &line : order.items) {
        const QString key = stationKey(line);
        // Keys and groups grow together, so one index serves both. Items for "Bar", no station and
        // "bar" give the keys BAR and KITCHEN with 2 lines and 1.
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            groups.emplace_back();
            at = keys.size() - 1;
        }
        groups[size_t(at)].push_back(line);
    }
    // When everything belongs to the default station the slip carries no COUNTER row; a lone BAR
    // slip keeps it.
    const bool onlyKitchen = keys.size() == 1 && keys.first() == QLatin1String("KITCHEN");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        SlipLabel label{int(keys.size()), int(i + 1), onlyKitchen ? std::nullopt : std::optional<QString>(keys[i])};
        // Order, settings and zone are copied for each slip, since the next round needs them
        // again.
        auto slip = buildKot(order, settings, groups[size_t(i)], zoneName, label);
        QByteArray bytes = co_await std::move(slip);
        slips.append(StationSlip{bytes, keys[i]});
    }
    co_return slips;
}

}  // namespace kitchen_ticket
