/*
 * Checks the bytes EscPosGenerator produces for kitchen tickets and station slips. Tests start
 * from tableOrder(), change the fields of interest and usually pass the order through kot() or
 * slips(), which run the coroutine to its end, then search or compare the returned bytes. Input is
 * often in mixed case or padded with blanks where the expected output is not, so these cases also
 * fix how the generator tidies text. Tickets come out as plain text commands, as text with one
 * drawn row, or as a single picture, and each form has its own checks.
 */
#include "band_reader.h"
#include "core/printer/esc_pos_generator.h"
#include "support/test_support.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

namespace {

// A null station keeps whatever orderLine() set. An empty or blank but non-null string is written
// into the order, so tests can tell a missing station from a blank one.
WaiterOrderItem item(const QString &name, int64_t qty, const QString &station = {}) {
    WaiterOrderItem i = orderLine(name, qty);
    if (!station.isNull()) i.station = station;
    return i;
}

// Returned by value, so each test edits its own copy. The single line has a two-digit quantity, a
// variation, an add-on and a note, so that each of those rows appears on the ticket.
WaiterOrder tableOrder() {
    WaiterOrder o = orderA12();
    o.waiterName = "Ravi";
    o.waiterId = "w1";
    o.createdAt = DateTime::local(2026, 3, 5, 19, 5);
    WaiterOrderItem tikka = item("Paneer Tikka", 12);
    tikka.variationName = "Half";
    AddOn cheese;
    cheese.name = "Extra Cheese";
    tikka.addOns = {cheese};
    tikka.note = "less spicy";
    o.items = {tikka};
    return o;
}

// With zone left at nullopt the ticket has no ZONE row. The paper sets the columns: 32 characters
// on 58 and 48 on 80, and half of that where 1d2111 doubles the character size.
QByteArray kot(const WaiterOrder &order, int paper = 58, std::optional<QString> zone = std::nullopt) {
    return testing_support::runTask(EscPosGenerator::generateKot(order, spiceRoute(paper), zone));
}

QList<StationSlip> slips(const WaiterOrder &order) {
    return testing_support::runTask(EscPosGenerator::generateStationKots(order, spiceRoute(80), std::nullopt));
}

// Pins the entire byte stream, so a changed order of commands fails even when the visible text is
// the same. The first argument of line() holds just the style commands that change at that row; an
// empty one means the row keeps the alignment, weight and size set earlier.
TEST(KitchenTicket, WholeTicketOnNarrowPaper) {
    const QString dashes(32, QLatin1Char('-'));
    QByteArray expected = hex("1b40 1b7400");
    // The banner has 21 characters and double size leaves 16 of the 32 columns, so it breaks after
    // KITCHEN.
    expected += line("1b6131 1b4501 1d2111", "*** KITCHEN");
    expected += line("", "ORDER ***");
    expected += line("1b6130 1b4500 1d2100", dashes);
    // 15 characters, one below the double-size limit of 16, so table and seat stay on one row.
    expected += line("1b6131 1b4501 1d2111", "TABLE 4  SEAT 2");
    // The zone went in as " rooftop " and is trimmed and capitalised. Only the size is reset here,
    // so centring and bold carry over from the destination row.
    expected += line("1d2100", "ZONE: ROOFTOP");
    expected += hex("1b6401");
    expected += line("1b6130 1b4500", "Waiter: Ravi");
    expected += line("", "Time:   05-Mar-2026  7:05 PM");
    expected += line("", "Order#: A12");
    expected += line("", dashes);
    // The quantity is padded to five columns, "12x  " here and "3x   " for a single digit, so
    // names line up. Name, variation and add-on are capitalised, while the note keeps its case and
    // loses the bold.
    expected += line("1b4501", "12x  PANEER TIKKA");
    expected += line("", "    - HALF");
    expected += line("", "    + EXTRA CHEESE");
    expected += line("1b4500", "    * less spicy");
    expected += line("", dashes);
    expected += line("1b6131 1b4501", "TOTAL ITEMS: 12");
    // The feed comes before the cut because the blade sits beyond the print head; without it the
    // last rows would still be inside the printer.
    expected += hex("1b6403 0a0a0a0a0a 1d5630");
    // Compared as spaced hex so that a failure shows readable bytes in place of control
    // characters.
    EXPECT_EQ(kot(tableOrder(), 58, QString(" rooftop ")).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

// Double size leaves 24 columns on this paper, so the 21-character banner needs no break.
TEST(KitchenTicket, WideBannersFitOneLineOnWidePaper) {
    const QByteArray bytes = kot(tableOrder(), 80);
    EXPECT_TRUE(bytes.startsWith(hex("1b40 1b7400") + line("1b6131 1b4501 1d2111", "*** KITCHEN ORDER ***")));
    EXPECT_TRUE(hasLine(bytes, QString(48, QLatin1Char('-'))));
    EXPECT_FALSE(bytes.contains("ZONE:"));
}

// Five of the 32 columns belong to the quantity, leaving 27 for the name. CHICKEN & MUSHROOM
// STROGANOFF would need 29, so it breaks before the last word; STROGANOFF WITH BUTTERED RICE would
// need 29 too, so RICE moves down. The HTML entity prints as a plain ampersand, and a note of
// blanks gives no note row.
TEST(KitchenTicket, NamesWrapUnderTheQuantity) {
    WaiterOrder order = tableOrder();
    order.items = {item("Chicken &amp; Mushroom Stroganoff With Buttered Rice", 3)};
    order.items[0].note = "  ";
    const QByteArray bytes = kot(order, 58);
    EXPECT_TRUE(hasLine(bytes, "3x   CHICKEN & MUSHROOM"));
    EXPECT_TRUE(hasLine(bytes, "     STROGANOFF WITH BUTTERED"));
    EXPECT_TRUE(hasLine(bytes, "     RICE"));
    EXPECT_FALSE(bytes.contains("    * "));
    EXPECT_TRUE(hasLine(bytes, "TOTAL ITEMS: 3"));
}

// One order and the heading it must produce. An empty channel means the order's channel is left
// untouched, not set to an empty string.
struct DestinationCase {
    QString orderType;
    int64_t table, seat;
    bool pickup;
    QString channel;
    QString expected;
};

class KitchenDestination : public ::testing::TestWithParam<DestinationCase> {};

// The table number matters as well as the order type: a parcel with a table is announced by that
// table plus a PACK banner, one without is a takeaway. The zone follows the same split, so a zone
// passed in for a delivery or takeaway is dropped.
TEST_P(KitchenDestination, BannerNamesWhereTheOrderGoes) {
    const DestinationCase &c = GetParam();
    WaiterOrder order = tableOrder();
    order.orderType = c.orderType;
    order.tableNumber = c.table;
    order.seatNumber = c.seat;
    order.isPickup = c.pickup;
    if (!c.channel.isEmpty()) order.channel = c.channel;
    const QByteArray bytes = kot(order, 80, QString("Garden"));
    EXPECT_TRUE(hasLine(bytes, c.expected)) << bytes.toStdString();
    const bool zoneShown = c.orderType == "Dining" || (c.orderType == "Parcel" && c.table != 0);
    EXPECT_EQ(bytes.contains("ZONE: GARDEN"), zoneShown);
    EXPECT_EQ(bytes.contains("** PARCEL - PACK **"), c.orderType == "Parcel" && c.table != 0);
}

// Seat 0 prints no seat, yet table 0 still prints as TABLE 0 for dining. For deliveries the pickup
// flag or a channel name replaces the general heading.
INSTANTIATE_TEST_SUITE_P(Cases, KitchenDestination,
                         ::testing::Values(DestinationCase{"Dining", 4, 0, false, "", "TABLE 4"},
                                           DestinationCase{"Dining", 4, 2, false, "", "TABLE 4  SEAT 2"},
                                           DestinationCase{"Dining", 0, 0, false, "", "TABLE 0"},
                                           DestinationCase{"Parcel", 7, 0, false, "", "TABLE 7"},
                                           DestinationCase{"Parcel", 0, 0, false, "", "PARCEL - TAKEAWAY"},
                                           DestinationCase{"Delivery", 0, 0, false, "", "DELIVERY ORDER"},
                                           DestinationCase{"Delivery", 0, 0, true, "", "PICKUP ORDER"},
                                           DestinationCase{"Delivery", 0, 0, false, "talabat", "TALABAT ORDER"}));

// TABLE 120  SEAT 10 takes 18 characters, over the 16 of narrow double-size text but within the 24
// of wide paper. Wrapping rejoins words with one space, so the double space is lost, and the
// second row first goes back to the left edge with 1b240000.
TEST(KitchenTicket, DestinationTooWideForNarrowPaperIsWrapped) {
    WaiterOrder order = tableOrder();
    order.tableNumber = 120;
    order.seatNumber = 10;
    const QByteArray bytes = kot(order, 58);
    EXPECT_TRUE(bytes.contains(hex("1c2e") + "TABLE 120 SEAT\n" + hex("1b240000 1c2e") + "10\n"));
    EXPECT_TRUE(hasLine(kot(order, 80), "TABLE 120  SEAT 10"));
}

// On this delivery ticket waiterName appears under Partner rather than Waiter, and the PIN loses
// its surrounding blanks.
TEST(KitchenTicket, PartnerDeliveryRows) {
    WaiterOrder order = tableOrder();
    order.orderType = "Delivery";
    order.tableNumber = 0;
    order.channel = "talabat";
    order.channelOrderId = "T-991";
    order.pickupPin = " 4821 ";
    order.customerName = "Asha";
    order.customerPhone = "0501234567";
    order.deliveryAddress = "Villa 12, Al Barsha";
    order.isRunningOrder = true;
    const QByteArray bytes = kot(order, 80);
    EXPECT_TRUE(hasLine(bytes, "# T-991"));
    EXPECT_TRUE(hasLine(bytes, "PICKUP PIN  4821"));
    EXPECT_TRUE(bytes.contains(hex("1d2100 1c2e") + "Customer: Asha\n"));
    EXPECT_TRUE(bytes.contains(hex("1b4500 1c2e") + "Phone: 0501234567\n"));
    EXPECT_TRUE(hasLine(bytes, "Addr: Villa 12, Al Barsha"));
    EXPECT_TRUE(hasLine(bytes, "** PACK FOR DELIVERY **"));
    EXPECT_TRUE(hasLine(bytes, "** RUNNING ORDER **"));
    EXPECT_TRUE(hasLine(bytes, "Partner: Ravi"));
    // The checks above say nothing about sequence, so the order of rows is compared through their
    // positions.
    EXPECT_LT(bytes.indexOf("# T-991"), bytes.indexOf("PICKUP PIN"));
    EXPECT_LT(bytes.indexOf("Addr:"), bytes.indexOf("PACK FOR DELIVERY"));

    // channelOrderId is still T-991, so an aggregatorRef that is present wins over it even when
    // empty. The search for "# " cannot hit the order number row, where a colon follows the sign.
    order.aggregatorRef = "";  // present but empty: no reference line
    EXPECT_FALSE(kot(order, 80).contains("# "));
}

// Stations are grouped after trimming and capitalising, so " bar" and "Bar " share a slip with 2 +
// 3 = 5 items, and the line without a station falls to KITCHEN. Slips follow the first appearance
// of each station: the beer joins slip 1 although the dal stands before it.
TEST(KitchenTicket, StationSlipsFollowTheFirstLineOfEachStation) {
    WaiterOrder order = tableOrder();
    order.items = {item("Mojito", 2, " bar"), item("Dal", 1), item("Beer", 3, "Bar ")};
    const QList<StationSlip> got = slips(order);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].station, "BAR");
    EXPECT_EQ(got[1].station, "KITCHEN");
    EXPECT_TRUE(hasLine(got[0].bytes, "COUNTER: BAR"));
    EXPECT_TRUE(hasLine(got[0].bytes, "PART 1 OF 2"));
    EXPECT_TRUE(hasLine(got[0].bytes, "TOTAL ITEMS: 5"));
    EXPECT_LT(got[0].bytes.indexOf("MOJITO"), got[0].bytes.indexOf("BEER"));
    EXPECT_TRUE(hasLine(got[1].bytes, "COUNTER: KITCHEN"));
    EXPECT_TRUE(hasLine(got[1].bytes, "PART 2 OF 2"));
    EXPECT_TRUE(hasLine(got[1].bytes, "TOTAL ITEMS: 1"));
    EXPECT_TRUE(hasLine(got[1].bytes, "Order#: A12"));
}

// PART appears only when there is more than one slip, and COUNTER is left out when the sole slip
// is the kitchen's. An order with no lines still yields one kitchen slip with a total of 0, not an
// empty list.
TEST(KitchenTicket, OneStationSlipsAndTheEmptyOrder) {
    WaiterOrder grill = tableOrder();
    grill.items = {item("Kebab", 1, "grill"), item("Tikka", 1, "GRILL")};
    QList<StationSlip> got = slips(grill);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(hasLine(got[0].bytes, "COUNTER: GRILL"));
    EXPECT_FALSE(got[0].bytes.contains("PART "));

    WaiterOrder kitchen = tableOrder();
    kitchen.items = {item("Dal", 1), item("Rice", 2, "  ")};
    got = slips(kitchen);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].station, "KITCHEN");
    EXPECT_FALSE(got[0].bytes.contains("COUNTER:"));
    EXPECT_FALSE(got[0].bytes.contains("PART "));

    WaiterOrder empty = tableOrder();
    empty.items.clear();
    got = slips(empty);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].station, "KITCHEN");
    EXPECT_FALSE(got[0].bytes.contains("COUNTER:"));
    EXPECT_TRUE(hasLine(got[0].bytes, "TOTAL ITEMS: 0"));
}

