/*
 * Checks how a RestaurantSettings record survives its two outside forms, the indexed box record
 * and the key-to-value map, and how its copy functions treat the fields. The helpers at the top
 * feed the box tests: fullySet supplies a record away from the defaults, while requiredFields and
 * withField build the smallest readable body and add one field to it. Box tests go through write
 * and read, or through real bytes, and then try old, loose and mistyped bodies. Map tests split
 * the record into keys shared with the cloud, fields owned by the device, and the PIN hash, which
 * travels apart from both.
 */
#include "models/restaurant_settings.h"

#include "box_bytes.h"
#include "models/map_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using box::Value;

// Values differ from RestaurantSettings::defaults() so that a field dropped by a writer, reader or
// copy shows up as a mismatch. When a field is added to the record, give it a non-default value
// here too, or the round-trip and copy tests will not notice if it is lost.
RestaurantSettings fullySet() {
    // The two station printers cover one entry with its own address and one of kind "main" with an
    // empty address. The date stops at whole milliseconds, so it compares equal after a round trip
    // without any adjustment.
    RestaurantSettings s{
        .restaurantName = "Spice Route",
        .address = "12 MG Road",
        .phone = "98450 00000",
        .gstin = "29ABCDE1234F1Z5",
        .gstPercentage = 18,
        .numberOfTables = 20,
        .billPrefix = "SR",
        .billFooter = "Come again",
        .printerName = "RPP02",
        .printerAddress = "00:11:22:33:44:55",
        .paperWidth = 58,
        .lastBillNumber = 41,
        .seatsPerTable = 4,
        .voidPinHash = "",
        .splitKotByStation = true,
        .kotPrinters = {{"BAR", "WiFi 10.0.0.9", "10.0.0.9:9100", "wifi"}, {"GRILL", "Main printer", "", "main"}},
        .autoPrintKot = false,
        .printerType = "wifi",
        .compatPrintMode = true,
        .printerWriteCharUuid = "uuid-x",
        .quickBill = true,
        .kitchenDisplayEnabled = false,
        .customExpenseCategories = {"Gas", "Ice"},
        .upiId = "spice@upi",
        .maxDiscountPercent = 15.5,
        .logoUrl = "https://x/logo.png",
        .country = "AE",
        .restaurantLat = 12.97,
        .restaurantLng = 77.59,
        .deliveryBaseCharge = 20,
        .deliveryPerKm = 7.5,
        .deliveryFreeRadiusKm = 2,
        .deliveryFlatCharge = 30,
        .kitchenDisplayEnabledAt = DateTime::local(2025, 3, 1, 9, 30, 15, 250),
        .vatInclusive = true,
        .lastBillNumberWin = 77,
        .restaurantNameAr = "طريق التوابل",
        .fastAddCashier = true,
        .businessHours = {"closed", "09:00-22:00", "09:00-22:00", "09:00-22:00", "09:00-22:00", "09:00-23:00",
                          "10:00-23:00"},
        .onlineOrderingEnabled = false,
        .deliveryOtpRequired = false,
        .enabledChannels = {"talabat"},
        .channelCommission = {"talabat:15.0"},
        .channelCharges = {R"({"channel":"talabat","name":"Ads","basis":"perOrder","value":1.5})"},
        .loyaltyStampsNeeded = 8,
        .loyaltyEarnItemIds = {"item-1", "item-2"},
        .loyaltyRewardItemId = "item-9",
        .loyaltyHeadStart = 1,
        .loyaltyExpiryDays = 30,
        .loyaltyReceiptQr = false,
        .loyaltyScheme = "points",
        .loyaltyMoneyPerPoint = 10,
        .loyaltyPointsNeeded = 100,
        .loyaltyRewardValue = 50,
        .loyaltyResetAt = "2025-02-01T00:00:00.000",
        .kotBeep = true,
        .kotAutoPrintHere = false,
        .parcelPreBill = false,
        .kotPrinterDeviceId = "dev-7",
        .deliveryUseGps = false,
        .ownerWhatsapp = "+971500000000",
        .waShiftCloseReport = true,
        .waDayCloseReport = true,
        .channelVatMode = {"talabat:1"},
        .customInventoryCategories = {"Dairy"},
        .customPaymentMethods = {"Voucher"},
        .waTillAutoOpen = false,
        .billingCounters = 3,
        .lastBillNumberCounter = 12,
        .lastBillNumberCounterId = "2",
    };
    return s;
}

