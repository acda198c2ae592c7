/*
 * Works out what a kitchen ticket shows from the order alone: age and timer tone, outline, title,
 * progress, main button and the delivery texts. Two questions run through most of it: which status
 * group the order is in, and whether its lines are counted by done or by served. Small helpers
 * answer these once, so that progress, outline and button agree with each other. Nothing is stored
 * between calls, and the current time and the table zones are passed in.
 */
#include "features/kitchen/ticket_model.h"

#include "core/theme/app_colors.h"
#include "core/utils/money.h"
#include "core/utils/optional_text.h"
#include "models/order_status.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace features::kitchen {

using utils::trimmed;

namespace {

// `colour` with an alpha of `alpha` (0 to 255), as the tones are given.
QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}
QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

const QColor kAmber = AppColors::kitchenWaiting();
const QColor kOrange = AppColors::kitchenOrange();
const QColor kTeal = AppColors::teal();
const QColor kBlue = AppColors::kitchenServing();
const QColor kRed = AppColors::kitchenAlert();
const QColor kWhite = AppColors::kitchenText();

bool isDelivery(const WaiterOrder &o) {
    return o.orderType == QLatin1String("Delivery");
}
QString tableText(int64_t table) {
    return QStringLiteral("%1").arg(table, 2, 10, QLatin1Char('0'));
}

// The statuses before cooking starts. Timer, status colour and button all use this group, so a
// status added here changes all three.
bool waitingStatus(OrderStatus s) {
    return s == OrderStatus::pending || s == OrderStatus::awaitingPayment || s == OrderStatus::awaitingAcceptance ||
           s == OrderStatus::placed;
}

}  // namespace

// Whole seconds, with the fraction dropped toward zero. The result is negative when the order's
// creation time lies a second or more after now.
int64_t ticketAgeSeconds(const WaiterOrder &order, const DateTime &now) {
    return (now.microsecondsSinceEpoch() - order.createdAt.microsecondsSinceEpoch()) / 1'000'000;
}

// Rounds down below zero as well, where plain division would round toward zero: 125 gives 2, -1
// gives -1, -60 gives -1 and -61 gives -2.
int64_t ticketAgeMinutes(int64_t s) {
    return s >= 0 ? s / 60 : -((-s + 59) / 60);
}