// One character outside ASCII in the name, even a middle dot, makes the entire ticket a picture.
// An Arabic nameAr is treated differently: the ticket stays text and just that row is drawn.
TEST(KitchenTicket, NonAsciiTextsTurnTheTicketIntoAPicture) {
    WaiterOrder accented = tableOrder();
    accented.items[0].name = QString::fromUtf8("Cr\u00e8me Br\u00fbl\u00e9e");
    WaiterOrder dotted = tableOrder();
    dotted.items[0].name = QString::fromUtf8("Fish \u00b7 Chips");
    for (const WaiterOrder &order : {accented, dotted}) {
        const QByteArray bytes = kot(order, 80);
        EXPECT_TRUE(bytes.startsWith(hex("1b40 1b6131 1c2e 1b3310")));
        // The line spacing set by 1b33 at the start is put back by 1b32 before the feed, which
        // would otherwise advance the paper by the wrong amount.
        EXPECT_TRUE(bytes.endsWith(hex("1b32 1b6403 0a0a0a0a0a 1d5630")));
        const QList<BandRun> runs = readBandRuns(bytes);
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].width, 576);
    }

    WaiterOrder arabic = tableOrder();
    arabic.items[0].nameAr = QString::fromUtf8("\u0628\u0627\u0646\u064a\u0631 \u062a\u0643\u0627");
    const QByteArray bytes = kot(arabic, 58);
    EXPECT_TRUE(bytes.startsWith(hex("1b40 1b7400")));
    const QList<BandRun> runs = readBandRuns(bytes);
    ASSERT_EQ(runs.size(), 1);
    // The eight bytes ahead of the picture are right alignment, bold off and 1c2e: 3 + 3 + 2.
    EXPECT_EQ(bytes.mid(runs[0].start - 8, 8), hex("1b6132 1b4500 1c2e"));
    EXPECT_LE(runs[0].width, 376);
    // Both bounds together place the drawn row between the item's name and its variation.
    EXPECT_LT(bytes.indexOf("PANEER TIKKA"), runs[0].start);
    EXPECT_GT(bytes.indexOf("- HALF"), runs[0].start);
}