// A body holding only the given (index, value) pairs.
box::RecordBody bodyOf(std::vector<std::pair<uint8_t, Value>> fields) {
    // The type id comes from the adapter, so only the fields vary between tests. Pairs are kept in
    // the order given, including repeated indices, which the replacement test relies on.
    return box::RecordBody{RestaurantSettingsAdapter::typeId, std::move(fields)};
}

// The indices every reader needs, with valid values.
std::vector<std::pair<uint8_t, Value>> requiredFields() {
    // The literal types matter because they pick the stored kind: 5.0 makes index 4 a real and
    // int64_t(12) makes index 5 an integer. The reader refuses the opposite kinds for these two,
    // as the mistyped cases further down show.
    return {{0, "Cafe"},      {1, ""},    {2, ""},       {3, ""},           {4, 5.0},
            {5, int64_t(12)}, {6, "ZRB"}, {7, "Thanks"}, {10, int64_t(80)}, {11, int64_t(0)}};
}

// Appends the pair after the required ones. For an index that is already present, such as 4, the
// body then holds it twice and the reader takes the later one, so a test can override a required
// value without removing it.
box::RecordBody withField(uint8_t index, Value v) {
    auto fields = requiredFields();
    fields.emplace_back(index, std::move(v));
    return bodyOf(std::move(fields));
}

// Runs both extremes: a record with its optionals filled and the defaults, where some are none.
// The hash is compared a second time on its own because "" and none are different states.
TEST(RestaurantSettingsBox, RoundTripsEveryField) {
    for (const RestaurantSettings &s : {fullySet(), RestaurantSettings::defaults()}) {
        const RestaurantSettings back = RestaurantSettingsAdapter::read(RestaurantSettingsAdapter::write(s));
        EXPECT_EQ(back, s);
        EXPECT_EQ(back.voidPinHash, s.voidPinHash);  // "" stays apart from none
    }
}

TEST(RestaurantSettingsBox, RoundTripsThroughTheBoxBytes) {
    // Unlike the test above, this one encodes to bytes and decodes again. Both adapters are named
    // because the settings record holds a list of KotPrinter records, which needs its own adapter.
    RestaurantSettings s = fullySet();
    // Adds 777 microseconds below the millisecond. The byte form drops them, so 30:15.250777 comes
    // back as 30:15.250, and the expected record is adjusted to match.
    s.kitchenDisplayEnabledAt = DateTime::local(2025, 3, 1, 9, 30, 15, 250, 777);
    const RestaurantSettings back = box_bytes::roundTrip<RestaurantSettingsAdapter, KotPrinterAdapter>(s);
    RestaurantSettings expected = s;
    expected.kitchenDisplayEnabledAt = DateTime::local(2025, 3, 1, 9, 30, 15, 250);  // whole milliseconds
    EXPECT_EQ(back, expected);
    const RestaurantSettings defaults = RestaurantSettings::defaults();
    // The extra parentheses keep the comma between the template arguments from being taken as a
    // separator between the macro's arguments.
    EXPECT_EQ((box_bytes::roundTrip<RestaurantSettingsAdapter, KotPrinterAdapter>(defaults)), defaults);
}

