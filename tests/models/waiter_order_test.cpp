/*
 * Checks the WaiterOrder record: its map form in both directions, and the labels, totals and links
 * derived from it. fullOrder and naanLine supply records with the optional fields filled, and the
 * map tests compare them with orders that hold almost nothing. The reader mixes strict and lenient
 * fields, so one odd value may throw, fall back or be skipped depending on its key. Tests that
 * depend on the current time hold a ScopedManualClock, which keeps DateTime::now() the same
 * between the call and the comparison.
 */
#include "models/waiter_order.h"

#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Compares keys without their values or order. A set also reports an unexpected extra key, which a
// list of contains checks would miss.
QSet<QString> keySet(const QVariantMap &m) {
    return QSet<QString>(m.keyBegin(), m.keyEnd());
}

// One line with its optional parts filled, so it writes the longest set of line keys. The numbers
// also serve the totals: (40 + 5) x 3 = 135, because the add-on price counts once per piece.
WaiterOrderItem naanLine() {
    return WaiterOrderItem{.menuItemId = "m1",
                           .name = "Naan",
                           .price = 40,
                           .quantity = 3,
                           .isVeg = true,
                           .variationName = "Butter",
                           .note = "crisp",
                           .addOns = {AddOn{.id = "a1", .name = "Garlic", .price = 5}},
                           .comboComponents = {"Dal"},
                           .nameAr = "نان",
                           .station = "Tandoor",
                           .isDone = true,
                           .isServed = true};
}

// Every field holds a value other than its default.
WaiterOrder fullOrder() {
    // A few values are picked for later checks. createdAt ends on a millisecond and updatedAt has
    // 250 microseconds, which show the two text lengths of a date. The second line, 2 x 15 = 30,
    // makes the subtotal a sum over lines. A new field of the record belongs here too, or its
    // round trip stays untested.
    return WaiterOrder{
        .id = "WO-1709627829120",
        .restaurantId = "uid-1",
        .tableNumber = 4,
        .seatNumber = 2,
        .waiterName = "Ravi",
        .waiterId = "staff-7",
        .items = {naanLine(), WaiterOrderItem{.name = "Tea", .price = 15, .quantity = 2, .isVeg = false}},
        .status = OrderStatus::outForDelivery,
        .createdAt = DateTime::local(2024, 3, 5, 14, 7, 9, 120),
        .updatedAt = DateTime::local(2024, 3, 5, 14, 9, 0, 0, 250),
        .note = "birthday",
        .orderType = "Delivery",
        .customerName = "Meera",
        .customerPhone = "98765",
        .deliveryAddress = "12 MG Road",
        .deliveryLat = 12.9716,
        .deliveryLng = 77.5946,
        .assignedDeliveryBoyId = "r1",
        .assignedDeliveryBoyName = "Arun",
        .driverLat = 12.97,
        .driverLng = 77.59,
        .deliveryCharge = 30,
        .paymentMethod = "COD",
        .collectedAmount = 250,
        .deliveredAt = DateTime::local(2024, 3, 5, 15, 0),
        .collectionVerified = true,
        .deliveryOtp = "4821",
        .pickupPin = "77",
        .selfHandled = true,
        .pickedUpAt = DateTime::local(2024, 3, 5, 14, 30),
        .onTheWayAt = DateTime::local(2024, 3, 5, 14, 31),
        .isRush = true,
        .voiceRecordingUrl = "https://example.org/v.m4a",
        .voiceRecordingDurationMs = 5300,
        .orderNumber = "0042",
        .cancelReason = "late",
        .cancelledBy = "owner",
        .cancelledAt = DateTime::local(2024, 3, 5, 16, 0),
        .billNumber = "INV-9",
        .isPickup = true,
        .parentOrderId = "WO-1",
        .closeBatchId = "CB-1",
        .channel = "talabat",
        .channelOrderId = "T-1",
        .aggregatorRef = "884",
        .kotPrintedBy = "device-1",
        .splitCash = 100,
        .splitCard = 150,
        .isRunningOrder = true,
        .deliveryEtaMinutes = 35,
        .acceptedAt = DateTime::local(2024, 3, 5, 14, 8),
        .rejectReason = "closed",
    };
}

// --- map form ---------------------------------------------------------------------------

