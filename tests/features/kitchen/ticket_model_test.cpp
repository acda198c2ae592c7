/*
 * Checks the pure decisions behind a kitchen ticket: its timer pill, outline, title, meta line,
 * progress, main button, delivery banner and print tap. Two builders make a line and an order with
 * plain defaults, each test changes the fields it cares about, and the results are compared with
 * literal texts and enum values. Age is worked out against a fixed moment, so no result depends on
 * the real clock. Several tests are tables in which the interesting part is the boundary or the
 * rule that wins when two apply.
 */
#include "features/kitchen/ticket_model.h"
#include "features/kitchen/ticket_actions.h"

#include "core/theme/app_colors.h"

#include <gtest/gtest.h>

using namespace features::kitchen;

namespace {

// Ages are measured back from this fixed local time. It is also the creation time that order()
// gives by default, so an untouched order is 0 seconds old.
const DateTime kNow = DateTime::local(2026, 3, 5, 19, 5, 0);

WaiterOrderItem line(bool done = false, bool served = false, QString note = {}) {
    WaiterOrderItem item;
    item.name = QStringLiteral("Dal");
    item.isDone = done;
    item.isServed = served;
    // An empty note is left unset, so lines made with the defaults do not count as noted.
    if (!note.isEmpty()) item.note = note;
    return item;
}

WaiterOrder order(OrderStatus status, std::vector<WaiterOrderItem> items = {}) {
    WaiterOrder o;
    o.id = QStringLiteral("o1");
    o.status = status;
    o.createdAt = kNow;
    o.items = std::move(items);
    return o;
}

}  // namespace

TEST(TicketModel, PillTextAndToneByStatusAndAge) {
    // Ages are in seconds and the tone is chosen from whole minutes. A placed order at 299 s is 4
    // minutes old and amber, at 300 s orange, and at 600 s red. Cooking is given longer: still
    // calm at 10 minutes, orange at 25 and red at 35. A ready order turns red at 5, and a served
    // one is muted at any age tried here.
    struct Case {
        OrderStatus status;
        int64_t age;
        const char *pill;
        TimerTone tone;
    } cases[] = {
        {OrderStatus::placed, 10 * 60, "10:00", TimerTone::red},
        {OrderStatus::placed, 5 * 60 - 1, "04:59", TimerTone::amber},
        {OrderStatus::placed, 5 * 60, "05:00", TimerTone::orange},
        {OrderStatus::pending, 119, "01:59", TimerTone::calm},
        {OrderStatus::preparing, 10 * 60, "10:00", TimerTone::calm},
        {OrderStatus::preparing, 25 * 60, "25:00", TimerTone::orange},
        {OrderStatus::preparing, 35 * 60, "35:00", TimerTone::red},
        {OrderStatus::ready, 4 * 60, "04:00", TimerTone::amber},
        {OrderStatus::ready, 5 * 60, "05:00", TimerTone::red},
        {OrderStatus::outForDelivery, 10 * 60, "10:00", TimerTone::red},
        {OrderStatus::ready, 10 * 60, "10:00", TimerTone::red},
        {OrderStatus::served, 100 * 60, "100:00", TimerTone::muted},
        {OrderStatus::placed, -1, "-1:59", TimerTone::calm},
        {OrderStatus::placed, 425, "07:05", TimerTone::orange},
        {OrderStatus::placed, 125 * 60, "125:00", TimerTone::red},
    };
    for (const Case &c : cases) {
        WaiterOrder o = order(c.status);
        // The age is turned into a creation time before kNow and then measured again, so the
        // subtraction is tested along with the text. A negative age puts the creation time in the
        // future.
        o.createdAt = kNow.addSeconds(-c.age);
        const int64_t age = ticketAgeSeconds(o, kNow);
        EXPECT_EQ(elapsedPillText(age), c.pill) << c.age;
        EXPECT_EQ(timerTone(c.status, ticketAgeMinutes(age)), c.tone) << c.pill;
    }
    EXPECT_TRUE(toneLook(TimerTone::red).pulse);
    EXPECT_TRUE(toneLook(TimerTone::orange).pulse);
    EXPECT_FALSE(toneLook(TimerTone::amber).pulse);
}