// Pins the written layout. The sequence is not ascending: 0 to 18 (19 fields), then twelve fields
// from 55 to 66 with 66 placed before 63, then 19 to 54 (36 fields), then 67 to 69. That makes 19
// + 12 + 36 + 3 = 70. Sorting the writer's fields would break this test even though the reader
// finds fields by index.
TEST(RestaurantSettingsBox, WritesSeventyFieldsInTheStoredOrderAndKinds) {
    const box::RecordBody body = RestaurantSettingsAdapter::write(RestaurantSettings::defaults());
    EXPECT_EQ(body.typeId, 4);
    std::vector<int> order;
    for (const auto &[index, value] : body.fields) order.push_back(index);
    std::vector<int> expected;
    for (int i = 0; i <= 18; ++i) expected.push_back(i);
    for (int i : {55, 56, 57, 58, 59, 60, 61, 62, 66, 63, 64, 65}) expected.push_back(i);
    for (int i = 19; i <= 54; ++i) expected.push_back(i);
    for (int i : {67, 68, 69}) expected.push_back(i);
    EXPECT_EQ(order, expected);

    // Looks a field up by its index, not by its position, since the two differ from the 20th field
    // on.
    auto kindAt = [&](uint8_t index) {
        auto it = std::find_if(body.fields.begin(), body.fields.end(), [&](auto &p) { return p.first == index; });
        return it->second.kind();
    };
    EXPECT_EQ(kindAt(4), Value::Kind::Real);  // whole doubles stay doubles
    EXPECT_EQ(kindAt(29), Value::Kind::Real);
    EXPECT_EQ(kindAt(5), Value::Kind::Integer);
    EXPECT_EQ(kindAt(67), Value::Kind::Integer);
    EXPECT_EQ(kindAt(8), Value::Kind::Absent);  // none is written, as null
    EXPECT_EQ(kindAt(33), Value::Kind::Absent);
    EXPECT_EQ(kindAt(22), Value::Kind::TextList);
    EXPECT_EQ(kindAt(15), Value::Kind::List);

    const box::RecordBody full = RestaurantSettingsAdapter::write(fullySet());
    const Value &printers =
        std::find_if(full.fields.begin(), full.fields.end(), [](auto &p) { return p.first == 15; })->second;
    // An ASSERT, because the lines below index into the list and must not run if it is shorter
    // than two entries.
    ASSERT_EQ(printers.toList().size(), 2u);
    // Station printers are stored as nested records with their own type id and four fields each,
    // not as flattened text.
    EXPECT_EQ(printers.toList()[0].toRecord().typeId, KotPrinterAdapter::typeId);
    EXPECT_EQ(printers.toList()[0].toRecord().fields.size(), 4u);
}

// A body with only the ten required indices stands for a record written before the other fields
// existed. The reader has to fill each absent field with a fixed default, so changing a default
// changes what such records mean when they are loaded.
TEST(RestaurantSettingsBox, OldRecordReadsWithDefaults) {
    const RestaurantSettings s = RestaurantSettingsAdapter::read(bodyOf(requiredFields()));
    EXPECT_EQ(s.restaurantName, "Cafe");
    EXPECT_EQ(s.seatsPerTable, 6);
    EXPECT_EQ(s.printerType, "bluetooth");
    EXPECT_TRUE(s.autoPrintKot);
    EXPECT_TRUE(s.kitchenDisplayEnabled);
    EXPECT_EQ(s.maxDiscountPercent, 10.0);
    EXPECT_EQ(s.country, "IN");
    // The expected numbers differ from the ones fullySet uses (head start 1, expiry 30), and
    // neither is zero, so a reader that merely zero-filled missing fields would fail here.
    EXPECT_EQ(s.loyaltyHeadStart, 2);
    EXPECT_EQ(s.loyaltyExpiryDays, 60);
    EXPECT_EQ(s.loyaltyScheme, "stamps");
    EXPECT_TRUE(s.waTillAutoOpen);
    EXPECT_TRUE(s.kotAutoPrintHere);
    EXPECT_TRUE(s.parcelPreBill);
    EXPECT_EQ(s.billingCounters, 0);
    EXPECT_EQ(s.lastBillNumberCounterId, "");
    EXPECT_FALSE(s.voidPinHash.has_value());
    EXPECT_TRUE(s.kotPrinters.empty());
}