TEST(WaiterOrderMapTest, FullOrderRoundTrips) {
    const WaiterOrder order = fullOrder();
    const QVariantMap map = order.toMap();
    EXPECT_EQ(WaiterOrder::fromMap(map), order);
    EXPECT_EQ(map.value("status"), QVariant("outForDelivery"));
    // The fraction has three digits when the time ends on a whole millisecond and six when it does
    // not. Microseconds survive this form, unlike in the box form of the settings record.
    EXPECT_EQ(map.value("createdAt"), QVariant("2024-03-05T14:07:09.120"));
    EXPECT_EQ(map.value("updatedAt"), QVariant("2024-03-05T14:09:00.000250"));
    // Integers must go out as 64-bit values. Comparing the meta type catches a plain int, which
    // would still convert to the same number.
    EXPECT_EQ(map.value("tableNumber").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(map.value("voiceRecordingDurationMs").metaType(), QMetaType::fromType<qlonglong>());
    // The full set has 52 keys. Adding, renaming or dropping one changes what other readers of the
    // map see, so the list is written out here instead of being derived from the code under test.
    // The outer parentheses protect the commas inside the braces from the macro.
    EXPECT_EQ(keySet(map), (QSet<QString>{"id",
                                          "restaurantId",
                                          "tableNumber",
                                          "seatNumber",
                                          "waiterName",
                                          "waiterId",
                                          "items",
                                          "status",
                                          "createdAt",
                                          "updatedAt",
                                          "note",
                                          "orderType",
                                          "customerName",
                                          "customerPhone",
                                          "deliveryAddress",
                                          "deliveryLat",
                                          "deliveryLng",
                                          "assignedDeliveryBoyId",
                                          "assignedDeliveryBoyName",
                                          "driverLat",
                                          "driverLng",
                                          "deliveryCharge",
                                          "paymentMethod",
                                          "collectedAmount",
                                          "deliveredAt",
                                          "collectionVerified",
                                          "deliveryOtp",
                                          "pickupPin",
                                          "selfHandled",
                                          "pickedUpAt",
                                          "onTheWayAt",
                                          "isRush",
                                          "voiceRecordingUrl",
                                          "voiceRecordingDurationMs",
                                          "orderNumber",
                                          "cancelReason",
                                          "cancelledBy",
                                          "cancelledAt",
                                          "billNumber",
                                          "isPickup",
                                          "parentOrderId",
                                          "closeBatchId",
                                          "channel",
                                          "channelOrderId",
                                          "aggregatorRef",
                                          "kotPrintedBy",
                                          "splitCash",
                                          "splitCard",
                                          "isRunningOrder",
                                          "deliveryEtaMinutes",
                                          "acceptedAt",
                                          "rejectReason"}));
    EXPECT_EQ(keySet(map.value("items").toList().at(0).toMap()),
              (QSet<QString>{"menuItemId", "name", "price", "quantity", "isVeg", "variationName", "note", "addOns",
                             "comboComponents", "nameAr", "station", "isDone", "isServed"}));
}

// Twelve of the 52 keys are written even when they hold nothing; the other 40 appear only when
// they have something to say. For a line it is 7 of 13.
TEST(WaiterOrderMapTest, NewOrderWritesOnlyTheAlwaysKeys) {
    ScopedManualClock clock;
    // The line has nameAr and station set to empty texts. These two are left out of the map when
    // empty, unlike customerName further down, which is written as "".
    WaiterOrder order{.id = "WO-1", .items = {WaiterOrderItem{.name = "Tea", .nameAr = "", .station = ""}}};
    const QVariantMap map = order.toMap();
    EXPECT_EQ(keySet(map), (QSet<QString>{"id", "restaurantId", "tableNumber", "seatNumber", "waiterName", "waiterId",
                                          "items", "status", "createdAt", "updatedAt", "note", "orderType"}));
    // An unset note is present as an explicit null and not as an invalid value, so a reader can
    // tell that the key was written.
    EXPECT_EQ(map.value("note").metaType(), QMetaType::fromType<std::nullptr_t>());
    EXPECT_EQ(map.value("status"), QVariant("pending"));

    const QVariantMap line = map.value("items").toList().at(0).toMap();
    EXPECT_EQ(keySet(line),
              (QSet<QString>{"menuItemId", "name", "price", "quantity", "isVeg", "variationName", "note"}));
    EXPECT_TRUE(line.value("variationName").isNull());

    // Empty texts are values: written when set, even when empty.
    order.customerName = "";
    // Amounts are written only when above zero, so both the negative charge and the zero cash part
    // leave no key behind.
    order.deliveryCharge = -5;
    order.splitCash = 0;
    const QVariantMap withEmpty = order.toMap();
    EXPECT_EQ(withEmpty.value("customerName"), QVariant(""));
    EXPECT_FALSE(withEmpty.contains("deliveryCharge"));
    EXPECT_FALSE(withEmpty.contains("splitCash"));

    // What does not come back as written.
    WaiterOrder read = WaiterOrder::fromMap(withEmpty);
    // The negative charge comes back as 0 and the two empty texts as none, since nothing was
    // written for them. Putting those three values back by hand and then comparing the whole order
    // proves that nothing else was lost.
    EXPECT_EQ(read.deliveryCharge, 0);
    EXPECT_FALSE(read.items[0].station);
    EXPECT_FALSE(read.items[0].nameAr);
    read.deliveryCharge = -5;
    read.items[0].station = "";
    read.items[0].nameAr = "";
    EXPECT_EQ(read, order);
}

TEST(WaiterOrderMapTest, EmptyMapReadsAsADefaultOrder) {
    // Two fields of the result are compared with DateTime::now() afterwards. With a running clock
    // the two readings could differ by microseconds.
    ScopedManualClock clock;
    const WaiterOrder o = WaiterOrder::fromMap({});
    EXPECT_EQ(o.id, "");
    EXPECT_EQ(o.restaurantId, "");
    EXPECT_EQ(o.tableNumber, 0);
    EXPECT_EQ(o.seatNumber, 0);
    // The name falls back to "Waiter" and not to an empty text. placedByShort later treats that
    // word as "no real name".
    EXPECT_EQ(o.waiterName, "Waiter");
    EXPECT_TRUE(o.items.empty());
    EXPECT_EQ(o.status, OrderStatus::pending);
    EXPECT_EQ(o.createdAt, DateTime::now());
    EXPECT_EQ(o.updatedAt, DateTime::now());
    EXPECT_EQ(o.orderType, "Dining");
    EXPECT_FALSE(o.collectionVerified || o.selfHandled || o.isRush || o.isPickup || o.isRunningOrder);
    EXPECT_EQ(o.deliveryCharge, 0);
    EXPECT_FALSE(o.orderNumber || o.note || o.deliveredAt || o.deliveryEtaMinutes);
}

// Collects the rules for odd input. Dates and order numbers of the wrong type turn into none,
// whole numbers accept reals, some flags ignore bad values while others throw, and broken list
// entries are skipped.
TEST(WaiterOrderMapTest, ReaderRules) {
    // Besides the date fallbacks, the comparison of two separately read orders further down needs
    // a still clock, since both take their times from it.
    ScopedManualClock clock;
    const DateTime local = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
    struct DateCase {
        const char *what;
        QVariant value;
        std::optional<DateTime> want;
    };
    // The UTC text 08:37:09 and the local 14:07:09 are the same moment only at an offset of +5:30,
    // so the tests have to run in that time zone. The whole number 1709627829120 is that very
    // moment in epoch milliseconds and is still not accepted as a date.
    const DateCase dates[] = {
        {"timestamp", QVariant::fromValue(cloud::Timestamp::fromDateTime(local)), local},
        {"date-time value", QVariant::fromValue(local.toUtc()), local},
        {"local text", "2024-03-05T14:07:09.120", local},
        {"text in UTC", "2024-03-05T08:37:09.120Z", local},
        {"unparsable text", "soon", std::nullopt},
        {"whole number", qlonglong(1709627829120), std::nullopt},
        {"flag", true, std::nullopt},
    };
    for (const auto &c : dates) {
        // The same value goes in under both keys to show the two outcomes of an unreadable date:
        // the optional deliveredAt becomes none, while createdAt, which must have a value, takes
        // the current time.
        const WaiterOrder o = WaiterOrder::fromMap({{"createdAt", c.value}, {"deliveredAt", c.value}});
        EXPECT_EQ(o.deliveredAt, c.want) << c.what;
        EXPECT_EQ(o.createdAt, c.want.value_or(DateTime::now())) << c.what;
        // Also holds for input given in UTC: the reader converts it to local time, so code that
        // prints these dates need not convert them again.
        EXPECT_FALSE(o.createdAt.isUtc()) << c.what;
    }

    // A number is cut to a whole and padded to four digits: 42 gives "0042" and 7.9 gives "0007",
    // while 12345 is left at five. A text is taken as it stands, so "42" stays "42" and "" stays
    // an empty value. A flag or a list gives none without throwing.
    const std::pair<QVariant, std::optional<QString>> numbers[] = {
        {42, "0042"}, {7.9, "0007"},        {qlonglong(12345), "12345"},    {"42", "42"},
        {"", ""},     {true, std::nullopt}, {QVariantList{}, std::nullopt},
    };
    for (const auto &[value, want] : numbers)
        EXPECT_EQ(WaiterOrder::fromMap({{"orderNumber", value}}).orderNumber, want) << value.typeName();

    EXPECT_EQ(WaiterOrder::fromMap({{"tableNumber", 3.0}, {"seatNumber", 2.9}}).tableNumber, 3);
    EXPECT_EQ(WaiterOrder::fromMap({{"seatNumber", 2.9}}).seatNumber, 2);
    // Fractions are cut, not rounded: 35.6 minutes read as 35.
    EXPECT_EQ(WaiterOrder::fromMap({{"deliveryEtaMinutes", 35.6}}).deliveryEtaMinutes, 35);
    // selfHandled and isPickup accept only a real true; any other type tried here counts as false.
    // isRush and collectionVerified are stricter and throw, as the failing list below shows. Keep
    // the two groups apart when changing the reader.
    EXPECT_FALSE(WaiterOrder::fromMap({{"selfHandled", "true"}}).selfHandled);
    EXPECT_FALSE(WaiterOrder::fromMap({{"isPickup", 1}}).isPickup);
    EXPECT_TRUE(WaiterOrder::fromMap({{"isPickup", true}}).isPickup);
    // An unknown status word reads as pending. A status that is not text at all is refused
    // instead.
    EXPECT_EQ(WaiterOrder::fromMap({{"status", "Placed"}}).status, OrderStatus::pending);
    EXPECT_EQ(WaiterOrder::fromMap({{"status", "ready"}}).status, OrderStatus::ready);
    EXPECT_EQ(WaiterOrder::fromMap({{"deliveryCharge", 25}}).deliveryCharge, 25.0);
    // Keys the order service adds are not part of the record.
    EXPECT_EQ(WaiterOrder::fromMap({{"billedTotal", "x"}, {"billedAt", 5}}), WaiterOrder::fromMap({}));

    // The text "junk" among the items and the 1 among the add-ons are not maps, so they are
    // skipped and the entries next to them still load. The kept add-on shows its numeric id turned
    // into the text "3".
    const WaiterOrder withLines = WaiterOrder::fromMap(
        {{"items",
          QVariantList{QVariantMap{{"quantity", 2.0}, {"addOns", QVariantList{QVariantMap{{"id", 3}}, 1}}}, "junk"}}});
    // The lines below take the first item, so the test stops here if the reader returned none or
    // kept the junk entry.
    ASSERT_EQ(withLines.items.size(), 1u);
    const WaiterOrderItem &line = withLines.items[0];
    EXPECT_EQ(line, (WaiterOrderItem{.name = "Item", .quantity = 2, .addOns = {AddOn{.id = "3"}}}));

    // Each order map has one key, so firstKey names the case. The last three show that a bad value
    // inside a line fails the whole order, although an entry that is not a line at all is merely
    // skipped.
    const QVariantMap failing[] = {
        {{"id", 5}},
        {{"tableNumber", "4"}},
        {{"status", 3}},
        {{"items", "none"}},
        {{"deliveryLat", "12.9"}},
        {{"deliveryCharge", "30"}},
        {{"voiceRecordingDurationMs", "5300"}},
        {{"isRush", "yes"}},
        {{"collectionVerified", 1}},
        {{"customerName", 5}},
        {{"kotPrintedBy", true}},
        {{"items", QVariantList{QVariantMap{{"isDone", "yes"}}}}},
        {{"items", QVariantList{QVariantMap{{"quantity", "2"}}}}},
        {{"items", QVariantList{QVariantMap{{"station", 1}}}}},
    };
    for (const auto &m : failing) EXPECT_THROW(WaiterOrder::fromMap(m), MapReadError) << m.firstKey().toStdString();
}

// --- derived values ---------------------------------------------------------------------

TEST(WaiterOrderTest, LineValues) {
    // The variation is joined to the name with " - ", and each combo part gets a leading "- ".
    const WaiterOrderItem line = naanLine();
    EXPECT_DOUBLE_EQ(line.total(), 135);
    EXPECT_EQ(line.displayName(), "Naan - Butter");
    EXPECT_EQ(line.comboComponentsLine(), "- Dal");
    // A given false counts as a change, so isDone switches off while isServed, which was not
    // given, stays true.
    const WaiterOrderItem toggled = line.copyWith({.quantity = 1, .isDone = false});
    EXPECT_EQ(toggled.quantity, 1);
    EXPECT_FALSE(toggled.isDone);
    EXPECT_TRUE(toggled.isServed);
    EXPECT_EQ(toggled.note, line.note);
}

TEST(WaiterOrderTest, TotalsAndCounts) {
    const WaiterOrder o = fullOrder();
    EXPECT_DOUBLE_EQ(o.subtotal(), 135 + 30);
    // Counts pieces and not lines: 3 naan and 2 tea make 5, although the order has two items.
    EXPECT_EQ(o.itemCount(), 5);
    EXPECT_TRUE(o.isAggregator());
    EXPECT_TRUE(o.isAssigned());
    // An empty rider id counts as no rider, the same as none.
    EXPECT_FALSE(WaiterOrder{.assignedDeliveryBoyId = ""}.isAssigned());
    // A parcel belongs to the counter only when it has no table. The same order type with table 3
    // is not a counter parcel.
    EXPECT_TRUE((WaiterOrder{.tableNumber = 0, .orderType = "Parcel"}.isCounterParcel()));
    EXPECT_FALSE((WaiterOrder{.tableNumber = 3, .orderType = "Parcel"}.isCounterParcel()));
}

// Even an empty change moves updatedAt to the current time, so copyWith cannot be used for a plain
// copy. Setting the old time back on the copy and comparing shows that this is the only field
// touched.
TEST(WaiterOrderTest, CopyWithAlwaysStampsTheChange) {
    ScopedManualClock clock;
    const WaiterOrder o = fullOrder();
    const WaiterOrder same = o.copyWith({});
    EXPECT_EQ(same.updatedAt, DateTime::now());
    EXPECT_EQ(same.orderNumber, o.orderNumber);
    WaiterOrder back = same;
    back.updatedAt = o.updatedAt;
    EXPECT_EQ(back, o);
    // An empty list given on purpose clears the items, while a list that is not given keeps them.
    // The optional around the vector makes that difference.
    const WaiterOrder renumbered = o.copyWith({.items = std::vector<WaiterOrderItem>{}, .orderNumber = "0100"});
    EXPECT_TRUE(renumbered.items.empty());
    EXPECT_EQ(renumbered.orderNumber, "0100");
}

// The stored number wins if it is not empty. Otherwise the id is used: one longer than four
// characters is cut to its last four and put in capitals ("...829a1b" gives "9A1B"), while one of
// four or fewer is shown unchanged, so "abcd" keeps its small letters.
TEST(WaiterOrderTest, DisplayOrderNumber) {
    struct Case {
        QString id;
        std::optional<QString> number;
        QString want;
    };
    const Case cases[] = {
        {"abc", "", "abc"},
        {"abc", std::nullopt, "abc"},
        {"WO-1709627829a1b", std::nullopt, "9A1B"},
        {"x9a1b", "0042", "0042"},
        {"WO-1709627829120", std::nullopt, "9120"},
        {"abcd", std::nullopt, "abcd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ((WaiterOrder{.id = c.id, .orderNumber = c.number}.displayOrderNumber()), c.want)
            << c.id.toStdString();
}

// The cases follow the order in which the label is decided: pickup first, then for a delivery the
// partner reference, the channel order id and the customer's name, then parcels, then tables.
// Texts are trimmed, and a part left blank is dropped together with its dot.
TEST(WaiterOrderTest, WhereLabel) {
    struct Case {
        const char *what;
        WaiterOrder order;
        QString want;
    };
    const QString dot = QStringLiteral(" \u00B7 ");
    // A reference of a single space still blocks the channel order id and then prints nothing,
    // which leaves "Delivery". Only a reference that is not set lets the channel order id through.
    // A parcel with a table shows the table, and table numbers of zero or below read as "Dine-in".
    const Case cases[] = {
        {"pickup with a name",
         {.orderType = "Delivery", .customerName = " Meera ", .isPickup = true},
         "Pickup" + dot + "Meera"},
        {"partner reference", {.orderType = "Delivery", .aggregatorRef = "884"}, "#884"},
        {"channel order id",
         {.orderType = "Delivery", .customerName = "Meera", .channelOrderId = " T-9 "},
         "#T-9" + dot + "Meera"},
        {"blank reference wins over the channel order id",
         {.orderType = "Delivery", .channelOrderId = "T-9", .aggregatorRef = " "},
         "Delivery"},
        {"name only", {.orderType = "Delivery", .customerName = "Meera"}, "Meera"},
        {"neither", {.orderType = "Delivery", .customerName = "  "}, "Delivery"},
        {"counter parcel", {.tableNumber = 0, .orderType = "Parcel"}, "Parcel"},
        {"counter parcel with a name", {.tableNumber = 0, .orderType = "Parcel", .customerName = "Ali"}, "Ali"},
        {"table parcel", {.tableNumber = 5, .orderType = "Parcel"}, "Table 5"},
        {"table and seat", {.tableNumber = 4, .seatNumber = 2}, "Table 4" + dot + "Seat 2"},
        {"seat 0", {.tableNumber = 4, .seatNumber = 0}, "Table 4"},
        {"no table", {.tableNumber = 0}, "Dine-in"},
        {"negative table", {.tableNumber = -1}, "Dine-in"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.order.whereLabel(), c.want) << c.what;
}

// Two special ids decide the role first: "web_customer" and "cashier". Any other id is a partner
// if the order has a non-empty channel, and a waiter if not.
TEST(WaiterOrderTest, WhoPlacedTheOrder) {
    struct Case {
        QString waiterId, waiterName;
        std::optional<QString> channel;
        QString role, shortName;
    };
    // The short form is the trimmed name, except that a blank name or the word "Waiter" counts as
    // no name and gives way to the role. So a cashier stored with the name "Waiter" shows as
    // "Cashier". A web customer always shows as "Self Order", even with a name such as "Meera".
    const Case cases[] = {
        {"web_customer", "Meera", std::nullopt, "Customer", "Self Order"},
        {"cashier", "Waiter", std::nullopt, "Cashier", "Cashier"},
        {"cashier", " Waiter ", std::nullopt, "Cashier", "Cashier"},
        {"cashier", "Asha", std::nullopt, "Cashier", "Asha"},
        {"staff-1", "  ", std::nullopt, "Waiter", "Waiter"},
        {"staff-1", " Ravi ", std::nullopt, "Waiter", "Ravi"},
        {"staff-1", "", "talabat", "Partner", "Partner"},
        {"staff-1", "", "", "Waiter", "Waiter"},
        {"staff-1", "Waiter", std::nullopt, "Waiter", "Waiter"},
    };
    for (const auto &c : cases) {
        const WaiterOrder o{.waiterName = c.waiterName, .waiterId = c.waiterId, .channel = c.channel};
        EXPECT_EQ(o.placedByRole(), c.role) << c.waiterId.toStdString() << "/" << c.waiterName.toStdString();
        EXPECT_EQ(o.placedByShort(), c.shortName) << c.waiterId.toStdString() << "/" << c.waiterName.toStdString();
    }
}

// A delivery goes to the restaurant's own rider only if no partner channel, pickup or
// self-handling applies. An empty channel counts as no channel, so such an order still needs a
// rider.
TEST(WaiterOrderTest, RiderDeliveries) {
    const WaiterOrder own{.orderType = "Delivery"};
    EXPECT_TRUE(own.isRiderDelivery());
    EXPECT_FALSE((WaiterOrder{.orderType = "Delivery", .channel = "talabat"}.isRiderDelivery()));
    EXPECT_FALSE((WaiterOrder{.orderType = "Delivery", .isPickup = true}.isRiderDelivery()));
    EXPECT_FALSE((WaiterOrder{.orderType = "Delivery", .selfHandled = true}.isRiderDelivery()));
    EXPECT_TRUE((WaiterOrder{.orderType = "Delivery", .channel = ""}.isRiderDelivery()));
    EXPECT_FALSE((WaiterOrder{.orderType = "Parcel"}.isRiderDelivery()));
}

// Both coordinates are needed; one alone gives no link. With both, a whole number keeps its
// decimal, so the query reads "12.9716,-77.0".
TEST(WaiterOrderTest, DeliveryMapsLink) {
    EXPECT_FALSE(WaiterOrder{.deliveryLat = 12.9716}.deliveryMapsUrl());
    EXPECT_FALSE(WaiterOrder{.deliveryLng = 77.5}.deliveryMapsUrl());
    const auto url = WaiterOrder{.deliveryLat = 12.9716, .deliveryLng = -77.0}.deliveryMapsUrl();
    // Stops the test before the optional is dereferenced below. The query value is then read
    // through the URL parser, so the check does not depend on how the comma is encoded in the
    // link.
    ASSERT_TRUE(url);
    const QUrlQuery query(QUrl(*url).query());
    EXPECT_EQ(query.queryItemValue("q"), "12.9716,-77.0");
    EXPECT_TRUE(url->startsWith("https://"));
}

}  // namespace