// Rush is looked at before a note, a note on an unfinished line before finished cooking, and a
// plain parcel gets its own colour. Since rgb() leaves out the alpha, colour and strength are
// checked separately.
TEST(TicketModel, OutlinePrecedence) {
    const QColor red = QColor::fromRgba(0xFFEF4444);
    WaiterOrder rushNoted = order(OrderStatus::placed, {line(false, false, "no onion")});
    rushNoted.isRush = true;
    // This order is both rushed and noted, and the rush look wins: width 1.4 and alpha 0.55,
    // against 1.0 and 0.40 for the note alone.
    EXPECT_EQ(ticketOutline(rushNoted).colour.rgb(), red.rgb());
    EXPECT_DOUBLE_EQ(ticketOutline(rushNoted).width, 1.4);
    EXPECT_NEAR(ticketOutline(rushNoted).colour.alphaF(), 0.55, 0.01);

    WaiterOrder noted = order(OrderStatus::placed, {line(false, false, "no onion")});
    EXPECT_NEAR(ticketOutline(noted).colour.alphaF(), 0.40, 0.01);
    EXPECT_DOUBLE_EQ(ticketOutline(noted).width, 1.0);

    // The only noted line is done, so its note no longer asks for attention and the all-done green
    // shows.
    WaiterOrder notedDone = order(OrderStatus::preparing, {line(true, false, "no onion")});
    EXPECT_EQ(ticketOutline(notedDone).colour.rgb(), AppColors::neonGreen().rgb());

    WaiterOrder parcel = order(OrderStatus::placed, {line()});
    parcel.orderType = QStringLiteral("Parcel");
    EXPECT_EQ(ticketOutline(parcel).colour.rgb(), QColor::fromRgba(0xFFFB923C).rgb());
}

TEST(TicketModel, TitlesSeatAndZone) {
    // A table number above 0 makes a parcel a table ticket, while a delivery keeps its own title
    // even with table 4 and seat 1 set. Dining stays a table ticket at number 0. Customer names
    // are trimmed, and blank or missing ones fall back to "Counter" for the parcel and "Order" for
    // the pickup.
    struct Case {
        const char *type;
        int64_t table;
        int64_t seat;
        bool pickup, running;
        std::optional<QString> customer;
        const char *title;
        bool zone;
    } cases[] = {
        {"Dining", 0, 0, false, false, {}, "TABLE 00", true},
        {"Dining", 5, 2, false, false, {}, "TABLE 05", true},
        {"Parcel", 3, 0, false, false, {}, "TABLE 03", true},
        {"Parcel", 0, 0, false, false, QStringLiteral("  "), "PARCEL · Counter", false},
        {"Parcel", 0, 0, false, true, QStringLiteral(" Asha "), "RUNNING + · Asha", false},
        {"Delivery", 0, 0, true, false, {}, "PICKUP · Order", false},
        {"Delivery", 4, 1, false, false, QStringLiteral("Ravi"), "DELIVERY · Ravi", false},
    };
    // Zones are looked up by table number.
    const ZoneNames zones{{5, QStringLiteral("Roof")}, {3, QStringLiteral("Hall")}, {4, QStringLiteral("Garden")}};
    for (const Case &c : cases) {
        WaiterOrder o = order(OrderStatus::placed);
        o.orderType = QString::fromUtf8(c.type);
        o.tableNumber = c.table;
        o.seatNumber = c.seat;
        o.isPickup = c.pickup;
        o.isRunningOrder = c.running;
        o.customerName = c.customer;
        const TicketTitle t = ticketTitle(o);
        EXPECT_EQ(t.text, QString::fromUtf8(c.title));
        EXPECT_EQ(t.showsZone, c.zone) << c.title;
        // A seat is given only on tickets that show a zone and have a seat above 0. Table 5 with
        // seat 2 has one; the delivery with seat 1 does not.
        EXPECT_EQ(t.seat.has_value(), c.zone && c.seat > 0) << c.title;
    }
    WaiterOrder o = order(OrderStatus::placed);
    o.tableNumber = 5;
    // The chip puts the zone name in capitals.
    EXPECT_EQ(zoneChipText(o, zones), QStringLiteral("ROOF"));
    EXPECT_FALSE(zoneChipText(o, ZoneNames{{5, QString()}}));
    WaiterOrder counter = order(OrderStatus::placed);
    counter.orderType = QStringLiteral("Parcel");
    // A counter parcel has no table, so it prints no zone even when the map holds an entry under
    // 0.
    EXPECT_FALSE(printZoneName(counter, ZoneNames{{0, QStringLiteral("Hall")}}));
}