// Some indices tolerate a different number kind or a null. A real becomes an integer by cutting
// the fraction (7.9 gives 7), an integer widens to a real (15 gives 15.0), and a null falls back
// to the field's own empty or default value: 0 for a counter, "stamps" for the scheme, none for
// the logo.
TEST(RestaurantSettingsBox, LooseFieldsAcceptOtherNumberKindsAndNulls) {
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(67, 2.0)).billingCounters, 2);
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(68, 7.9)).lastBillNumberCounter, 7);
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(67, Value())).billingCounters, 0);
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(24, int64_t(15))).maxDiscountPercent, 15.0);
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(31, int64_t(3))).deliveryFreeRadiusKm, 3.0);
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(27, int64_t(25))).restaurantLat, 25.0);
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(51, Value())).loyaltyMoneyPerPoint, 0.0);
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(50, Value())).loyaltyScheme, "stamps");
    EXPECT_EQ(RestaurantSettingsAdapter::read(withField(69, Value())).lastBillNumberCounterId, "");
    EXPECT_FALSE(RestaurantSettingsAdapter::read(withField(25, Value())).logoUrl.has_value());
    EXPECT_TRUE(RestaurantSettingsAdapter::read(withField(22, Value())).customExpenseCategories.isEmpty());
    EXPECT_TRUE(RestaurantSettingsAdapter::read(withField(15, Value())).kotPrinters.empty());

    // These list fields turn non-text elements into text. Integers 1 and 0 become "1" and "0", a
    // mixed list keeps its text and converts the 7, and a whole real keeps its decimal, so 3.0
    // becomes "3.0" and not "3".
    const auto vat = RestaurantSettingsAdapter::read(withField(63, std::vector<int64_t>{1, 0})).channelVatMode;
    EXPECT_EQ(vat, QStringList({"1", "0"}));
    const auto mixed = RestaurantSettingsAdapter::read(withField(45, box::ValueList{Value("a"), Value(int64_t(7))}));
    EXPECT_EQ(mixed.loyaltyEarnItemIds, QStringList({"a", "7"}));
    const auto reals = RestaurantSettingsAdapter::read(withField(43, std::vector<double>{2.5, 3.0}));
    EXPECT_EQ(reals.channelCharges, QStringList({"2.5", "3.0"}));
    // An empty list written under any list kind reads as empty.
    EXPECT_TRUE(RestaurantSettingsAdapter::read(withField(15, QStringList())).kotPrinters.empty());
    // The mirror of the line above: a general list where text is expected. With no elements there
    // is nothing to mistype, so the list kind does not matter.
    EXPECT_TRUE(RestaurantSettingsAdapter::read(withField(41, box::ValueList())).enabledChannels.isEmpty());
}

// Covers two kinds of refusal, both reported as box::ReadError: a required index that is absent or
// null, and a value whose kind the field does not accept.
TEST(RestaurantSettingsBox, RefusesMissingRequiredAndMistypedValues) {
    for (uint8_t required : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) {
        auto fields = requiredFields();
        // Removes the valid pair first, so the null added a few lines later is the only value for
        // that index. The same field list therefore serves the missing case and the null case in
        // turn.
        std::erase_if(fields, [&](auto &p) { return p.first == required; });
        // The index is cast to int for the message because a uint8_t would be streamed as a
        // character.
        EXPECT_THROW(RestaurantSettingsAdapter::read(bodyOf(fields)), box::ReadError) << int(required);
        fields.emplace_back(required, Value());
        EXPECT_THROW(RestaurantSettingsAdapter::read(bodyOf(fields)), box::ReadError) << int(required) << " null";
    }
    // Each pair is appended after the valid required fields. The entries for 4 and 5 are only
    // reached because a later pair replaces an earlier one. The last entry is a real that converts
    // for index 67 when small, as 2.0 does above, but 1e30 is far beyond the 64-bit limit of about
    // 9.2e18, so it is refused and not clamped.
    const std::vector<std::pair<uint8_t, Value>> wrong = {
        {4, int64_t(5)},  // the tax rate must be stored as a real
        {5, 12.0},        // integers must be integers
        {14, Value()},    // flags refuse null
        {14, "true"},
        {12, Value()},
        {17, int64_t(1)},
        {24, "10"},
        {22, std::vector<int64_t>{1}},  // plain text lists are not stringified
        {33, "2025-01-01"},
        {15, QStringList{"printer"}},
        {8, int64_t(3)},
        {67, 1e30},  // a count beyond 64 bits
    };
    for (const auto &[index, value] : wrong)
        EXPECT_THROW(RestaurantSettingsAdapter::read(withField(index, value)), box::ReadError) << int(index);
}