QString elapsedPillText(int64_t ageSeconds) {
    const int64_t m = ticketAgeMinutes(ageSeconds);
    // Because the minutes are rounded down, this remainder stays within 0 to 59. An age of 125
    // shows as 02:05; there is no hours part, so 3725 shows as 62:05.
    const int64_t s = ageSeconds - m * 60;
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

// Picks the minute limits for the status, then tests them from red downward. Waiting orders turn
// amber at 2, orange at 5 and red at 10 minutes; a status outside the three groups is muted
// whatever its age.
TimerTone timerTone(OrderStatus status, int64_t m) {
    struct Steps {
        int64_t amber, orange, red;
    };
    // Switches the orange step off for ready and outgoing orders: 3 and 4 minutes are amber and 5
    // is already red.
    constexpr int64_t never = INT64_MAX;
    Steps steps{};
    if (waitingStatus(status))
        steps = {2, 5, 10};
    else if (status == OrderStatus::preparing)
        steps = {15, 25, 35};
    else if (status == OrderStatus::ready || status == OrderStatus::outForDelivery)
        steps = {3, never, 5};
    else
        return TimerTone::muted;
    // The highest limit has to be tested first, since an age past red is past amber too.
    if (m >= steps.red) return TimerTone::red;
    if (m >= steps.orange) return TimerTone::orange;
    if (m >= steps.amber) return TimerTone::amber;
    return TimerTone::calm;
}

// The coloured tones share their alphas, 0x33 and 0x66, and differ in colour. Calm and muted
// differ only in the last colour, which is fainter for muted. The closing flag is set for orange
// and red alone.
ToneLook toneLook(TimerTone tone) {
    switch (tone) {
        case TimerTone::amber:
            return {withAlpha(kAmber, 0x33), withAlpha(kAmber, 0x66), AppColors::kitchenNew(), false};
        case TimerTone::orange:
            return {withAlpha(kOrange, 0x33), withAlpha(kOrange, 0x66), AppColors::kitchenCookingLight(), true};
        case TimerTone::red:
            return {withAlpha(kRed, 0x33), withAlpha(kRed, 0x66), AppColors::kitchenAlertLight(), true};
        case TimerTone::muted:
            return {withAlpha(kWhite, 0x14), withAlpha(kWhite, 0x22), withAlpha(kWhite, 0x99), false};
        case TimerTone::calm:
            break;
    }
    return {withAlpha(kWhite, 0x14), withAlpha(kWhite, 0x22), withAlpha(kWhite, 0xCC), false};
}

// The opacity goes with the colour into the ticket's border. Statuses not named here share the
// blue look.
StatusLook statusLook(OrderStatus status) {
    if (waitingStatus(status)) return {kAmber, 0.32};
    if (status == OrderStatus::preparing) return {kOrange, 0.32};
    if (status == OrderStatus::ready) return {AppColors::neonGreen(), 0.42};
    if (status == OrderStatus::outForDelivery) return {kTeal, 0.42};
    return {kBlue, 0.28};
}

// Decides which flag of a line counts. Only a ready order counts served lines; in any other
// status, out for delivery included, done lines are counted.
bool servingMode(const WaiterOrder &order) {
    return order.status == OrderStatus::ready;
}
bool lineCounted(const WaiterOrderItem &item, bool serving) {
    return serving ? item.isServed : item.isDone;
}

LineCounts lineCounts(const WaiterOrder &order) {
    LineCounts c;
    const bool serving = servingMode(order);
    c.lines = int(order.items.size());
    for (const WaiterOrderItem &item : order.items)
        if (lineCounted(item, serving)) ++c.counted;
    return c;
}

// An order with even one line is not voice only, recording or not.
bool voiceOnly(const WaiterOrder &order) {
    return order.items.empty() && order.voiceRecordingUrl && !order.voiceRecordingUrl->isEmpty();
}

bool hasNotes(const WaiterOrder &order) {
    if (!trimmed(order.note).isEmpty()) return true;
    for (const WaiterOrderItem &item : order.items)
        if (!trimmed(item.note).isEmpty()) return true;
    return false;
}

// The first matching reason sets the colour, so the order of the tests is the priority: rush, all
// lines counted, notes, delivery, parcel, then status. A delivery with a note therefore gets the
// red at 0.40, not the teal.
Outline ticketOutline(const WaiterOrder &order) {
    const StatusLook look = statusLook(order.status);
    Outline o;
    if (order.isRush)
        o.colour = withOpacity(kRed, 0.55);
    else if (lineCounts(order).allCounted())
        o.colour = withOpacity(AppColors::neonGreen(), 0.50);
    else if (hasNotes(order))
        o.colour = withOpacity(kRed, 0.40);
    else if (isDelivery(order))
        o.colour = withOpacity(kTeal, 0.50);
    else if (order.isParcel())
        o.colour = withOpacity(kOrange, 0.45);
    else
        o.colour = withOpacity(look.colour, look.borderOpacity);
    o.width = order.isRush ? 1.4 : 1.0;
    // Unless the order is a rush, the glow keeps the status colour even where the outline took its
    // colour from another reason.
    o.glow = order.isRush ? withOpacity(kRed, 0.32) : withOpacity(look.colour, 0.16);
    o.blur = order.isRush ? 26 : 18;
    return o;
}

TicketTitle ticketTitle(const WaiterOrder &order) {
    TicketTitle t;
    const QString customer = trimmed(order.customerName);
    // Tested before parcel and table, so a delivery never gets a table title.
    if (isDelivery(order)) {
        t.text = (order.isPickup ? QStringLiteral("PICKUP · ") : QStringLiteral("DELIVERY · ")) +
                 (customer.isEmpty() ? QStringLiteral("Order") : customer);
        t.small = true;
        return t;
    }
    // A parcel with a table number goes on to the table title below.
    if (order.isParcel() && order.tableNumber == 0) {
        t.text = (order.isRunningOrder ? QStringLiteral("RUNNING + · ") : QStringLiteral("PARCEL · ")) +
                 (customer.isEmpty() ? QStringLiteral("Counter") : customer);
        t.small = true;
        return t;
    }
    t.text = QStringLiteral("TABLE ") + tableText(order.tableNumber);
    if (order.seatNumber > 0) t.seat = QStringLiteral("Seat %1").arg(order.seatNumber);
    // Set on the table path only; zoneChipText relies on it to leave out deliveries and parcels
    // without a table.
    t.showsZone = true;
    return t;
}

std::optional<QString> zoneChipText(const WaiterOrder &order, const ZoneNames &zoneByTable) {
    if (!ticketTitle(order).showsZone) return std::nullopt;
    const QString name = zoneByTable.value(order.tableNumber);
    if (name.isEmpty()) return std::nullopt;
    return name.toUpper();
}

QString metaLine(const WaiterOrder &order) {
    QString prefix;
    if (isDelivery(order))
        prefix = QStringLiteral("Delivery · ");
    else if (order.isCounterParcel())
        prefix = QStringLiteral("Parcel · Takeaway · ");
    const DateTime created = order.createdAt.toLocal();
    // Turns the 24-hour clock into 12 hours: 0 and 12 both give 12, and 13 gives 1.
    const int hour12 = created.hour() % 12 == 0 ? 12 : created.hour() % 12;
    const QString time = QStringLiteral("%1:%2 %3")
                             .arg(hour12)
                             .arg(created.minute(), 2, 10, QLatin1Char('0'))
                             .arg(created.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    return prefix + order.placedByShort() + QStringLiteral(" · ") + time + QStringLiteral(" · #") +
           order.displayOrderNumber();
}

std::optional<Progress> ticketProgress(const WaiterOrder &order) {
    const LineCounts c = lineCounts(order);
    // Without lines there is nothing to divide by, so there is no progress at all.
    if (c.lines == 0) return std::nullopt;
    Progress p;
    p.fraction = std::clamp(double(c.counted) / double(c.lines), 0.0, 1.0);
    // One line of eight is 12.5 percent and becomes 13.
    p.percent = int(std::floor(p.fraction * 100 + 0.5));  // halves upward
    // Taken from the counts, not the percentage: 399 of 400 already rounds to 100 percent but is
    // not complete.
    p.complete = c.allCounted();
    const bool serving = servingMode(order);
    if (p.complete) {
        p.caption = serving ? QStringLiteral("All items served!") : QStringLiteral("All items ready!");
        p.colour = ProgressColour::accent;
    } else {
        p.caption = serving ? QStringLiteral("Served") : QStringLiteral("Cooking progress");
        p.colour = serving ? ProgressColour::serving : ProgressColour::cooking;
    }
    return p;
}

// Gives the button's kind, text, colour and icon, and the status a tap should write. The status is
// left empty when there is no plain status flip, as for serveAll, which writes its own.
TicketAction ticketAction(const WaiterOrder &order) {
    const LineCounts c = lineCounts(order);
    const QColor accent = AppColors::neonGreen();
    const QString left = QStringLiteral(" (%1 left)").arg(c.left());
    // Handled ahead of the switch because four statuses share this one button.
    if (waitingStatus(order.status))
        return {ActionKind::flipStatus, QStringLiteral("START COOKING"), kOrange, ActionIcon::flame,
                OrderStatus::preparing};
    switch (order.status) {
        case OrderStatus::preparing:
            return {ActionKind::flipStatus, QStringLiteral("MARK READY") + (c.allCounted() ? QString() : left), accent,
                    ActionIcon::check, OrderStatus::ready};
        case OrderStatus::ready:
            if (isDelivery(order)) {
                // Tested before pickup, so an order from an aggregator gets the handover text
                // either way. The channel is read without a check and must be set for such orders.
                if (order.isAggregator())
                    return {ActionKind::flipStatus,
                            QStringLiteral("HANDED TO ") + OrderChannel::label(*order.channel).toUpper(), accent,
                            ActionIcon::storefront, OrderStatus::served};
                if (!order.isPickup)
                    return {ActionKind::flipStatus, QStringLiteral("OUT FOR DELIVERY"), kTeal, ActionIcon::scooter,
                            OrderStatus::outForDelivery};
                // A ready pickup order has no step on this button; the text only tells where it
                // waits.
                return {ActionKind::none, QStringLiteral("READY · PICKUP AT COUNTER"), accent, ActionIcon::none, {}};
            }
            // Once all lines are served only the status is missing, so a flip is enough. Otherwise
            // the tap has to mark the lines as well, and the text says how many are left.
            if (c.allCounted())
                return {ActionKind::flipStatus, QStringLiteral("COMPLETE ORDER"), accent, ActionIcon::bell,
                        OrderStatus::served};
            return {ActionKind::serveAll, QStringLiteral("SERVE ALL") + left, kBlue, ActionIcon::bell, {}};
        case OrderStatus::outForDelivery:
            return {ActionKind::flipStatus, QStringLiteral("MARK DELIVERED"), accent, ActionIcon::check,
                    OrderStatus::delivered};
        default:
            return {ActionKind::none, QStringLiteral("DELIVERED"), AppColors::textMuted(), ActionIcon::none, {}, true};
    }
}

QString deliveryBannerTitle(const WaiterOrder &order) {
    if (order.isAggregator()) return order.channel->toUpper() + QStringLiteral(" ORDER");
    return order.isPickup ? QStringLiteral("PICKUP ORDER") : QStringLiteral("DELIVERY ORDER");
}

// Orders that need no rider of the restaurant have no line. Handling the delivery in-house wins
// over an assigned name.
std::optional<QString> riderLine(const WaiterOrder &order) {
    if (order.isPickup || order.isAggregator()) return std::nullopt;
    if (order.selfHandled) return QStringLiteral("We are delivering this");
    const QString name = trimmed(order.assignedDeliveryBoyName);
    return name.isEmpty() ? QStringLiteral("Assign delivery boy") : QStringLiteral("Rider: ") + name;
}

std::optional<QString> openableMapsUrl(const WaiterOrder &order) {
    const std::optional<QString> link = order.deliveryMapsUrl();
    if (!link) return std::nullopt;
    // Only web links pass. Another scheme, or a text without one, gives nothing; an accepted link
    // is returned as it was, since the lower case serves the comparison only.
    const QString scheme = QUrl(*link).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return link;
}

QString voiceLabel(const WaiterOrder &order) {
    return order.waiterId == QLatin1String("web_customer") ? QStringLiteral("customer voice")
                                                           : QStringLiteral("waiter voice");
}

// Unlike the chip, this keeps the name's own case and tests whether the table is listed, so a
// listed zone with an empty name comes back as an empty text.
std::optional<QString> printZoneName(const WaiterOrder &order, const ZoneNames &zoneByTable) {
    if (order.isCounterParcel() || !zoneByTable.contains(order.tableNumber)) return std::nullopt;
    return zoneByTable.value(order.tableNumber);
}

}  // namespace features::kitchen