TEST(TicketModel, MetaLineInEnglishTwelveHourTime) {
    WaiterOrder o = order(OrderStatus::placed);
    o.createdAt = DateTime::local(2026, 3, 5, 19, 5);
    o.orderType = QStringLiteral("Parcel");
    const QString meta = metaLine(o);
    EXPECT_TRUE(meta.startsWith(QStringLiteral("Parcel · Takeaway · "))) << meta.toStdString();
    // The hour is converted from 19 to 7 PM. Just after midnight the hour 0 must read 12, as the
    // last check shows with 00:07.
    EXPECT_TRUE(meta.contains(QStringLiteral(" · 7:05 PM · #"))) << meta.toStdString();
    o.tableNumber = 3;
    // With a table number the parcel is treated as a table order, the same rule the title follows,
    // so the line no longer opens with its type.
    EXPECT_FALSE(metaLine(o).startsWith(QStringLiteral("Parcel")));
    o.createdAt = DateTime::local(2026, 3, 5, 0, 7);
    EXPECT_TRUE(metaLine(o).contains(QStringLiteral(" 12:07 AM ")));
}

TEST(TicketModel, ProgressByServingModeAndLines) {
    const std::vector<WaiterOrderItem> allDone{line(true), line(true)};
    // A ready order counts served lines, and an order still cooking counts done ones. The same two
    // done lines are therefore 0% here and 100% below.
    const auto readyDone = ticketProgress(order(OrderStatus::ready, allDone));
    EXPECT_EQ(readyDone->caption, "Served");
    EXPECT_EQ(readyDone->percent, 0);
    const auto cookingDone = ticketProgress(order(OrderStatus::preparing, allDone));
    EXPECT_EQ(cookingDone->caption, "All items ready!");
    EXPECT_EQ(cookingDone->percent, 100);
    // Percentages round to the nearest whole number: 1 of 3 is 33.3 and gives 33, while 2 of 3 is
    // 66.7 and gives 67.
    EXPECT_EQ(ticketProgress(order(OrderStatus::preparing, {line(true), line(), line()}))->percent, 33);
    EXPECT_EQ(ticketProgress(order(OrderStatus::preparing, {line(true), line()}))->percent, 50);
    EXPECT_EQ(ticketProgress(order(OrderStatus::preparing, {line(true), line(true), line()}))->percent, 67);
    EXPECT_EQ(ticketProgress(order(OrderStatus::ready, {line(false, true)}))->caption, "All items served!");
    // Without lines there is nothing to divide by, so no progress is returned at all.
    EXPECT_FALSE(ticketProgress(order(OrderStatus::preparing)));
}