// Index 0 appears twice, and "Renamed" wins over "Cafe" because it comes later. Index 200 is
// unknown to the reader and must not make it fail, which lets a record with extra fields still
// load.
TEST(RestaurantSettingsBox, LaterPairReplacesEarlierAndUnknownIndicesAreIgnored) {
    auto fields = requiredFields();
    fields.emplace_back(0, "Renamed");
    fields.emplace_back(200, "future field");
    EXPECT_EQ(RestaurantSettingsAdapter::read(bodyOf(fields)).restaurantName, "Renamed");
}

// Of the four printer fields, index 3 (the kind) may be missing and reads as "bluetooth". Index 2
// (the address) may not, as the second body without it throws.
TEST(KotPrinterBox, ReadsMissingKindAsBluetoothAndKnowsTheKinds) {
    const KotPrinter old =
        KotPrinterAdapter::read(box::RecordBody{6, {{0, "BAR"}, {1, "RPP02"}, {2, "00:11:22:33:44:55"}}});
    EXPECT_EQ(old.type, "bluetooth");
    EXPECT_TRUE(old.isBluetooth());
    EXPECT_THROW(KotPrinterAdapter::read(box::RecordBody{6, {{0, "BAR"}, {1, "RPP02"}}}), box::ReadError);

    struct Case {
        const char *type;
        bool wifi, usb, main, bluetooth;
    };
    // Bluetooth is the fallback and not an exact match: "classic" belongs to none of the other
    // kinds and so counts as bluetooth. Matching respects letter case, so "WIFI" is not wifi and
    // also ends up as bluetooth.
    for (const Case &c : {Case{"wifi", true, false, false, false}, Case{"usb", false, true, false, false},
                          Case{"main", false, false, true, false}, Case{"classic", false, false, false, true},
                          Case{"WIFI", false, false, false, true}}) {
        const KotPrinter p{"BAR", "n", "a", c.type};
        EXPECT_EQ(p.isWifi(), c.wifi) << c.type;
        EXPECT_EQ(p.isUsb(), c.usb) << c.type;
        EXPECT_EQ(p.isMain(), c.main) << c.type;
        EXPECT_EQ(p.isBluetooth(), c.bluetooth) << c.type;
        // The kind text is stored as it stands. An unrecognised word such as "classic" survives
        // write and read and is not rewritten to "bluetooth".
        EXPECT_EQ(KotPrinterAdapter::read(KotPrinterAdapter::write(p)), p);
    }
}

// copyWith treats none in the change set as "not given". That keeps calls short but means an
// optional field cannot be emptied through it; such a field has to be assigned directly on the
// record.
TEST(RestaurantSettingsCopy, KeepsValuesNotGivenAndCannotClearOptionals) {
    RestaurantSettings s = fullySet();
    // Gives the source a link so the check below can tell that the copy starts without one. The
    // equality check still passes, so the link is not part of what makes two records equal.
    s.boxLink = box::Link{"settings", "restaurant_settings", std::nullopt};

    const RestaurantSettings same = s.copyWith();
    EXPECT_EQ(same, s);
    EXPECT_FALSE(same.boxLink.isLinked());  // a copy is a new, unstored record

    // Passes three kinds of change at once. A text replaces the old prefix, a none leaves the logo
    // as it was, and false really switches the beep off, because a given false is distinct from a
    // flag that was not given.
    const RestaurantSettings c = s.copyWith({.billPrefix = "NEW", .logoUrl = std::nullopt, .kotBeep = false});
    EXPECT_EQ(c.billPrefix, "NEW");
    EXPECT_EQ(c.logoUrl, s.logoUrl);
    EXPECT_FALSE(c.kotBeep);
    // Counters, printer kind and station printers always carry over.
    EXPECT_EQ(c.lastBillNumberWin, 77);
    EXPECT_EQ(c.billingCounters, 3);
    EXPECT_EQ(c.printerType, "wifi");
    EXPECT_EQ(c.kotPrinters, s.kotPrinters);
    EXPECT_EQ(c.numberOfTables, 20);
}

