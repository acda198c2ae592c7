#pragma once

// What a kitchen order ticket shows, worked out from the order and the time: plain functions,
// so the kitchen display and the cashier's kitchen live sheet draw the same card.

#include "models/waiter_order.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

namespace features::kitchen {

// Table number to zone name (tables whose zone has a name).
using ZoneNames = QHash<qint64, QString>;

// Whole seconds from creation to `now`, the fraction dropped (negative when created ahead).
int64_t ticketAgeSeconds(const WaiterOrder &order, const DateTime &now);
// The minutes rounded down: -1 s is minute -1.
int64_t ticketAgeMinutes(int64_t ageSeconds);
// "<mm>:<ss>": 425 s -> "07:05", -1 s -> "-1:59".
QString elapsedPillText(int64_t ageSeconds);

enum class TimerTone { calm, amber, orange, red, muted };
TimerTone timerTone(OrderStatus status, int64_t ageMinutes);
struct ToneLook {
    QColor background, border, text;
    bool pulse = false;
};
ToneLook toneLook(TimerTone tone);

// The status colour and the opacity of its border.
struct StatusLook {
    QColor colour;
    double borderOpacity = 0.32;
};
StatusLook statusLook(OrderStatus status);

// Ready: lines count as served; otherwise as done.
bool servingMode(const WaiterOrder &order);
bool lineCounted(const WaiterOrderItem &item, bool serving);
struct LineCounts {
    int lines = 0;
    int counted = 0;
    bool allCounted() const { return lines > 0 && counted == lines; }
    int left() const { return lines - counted; }
};
LineCounts lineCounts(const WaiterOrder &order);
bool voiceOnly(const WaiterOrder &order);
bool hasNotes(const WaiterOrder &order);

struct Outline {
    QColor colour;
    double width = 1.0;
    QColor glow;
    double blur = 18;
};
Outline ticketOutline(const WaiterOrder &order);

struct TicketTitle {
    QString text;
    std::optional<QString> seat;  // "Seat <n>"
    bool small = false;           // counter parcels and deliveries
    bool showsZone = false;       // neither a counter parcel nor a delivery
};
TicketTitle ticketTitle(const WaiterOrder &order);
// The zone name in capitals, or none when the table has no named zone.
std::optional<QString> zoneChipText(const WaiterOrder &order, const ZoneNames &zoneByTable);
// "<prefix><placed by> · h:mm AM · #<number>", the time always in English.
QString metaLine(const WaiterOrder &order);

enum class ProgressColour { cooking, serving, accent };
struct Progress {
    QString caption;
    int percent = 0;
    double fraction = 0;
    ProgressColour colour = ProgressColour::cooking;
    bool complete = false;
};
// None for an order without lines.
std::optional<Progress> ticketProgress(const WaiterOrder &order);

enum class ActionKind { flipStatus, serveAll, none };
enum class ActionIcon { flame, check, bell, storefront, scooter, none };
struct TicketAction {
    ActionKind kind = ActionKind::none;
    QString label;
    QColor colour;
    ActionIcon icon = ActionIcon::none;
    std::optional<OrderStatus> target;  // for flipStatus
    bool dim = false;                   // the plain "DELIVERED" box
};
TicketAction ticketAction(const WaiterOrder &order);

// The delivery banner's title, e.g. "TALABAT ORDER", "PICKUP ORDER", "DELIVERY ORDER".
QString deliveryBannerTitle(const WaiterOrder &order);
// The rider line, or none for pickups and partner orders.
std::optional<QString> riderLine(const WaiterOrder &order);
// A maps link only when it is http or https.
std::optional<QString> openableMapsUrl(const WaiterOrder &order);
// "customer voice" for a web customer's order, "waiter voice" otherwise.
QString voiceLabel(const WaiterOrder &order);
// The zone of a print: none for a counter parcel.
std::optional<QString> printZoneName(const WaiterOrder &order, const ZoneNames &zoneByTable);

}  // namespace features::kitchen