TEST(TicketModel, ActionByStatusAndKind) {
    // The target is set only for an action that flips the status. Serving all lines and having no
    // action both leave it empty.
    struct Case {
        OrderStatus status;
        const char *type;
        std::optional<QString> channel;
        bool pickup;
        std::vector<WaiterOrderItem> items;
        const char *label;
        ActionKind kind;
        std::optional<OrderStatus> target;
    } cases[] = {
        {OrderStatus::placed, "Dining", {}, false, {}, "START COOKING", ActionKind::flipStatus, OrderStatus::preparing},
        {OrderStatus::awaitingPayment,
         "Dining",
         {},
         false,
         {},
         "START COOKING",
         ActionKind::flipStatus,
         OrderStatus::preparing},
        {OrderStatus::preparing,
         "Dining",
         {},
         false,
         {line(true), line(), line()},
         "MARK READY (2 left)",
         ActionKind::flipStatus,
         OrderStatus::ready},
        {OrderStatus::preparing,
         "Dining",
         {},
         false,
         {line(true)},
         "MARK READY",
         ActionKind::flipStatus,
         OrderStatus::ready},
        {OrderStatus::preparing,
         "Dining",
         {},
         false,
         {},
         "MARK READY (0 left)",
         ActionKind::flipStatus,
         OrderStatus::ready},
        {OrderStatus::ready, "Dining", {}, false, {}, "SERVE ALL (0 left)", ActionKind::serveAll, {}},
        {OrderStatus::ready,
         "Parcel",
         {},
         false,
         {line(false, true)},
         "COMPLETE ORDER",
         ActionKind::flipStatus,
         OrderStatus::served},
        {OrderStatus::ready,
         "Dining",
         {},
         false,
         {line(true), line(false, true)},
         "SERVE ALL (1 left)",
         ActionKind::serveAll,
         {}},
        {OrderStatus::ready,
         "Delivery",
         QStringLiteral("talabat"),
         false,
         {line()},
         "HANDED TO TALABAT",
         ActionKind::flipStatus,
         OrderStatus::served},
        {OrderStatus::ready,
         "Delivery",
         {},
         false,
         {line()},
         "OUT FOR DELIVERY",
         ActionKind::flipStatus,
         OrderStatus::outForDelivery},
        {OrderStatus::ready, "Delivery", {}, true, {line()}, "READY · PICKUP AT COUNTER", ActionKind::none, {}},
        {OrderStatus::outForDelivery,
         "Delivery",
         {},
         false,
         {},
         "MARK DELIVERED",
         ActionKind::flipStatus,
         OrderStatus::delivered},
        {OrderStatus::served, "Dining", {}, false, {}, "DELIVERED", ActionKind::none, {}},
        {OrderStatus::cancelled, "Dining", {}, false, {}, "DELIVERED", ActionKind::none, {}},
    };
    for (const Case &c : cases) {
        // The type, channel and pickup flag are set after the builder because it leaves them at
        // their defaults.
        WaiterOrder o = order(c.status, c.items);
        o.orderType = QString::fromUtf8(c.type);
        o.channel = c.channel;
        o.isPickup = c.pickup;
        const TicketAction a = ticketAction(o);
        EXPECT_EQ(a.label, QString::fromUtf8(c.label));
        EXPECT_EQ(a.kind, c.kind) << c.label;
        EXPECT_EQ(a.target, c.target) << c.label;
    }
    WaiterOrder munch = order(OrderStatus::ready);
    munch.orderType = QStringLiteral("Delivery");
    munch.channel = QStringLiteral("munchon");
    // The button uses a special spelling for this channel, while the banner title just puts the
    // stored channel name in capitals.
    EXPECT_EQ(ticketAction(munch).label, QString::fromUtf8("HANDED TO MUNCH:ON"));
    EXPECT_EQ(deliveryBannerTitle(munch), QStringLiteral("MUNCHON ORDER"));
    EXPECT_FALSE(riderLine(munch)) << "partners send their own rider";
}

// One order is changed step by step, so each check also shows which field outranks those set
// before it: self-handling beats the assigned rider's name, and pickup removes the rider line
// altogether.
TEST(TicketModel, DeliveryBannerRiderVoiceAndMapsLink) {
    WaiterOrder o = order(OrderStatus::placed);
    o.orderType = QStringLiteral("Delivery");
    EXPECT_EQ(deliveryBannerTitle(o), "DELIVERY ORDER");
    EXPECT_EQ(*riderLine(o), "Assign delivery boy");
    // The rider's name is trimmed before it is shown.
    o.assignedDeliveryBoyName = QStringLiteral(" Sam ");
    EXPECT_EQ(*riderLine(o), "Rider: Sam");
    o.selfHandled = true;
    EXPECT_EQ(*riderLine(o), "We are delivering this");
    o.isPickup = true;
    EXPECT_FALSE(riderLine(o));
    EXPECT_EQ(deliveryBannerTitle(o), "PICKUP ORDER");

    EXPECT_EQ(voiceLabel(o), "waiter voice");
    // This waiter id marks an order placed by the customer; with no id set, the recording is
    // labelled as the waiter's.
    o.waiterId = QStringLiteral("web_customer");
    EXPECT_EQ(voiceLabel(o), "customer voice");

    WaiterOrder voice = order(OrderStatus::placed);
    // A recording alone makes the ticket voice-only. Adding a single line ends that, even though
    // the recording is still there.
    voice.voiceRecordingUrl = QStringLiteral("https://x/v.m4a");
    EXPECT_TRUE(voiceOnly(voice));
    voice.items.push_back(line());
    EXPECT_FALSE(voiceOnly(voice));
}

TEST(TicketModel, PrintTapByPrinterStatus) {
    // A tap during a print is swallowed, so it neither starts a second job nor reports a missing
    // printer. The four states in the loop below all answer that there is no printer, even while
    // one is being connected.
    EXPECT_EQ(printTap(PrinterConnectionStatus::printing), PrintTap::ignore);
    EXPECT_EQ(printTap(PrinterConnectionStatus::connected), PrintTap::print);
    for (auto status : {PrinterConnectionStatus::disconnected, PrinterConnectionStatus::scanning,
                        PrinterConnectionStatus::connecting, PrinterConnectionStatus::error})
        EXPECT_EQ(printTap(status), PrintTap::noPrinter);
}