// The map carries 56 shared keys plus voidPinHash, 57 in all. The other 13 of the 70 stored fields
// belong to the device and must stay out, or one till would overwrite another's printers and bill
// counters.
TEST(RestaurantSettingsMap, WritesTheSharedKeysAndDeletesTheHash) {
    const QVariant marker(QStringLiteral("<delete>"));
    const RestaurantSettings s = fullySet();
    // The caller supplies the marker and toMap places it under voidPinHash in place of the real
    // hash. The hash therefore never appears in this map, whatever the record holds.
    const QVariantMap map = s.toMap(marker);
    EXPECT_EQ(RestaurantSettings::mapKeys().size(), 56);
    QStringList expected = RestaurantSettings::mapKeys();
    expected << "voidPinHash";
    // QVariantMap returns its keys in ascending order, so the expected list has to be sorted
    // before the two can be compared.
    expected.sort();
    EXPECT_EQ(map.keys(), expected);
    EXPECT_EQ(map.value("voidPinHash"), marker);
    for (const char *device :
         {"printerName", "printerAddress", "kotPrinters", "printerType", "compatPrintMode", "printerWriteCharUuid",
          "kotBeep", "kotAutoPrintHere", "lastBillNumber", "lastBillNumberWin", "billingCounters",
          "lastBillNumberCounter", "lastBillNumberCounterId"})
        EXPECT_FALSE(map.contains(device)) << device;
    // The number types are fixed as well as the values: a width of 58 stays a 64-bit integer and a
    // tax rate of 18 stays a double. The date is written as local text with milliseconds and no
    // zone suffix.
    EXPECT_EQ(map.value("paperWidth").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("gstPercentage").typeId(), QMetaType::Double);
    EXPECT_EQ(map.value("kitchenDisplayEnabledAt").toString(), "2025-03-01T09:30:15.250");
    EXPECT_EQ(map.value("enabledChannels").toList(), QVariantList({"talabat"}));

    // A field that is none gives a null when looked up, so a reader of the map sees no logo and no
    // date instead of an empty text.
    const QVariantMap empty = RestaurantSettings::defaults().toMap(marker);
    EXPECT_TRUE(empty.value("logoUrl").isNull());
    EXPECT_TRUE(empty.value("kitchenDisplayEnabledAt").isNull());
}