// The flag picks the separator: a hyphen when false, a middle dot when true. The dot is outside
// ASCII, so it suits a drawn ticket and not a text one.
TEST(KitchenTicket, DestinationTexts) {
    WaiterOrder order = tableOrder();
    EXPECT_EQ(kitchen_ticket::destination(order, false), "TABLE 4  SEAT 2");
    order.orderType = "Parcel";
    order.tableNumber = 0;
    EXPECT_EQ(kitchen_ticket::destination(order, false), "PARCEL - TAKEAWAY");
    EXPECT_EQ(kitchen_ticket::destination(order, true), QString::fromUtf8("PARCEL \u00b7 TAKEAWAY"));
}

// The en dash becomes a hyphen before the ticket is tested for ASCII. In the other order this name
// would turn the whole ticket into a picture and the text row would not be found.
TEST(KitchenTicket, WaiterNameIsCleanedBeforeTheAsciiTest) {
    WaiterOrder order = tableOrder();
    order.waiterName = QString::fromUtf8("Ravi \u2013 Floor 2");
    const QByteArray bytes = kot(order, 80);
    EXPECT_TRUE(hasLine(bytes, "Waiter: Ravi - Floor 2"));
}

}  // namespace

namespace {

// The item name ends in 200 characters without a blank and the waiter's name has no blank at all,
// so breaking at spaces is not enough and words have to be split.
TEST(KitchenTicket, AbsurdlyLongTextsNeverOverflowTheLine) {
    WaiterOrder order = tableOrder();
    order.items[0].name = QString("Paneer ").repeated(300) + QString(200, QLatin1Char('X'));
    order.items[0].note = QString("no onion ").repeated(500);
    order.waiterName = QString(300, QLatin1Char('R'));
    const QByteArray bytes = kot(order, 58);
    for (const QByteArray &l : bytes.split('\n')) {
        // Text begins after the last 1c2e of a row, and those two bytes are taken off the length.
        // Rows without that marker are passed over.
        const qsizetype text = l.lastIndexOf("\x1c\x2e");
        const bool wide = l.contains("\x1d\x21\x11");
        if (text >= 0) {
            EXPECT_LE(l.size() - text - 2, wide ? 16 : 32) << l.toStdString();
        }
    }
    EXPECT_TRUE(hasLine(bytes, "TOTAL ITEMS: 12"));
}

// The note holds the byte sequences for a cut and a printer reset. Control bytes become spaces, so
// the letters behind them print as text and the counts of 1 are the ticket's own reset and cut.
TEST(KitchenTicket, CommandBytesInANoteDoNotCutThePaper) {
    WaiterOrder order = tableOrder();
    order.items[0].note = QString::fromLatin1("extra\x1dV0hot\x1b@");
    const QByteArray bytes = kot(order, 80);
    EXPECT_TRUE(hasLine(bytes, "    * extra V0hot @"));
    EXPECT_EQ(bytes.count(hex("1d5630")), 1);
    EXPECT_EQ(bytes.count(hex("1b40")), 1);
}

// The accent forces the drawn form, and 20,000 repeats of 16 characters give a note of 320,000.
// The exception travels out through the coroutine and runTask(), so no shortened ticket is
// returned.
TEST(KitchenTicket, DrawnTicketTooTallToPrintFailsClearly) {
    WaiterOrder order = tableOrder();
    order.items[0].name = QString::fromUtf8("Cr\u00e8me");
    order.items[0].note = QString("no onion please ").repeated(20000);
    EXPECT_THROW(kot(order, 80), std::invalid_argument);
}

}  // namespace