// fromMap merges three sources: shared keys from the map, device-owned fields from the record
// passed in, and the PIN hash from its own argument. The two records differ in the fields checked,
// so each expectation shows which source won.
TEST(RestaurantSettingsMap, RebuildKeepsTheDeviceOwnFields) {
    const RestaurantSettings cloudSide = fullySet();
    const QVariantMap map = cloudSide.toMap(QVariant());

    RestaurantSettings device = RestaurantSettings::defaults();
    device.printerName = "Till printer";
    device.paperWidth = 80;
    device.kotPrinters = {{"HOT", "Kitchen", "1.2.3.4:9100", "wifi"}};
    device.kotBeep = true;
    device.lastBillNumberWin = 5;
    device.country = "IN";

    // paperWidth is the special case. The map holds 58 for it, yet the result is the device's 80,
    // so the key is written for others but ignored on the way back. For country the map's "AE"
    // beats the device's "IN".
    const RestaurantSettings s = RestaurantSettings::fromMap(map, device, QString("hash"));
    EXPECT_EQ(s.restaurantName, "Spice Route");
    EXPECT_EQ(s.country, "AE");
    EXPECT_EQ(s.kitchenDisplayEnabledAt, cloudSide.kitchenDisplayEnabledAt);
    EXPECT_EQ(s.channelCharges, cloudSide.channelCharges);
    EXPECT_EQ(s.restaurantLat, cloudSide.restaurantLat);
    EXPECT_EQ(s.paperWidth, 80);
    EXPECT_EQ(s.printerName, "Till printer");
    EXPECT_EQ(s.kotPrinters, device.kotPrinters);
    EXPECT_TRUE(s.kotBeep);
    EXPECT_EQ(s.lastBillNumberWin, 5);
    EXPECT_EQ(s.voidPinHash, "hash");

    // Keys the cloud lacks take the defaults, not the device's old values.
    RestaurantSettings oldDevice = fullySet();
    // oldDevice has the prefix "SR" and a logo, but the result shows "ZRB" and no logo. The device
    // record is consulted only for its own fields and is not a fallback for shared ones; its
    // printer address does carry over.
    const RestaurantSettings bare = RestaurantSettings::fromMap({{"restaurantName", "X"}}, oldDevice, QString());
    EXPECT_EQ(bare.billPrefix, "ZRB");
    EXPECT_FALSE(bare.logoUrl.has_value());
    EXPECT_EQ(bare.printerAddress, oldDevice.printerAddress);

    // A wrong type is an error and not a reason to fall back: the text "5" is not accepted as a
    // number, nor the number 1 as a flag.
    EXPECT_THROW(RestaurantSettings::fromMap({{"gstPercentage", "5"}}, device, std::nullopt), MapReadError);
    EXPECT_THROW(RestaurantSettings::fromMap({{"quickBill", 1}}, device, std::nullopt), MapReadError);
}

TEST(RestaurantSettingsMap, CopyingTheDeviceFieldsTakesThePrintersAndPaperOnly) {
    RestaurantSettings device = fullySet();  // every field away from its default
    device.paperWidth = 80;
    RestaurantSettings s = RestaurantSettings::defaults();
    // Changes s in place. Starting from the defaults and copying from a record with different
    // values makes both directions visible: what should come over and what should not.
    s.copyDeviceFields(device);
    EXPECT_EQ(s.printerName, device.printerName);
    EXPECT_EQ(s.printerAddress, device.printerAddress);
    EXPECT_EQ(s.printerType, device.printerType);
    EXPECT_EQ(s.paperWidth, 80);
    EXPECT_TRUE(s.compatPrintMode);
    EXPECT_TRUE(s.kotBeep);
    EXPECT_FALSE(s.kotAutoPrintHere);
    EXPECT_EQ(s.printerWriteCharUuid, device.printerWriteCharUuid);
    EXPECT_EQ(s.kotPrinters, device.kotPrinters);
    // Nothing else came over: no shared key, no bill-number counter, not the void PIN.
    const RestaurantSettings fresh = RestaurantSettings::defaults();
    // Compares the whole shared map at once instead of field by field, so a shared field copied by
    // mistake is caught without being named here. paperWidth is removed from both sides because it
    // is the one shared key that is meant to change.
    QVariantMap shared = s.toMap(QVariant());
    QVariantMap freshShared = fresh.toMap(QVariant());
    shared.remove("paperWidth");
    freshShared.remove("paperWidth");
    EXPECT_EQ(shared, freshShared);
    // The bill counters are not in the map, and the hash appears there only as the marker passed
    // in, so the comparison above cannot see them. They have to be checked directly.
    EXPECT_EQ(s.lastBillNumber, fresh.lastBillNumber);
    EXPECT_EQ(s.lastBillNumberWin, fresh.lastBillNumberWin);
    EXPECT_EQ(s.voidPinHash, fresh.voidPinHash);
}

}  // namespace
