/*
 * Checks bill and bill line models in three ways: as numbered fields in box records, as derived
 * values such as totals and payment text, and as key-value maps for the cloud. Two fixtures drive
 * most tests: one bill with its fields filled and one with its optional fields left unset, so both
 * ends of each format are exercised. Box tests write a record through the adapters, compare the
 * bytes or field kinds, then read it back; many refusal cases alter one field of a good record.
 * Map tests do the same with toMap and fromMap. Bill times are local, so expected epoch and offset
 * values need the process to run in Indian time.
 */
#include "models/bill.h"

#include "cloud/value/timestamp.h"
#include "core/database/box/box_codec.h"
#include "models/map_read.h"
#include "models/order_status.h"
#include "record_body_util.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cstdlib>
#include <ctime>

namespace {

using box::Value;
using Kind = box::Value::Kind;
using record_body::with;
using record_body::without;

// The numbers are chosen so that each factor shows up in the derived values: unit price 10 plus
// add-on 2.5, times quantity 2, times parcelQty 3, gives 75. The blanks around the Arabic name are
// deliberate: storage must keep them, while displayNameAr must drop them. Changing any value here
// shifts expectations in the byte, layout, copy and total tests.
BillItem tikkaLine() {
    return BillItem{.menuItemId = "m1",
                    .name = "Tikka",
                    .price = 10,
                    .quantity = 2,
                    .isVeg = true,
                    .parcelQty = 3,
                    .variationName = "Full",
                    .addOns = {AddOn{.id = "a1", .name = "Dip", .price = 2.5}},
                    .comboComponents = {"Rice", "Dal"},
                    .note = "no onion",
                    .nameAr = " تكا "};
}

// Every field set to a value that differs from its default.
Bill fullBill() {
    // The amounts are tied together by later tests: the split parts 50, 40 and 5 add up to the
    // total of 95, and the tip of 7 brings totalWithTip to 102. The second item leaves its
    // optional fields at their defaults, so one bill covers both a full and a sparse line.
    return Bill{
        .id = "b-1",
        .billNumber = "INV-0042",
        .dateTime = DateTime::local(2024, 3, 5, 14, 7, 9, 120),
        .orderType = "Delivery",
        .tableNumber = 4,
        .items = {tikkaLine(), BillItem{.menuItemId = "m2", .name = "Tea", .price = 15, .quantity = 1}},
        .subtotal = 90,
        .cgst = 2.25,
        .sgst = 2.25,
        .total = 95,
        .paymentMethod = "Split",
        .isPrinted = true,
        .seatNumber = 2,
        .zoneCharge = 5,
        .zoneName = "Terrace",
        .roundOff = 0.5,
        .isCancelled = true,
        .cancelReason = "Wrong order",
        .cancelledBy = "Asha",
        .cancelledAt = DateTime::local(2024, 3, 5, 15, 0, 0, 1),
        .kitchenOrderId = "WO-1709627829120",
        .discountAmount = 10,
        .discountType = "percent",
        .discountValue = 10,
        .discountReason = "Regular",
        .customerPhone = "9876543210",
        .deliveryAddress = "12 MG Road",
        .deliveryLat = 12.9716,
        .deliveryLng = 77.5946,
        .deliveryCharge = 30,
        .deliveryOtp = "4821",
        .orderId = "0042",
        .vatInclusive = true,
        .sessionId = "s-1",
        .splitCash = 50,
        .splitCard = 40,
        .splitCredit = 5,
        .buyerName = "Acme LLC",
        .buyerTrn = "100200300400003",
        .buyerAddress = "Dubai",
        .tipAmount = 7,
        .isPickup = true,
        .staffName = "Ravi",
        .customerName = "Meera",
        .channel = "talabat",
        .aggregatorRef = "884",
        .commissionRate = 18.5,
        .loyaltyPhone = "9876500000",
        .cardBrand = "Visa",
        .counterId = "c2",
    };
}

// Counterpart of fullBill: it has no items and leaves its optional fields unset, which shows how
// missing values are written and read.
Bill plainBill() {
    return Bill{.id = "b-2",
                .billNumber = "7",
                .dateTime = DateTime::local(2024, 1, 1, 9, 30),
                .orderType = "Dining",
                .subtotal = 100,
                .total = 105,
                .paymentMethod = "Cash"};
}

// Items and add-ons are records nested inside a bill, so their adapters are registered next to the
// bill's own. The same registry serves writing and reading.
box::TypeRegistry menuAndBillTypes() {
    box::TypeRegistry types;
    types.registerAdapter<BillItemAdapter>();
    types.registerAdapter<BillAdapter>();
    types.registerAdapter<AddOnAdapter>();
    return types;
}

// --- box form ---------------------------------------------------------------------------

TEST(BillBoxTest, FullBillBytesFollowTheStoredLayout) {
    // The expected bytes are built by hand, field by field, instead of through the adapter. A
    // round trip alone would still pass if writer and reader changed together, and bills already
    // stored would then become unreadable.
    const Bill bill = fullBill();
    const box::TypeRegistry types = menuAndBillTypes();
    QByteArray written;
    box::writeRecord(written, BillAdapter::write(bill), types);

    box_bytes::Builder b;
    // Appends one bill line to the expected bytes. The second number given to record matches the
    // count of fields that follow: 11 for indices 0 to 10. withExtras selects between the filled
    // first item and the sparse second one.
    const auto line = [&](const BillItem &l, bool withExtras) {
        b.record(2, 11).text(0, l.menuItemId).text(1, l.name).real(2, l.price).integer(3, l.quantity);
        b.flag(4, l.isVeg).integer(5, l.parcelQty);
        if (!withExtras) {
            // An unset text is written as absent, but an empty add-on list or component list is
            // still written as an empty list. The field count therefore stays at 11 for a sparse
            // line.
            b.absent(6).list(7, 0).texts(8, {}).absent(9).absent(10);
            return;
        }
        b.text(6, "Full").list(7, 1);
        // The add-on is a nested record of five fields, with index 3 absent and index 4 an empty
        // map.
        b.record(14, 5).text(0, "a1").text(1, "Dip").real(2, 2.5).absent(3).map(4, 0);
        b.texts(8, {"Rice", "Dal"}).text(9, "no onion").text(10, " تكا ");
    };
    b.record(3, 50);
    b.text(0, "b-1").text(1, "INV-0042");
    b.dateTime(2, bill.dateTime.millisecondsSinceEpoch(), false);
    b.text(3, "Delivery").integer(4, 4);
    b.list(5, 2);
    line(bill.items[0], true);
    line(bill.items[1], false);
    b.real(6, 90).real(7, 2.25).real(8, 2.25).real(9, 95).text(10, "Split").flag(11, true).integer(12, 2);
    b.real(13, 5).text(14, "Terrace").flag(15, true).text(16, "Wrong order").text(17, "Asha");
    b.dateTime(18, bill.cancelledAt->millisecondsSinceEpoch(), false);
    b.real(19, 0.5).text(20, "WO-1709627829120").real(21, 10).text(22, "percent").real(23, 10);
    b.text(24, "Regular").text(25, "9876543210").text(26, "12 MG Road").real(27, 12.9716).real(28, 77.5946);
    b.real(29, 30).text(30, "4821").text(31, "0042").flag(32, true).text(33, "s-1").real(34, 50).real(35, 40);
    // Index 48 sits between 35 and 36 because fields follow the stored order, not the numeric one.
    // Moving this line to its numeric place would change the expected bytes.
    b.real(48, 5);
    b.text(36, "Acme LLC").text(37, "100200300400003").text(38, "Dubai").real(39, 7).flag(40, true);
    b.text(41, "Ravi").text(42, "Meera").text(43, "talabat").text(44, "884").real(45, 18.5);
    b.text(46, "9876500000").text(47, "Visa");
    b.text(49, "c2");

    // Comparing spaced hex text makes a mismatch readable in the test output, byte by byte.
    EXPECT_EQ(written.toHex(' '), b.bytes().toHex(' '));
    // 14:07:09.120 in India is 08:37:09.120 UTC.
    EXPECT_EQ(bill.dateTime.millisecondsSinceEpoch(), 1709627829120);

    // Reads the bytes back through the registry. Nothing may remain afterwards, which proves that
    // the reader consumed exactly what the writer produced, nested records included.
    box::ByteReader in(written.constData(), std::size_t(written.size()));
    const Value read = box::readValue(in, types);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(BillAdapter::read(read.toRecord()), bill);
}

// Covers the unset side of the layout: optional fields must survive as unset and an empty item
// list as empty, first through real bytes and then by looking at the field pairs directly.
TEST(BillBoxTest, NoneValuesAndEmptyLinesRoundTripThroughBytes) {
    const Bill bill = plainBill();
    const box::TypeRegistry types = menuAndBillTypes();
    QByteArray written;
    box::writeRecord(written, BillAdapter::write(bill), types);
    box::ByteReader in(written.constData(), std::size_t(written.size()));
    EXPECT_EQ(BillAdapter::read(box::readValue(in, types).toRecord()), bill);

    const box::RecordBody body = BillAdapter::write(bill);
    // The count must be 50 even for a sparse bill, since unset fields are written as absent and
    // not left out. ASSERT stops the test here because the checks below depend on that shape.
    ASSERT_EQ(body.fields.size(), 50u);
    std::vector<int> order;
    for (const auto &[index, value] : body.fields) order.push_back(index);
    // Builds the expected order: 0 to 35, then 48, then 36 to 47, then 49. That is 36 + 1 + 12 + 1
    // = 50 fields.
    std::vector<int> want;
    for (int i = 0; i <= 35; ++i) want.push_back(i);
    want.push_back(48);
    for (int i = 36; i <= 47; ++i) want.push_back(i);
    want.push_back(49);
    EXPECT_EQ(order, want);
    for (uint8_t none :
         {4, 12, 14, 16, 17, 18, 20, 22, 24, 25, 26, 27, 28, 30, 31, 33, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47})
        EXPECT_EQ(record_body::field(body, none).kind(), Kind::Absent) << int(none);
    // No items is an empty list, not an absent value, unlike the optional fields checked above.
    EXPECT_EQ(record_body::field(body, 5).kind(), Kind::List);
    EXPECT_EQ(record_body::field(body, 49).kind(), Kind::Absent);
    EXPECT_EQ(body.fields.back().first, 49);
}

// A record written before the later fields existed must still load. Cutting fullBill to its first
// 12 pairs leaves indices 0 to 11, because the written order is still numeric in that range.
TEST(BillBoxTest, OldBillWithOnlyTheFirstTwelveFieldsReadsDefaults) {
    const Bill f = fullBill();
    // Everything after index 11 takes the record's default.
    const Bill want{.id = f.id,
                    .billNumber = f.billNumber,
                    .dateTime = f.dateTime,
                    .orderType = f.orderType,
                    .tableNumber = f.tableNumber,
                    .items = f.items,
                    .subtotal = f.subtotal,
                    .cgst = f.cgst,
                    .sgst = f.sgst,
                    .total = f.total,
                    .paymentMethod = f.paymentMethod,
                    .isPrinted = f.isPrinted};
    EXPECT_EQ(BillAdapter::read(record_body::firstFields(BillAdapter::write(f), 12)), want);
}

// Fixes how strict the reader is for each field. Every case starts from a readable full record and
// changes it in one respect, so a refusal can be pinned on that change.
TEST(BillBoxTest, ReaderAcceptsAndRefusesByIndex) {
    const box::RecordBody full = BillAdapter::write(fullBill());
    // These amounts accept an integer as well as a real, unlike subtotal and total, which refuse
    // integers in the cases below. Changing them all in one record checks the tolerance for the
    // whole group at once.
    box::RecordBody everyAmountWhole = full;
    for (uint8_t amount : {13, 19, 21, 23, 29, 34, 35, 39, 48})
        everyAmountWhole = with(everyAmountWhole, amount, Value(int64_t(3)));
    struct Case {
        const char *what;
        box::RecordBody body;
        bool readable;
    };
    // The third member says whether the read must succeed. Wrong kinds are refused even in
    // optional fields, such as text in seatNumber, while null is accepted for table, seat, items
    // and isPickup. A list of the wrong record type is refused too, and an unknown index such as
    // 77 is ignored.
    std::vector<Case> cases = {
        {"subtotal as a whole number", with(full, 6, Value(int64_t(90))), false},
        {"total as a whole number", with(full, 9, Value(int64_t(95))), false},
        {"dateTime as text", with(full, 2, Value("2024-03-05T14:07:09.120")), false},
        {"isPrinted as integer", with(full, 11, Value(int64_t(1))), false},
        {"tableNumber as real", with(full, 4, Value(4.0)), false},
        {"seatNumber as text", with(full, 12, Value("2")), false},
        {"cancelledAt as text", with(full, 18, Value("2024-03-05")), false},
        {"zoneName as integer", with(full, 14, Value(int64_t(3))), false},
        {"isCancelled as text", with(full, 15, Value("true")), false},
        {"zoneCharge as text", with(full, 13, Value("5")), false},
        {"items of add-on records",
         with(
             full, 5,
             Value(box::ValueList{Value(std::make_shared<const box::RecordBody>(AddOnAdapter::write({"a", "b", 1})))})),
         false},
        {"zoneCharge as a whole number", with(full, 13, Value(int64_t(5))), true},
        {"every amount as a whole number", everyAmountWhole, true},
        {"deliveryLat as a whole number", with(full, 27, Value(int64_t(12))), true},
        {"isPickup null", with(full, 40, Value()), true},
        {"items null", with(full, 5, Value()), true},
        {"table and seat null", with(with(full, 4, Value()), 12, Value()), true},
        {"unknown index", with(full, 77, Value(QStringList{"x"})), true},
    };
    // Removes one required field at a time. Indices 4 and 5, the table number and the items, are
    // left out of this list; both accept null in the cases above.
    for (uint8_t required : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11})
        cases.push_back({"required field missing", without(full, {required}), false});
    for (const auto &c : cases) {
        if (c.readable)
            EXPECT_NO_THROW(BillAdapter::read(c.body)) << c.what;
        else
            EXPECT_THROW(BillAdapter::read(c.body), box::ReadError) << c.what;
    }

    // Not throwing is not enough, so these check what the tolerant reads yield: integer 5 becomes
    // 5.0, a null flag becomes false and a null item list becomes empty.
    EXPECT_EQ(BillAdapter::read(with(full, 13, Value(int64_t(5)))).zoneCharge, 5.0);
    EXPECT_FALSE(BillAdapter::read(with(full, 40, Value())).isPickup);
    EXPECT_TRUE(BillAdapter::read(with(full, 5, Value())).items.empty());
    EXPECT_EQ(BillAdapter::read(with(full, 27, Value(int64_t(12)))).deliveryLat, 12.0);
}

// The body then holds index 1 twice, first as "7" from plainBill and then as "8". The reader must
// take the last pair instead of refusing the record or keeping the first.
TEST(BillBoxTest, ALaterPairOfTheSameIndexWins) {
    box::RecordBody body = BillAdapter::write(plainBill());
    body.fields.emplace_back(1, Value("8"));
    EXPECT_EQ(BillAdapter::read(body).billNumber, "8");
}

// Does for a single line what the bill tests do for the whole record: field kinds, defaults for
// shortened records, and refusals.
TEST(BillItemBoxTest, LineLayoutDefaultsAndRefusals) {
    const box::RecordBody body = BillItemAdapter::write(tikkaLine());
    EXPECT_EQ(record_body::layout(body), (record_body::Layout{{0, Kind::Text},
                                                              {1, Kind::Text},
                                                              {2, Kind::Real},
                                                              {3, Kind::Integer},
                                                              {4, Kind::Flag},
                                                              {5, Kind::Integer},
                                                              {6, Kind::Text},
                                                              {7, Kind::List},
                                                              {8, Kind::TextList},
                                                              {9, Kind::Text},
                                                              {10, Kind::Text}}));
    EXPECT_EQ(BillItemAdapter::read(body), tikkaLine());

    // Only indices 0 to 4 remain, so everything after isVeg takes its default. parcelQty must
    // default to 1, not 0, because it is a factor in the line total.
    const BillItem old = BillItemAdapter::read(record_body::firstFields(body, 5));
    EXPECT_EQ(old.parcelQty, 1);
    EXPECT_FALSE(old.variationName || old.note || old.nameAr);
    EXPECT_TRUE(old.addOns.empty());
    EXPECT_TRUE(old.comboComponents.isEmpty());
    EXPECT_TRUE(BillItemAdapter::read(with(with(body, 7, Value()), 8, Value())).addOns.empty());

    // The five fields kept above are also the required ones: losing any of them is refused, not
    // filled with a default.
    for (uint8_t required : {0, 1, 2, 3, 4})
        EXPECT_THROW(BillItemAdapter::read(without(body, {required})), box::ReadError) << int(required);
    // Numbers are not converted between kinds here: price must be real, and quantity and parcelQty
    // must be integers, even when the value is whole. A list holding a number is refused as
    // component names.
    EXPECT_THROW(BillItemAdapter::read(with(body, 2, Value(int64_t(10)))), box::ReadError);
    EXPECT_THROW(BillItemAdapter::read(with(body, 3, Value(2.0))), box::ReadError);
    EXPECT_THROW(BillItemAdapter::read(with(body, 5, Value(3.0))), box::ReadError);
    EXPECT_THROW(BillItemAdapter::read(with(body, 8, Value(box::ValueList{Value(1.0)}))), box::ReadError);
}

// --- line and bill values ---------------------------------------------------------------

TEST(BillItemTest, DerivedValues) {
    // Traced through the fixture: finalQty is 2 × 3 = 6, and total is (10 + 2.5) × 6 = 75. Add-ons
    // are therefore charged per final unit, not once per line.
    const BillItem line = tikkaLine();
    EXPECT_DOUBLE_EQ(line.addOnsUnitTotal(), 2.5);
    EXPECT_DOUBLE_EQ(line.total(), 75);
    EXPECT_EQ(line.finalQty(), 6);
    EXPECT_EQ(line.displayName(), "Tikka - Full");
    EXPECT_EQ(line.displayNameAr(), "تكا");
    EXPECT_EQ(line.comboComponentsLine(), "- Rice   - Dal");

    // An empty variation name is treated like a missing one, so no dangling " - " appears.
    // parcelQty is left at its default of 1, which gives 15 × 2 = 30.
    BillItem plain{.name = "Tea", .price = 15, .quantity = 2, .variationName = ""};
    EXPECT_EQ(plain.displayName(), "Tea");
    EXPECT_DOUBLE_EQ(plain.total(), 30);
    EXPECT_EQ(plain.comboComponentsLine(), "");
    EXPECT_FALSE(plain.displayNameAr());
    // A name of blanks only counts as no Arabic name, since nothing is left after trimming.
    plain.nameAr = "   ";
    EXPECT_FALSE(plain.displayNameAr());
}

// Fields not named in the change set keep their old values, so an empty set must give an equal
// line.
TEST(BillItemTest, CopyWithReplacesGivenFieldsAndCanClearTheNote) {
    const BillItem line = tikkaLine();
    const BillItem same = line.copyWith({});
    EXPECT_EQ(same, line);

    const BillItem changed = line.copyWith({.quantity = 5, .price = 12.0});
    EXPECT_EQ(changed.quantity, 5);
    EXPECT_EQ(changed.price, 12.0);
    EXPECT_EQ(changed.note, "no onion");
    EXPECT_EQ(changed.parcelQty, 3);

    // Leaving note out already means "keep it", so removing it needs the separate cleared marker.
    // A list needs no marker: passing an empty one replaces the old add-ons.
    EXPECT_FALSE(line.copyWith({.note = cleared<QString>()}).note);
    EXPECT_EQ(line.copyWith({.note = QString("extra spicy")}).note, "extra spicy");
    EXPECT_TRUE(line.copyWith({.addOns = std::vector<AddOn>{}}).addOns.empty());
}

// Each portion is the part of the bill paid by that means. Cash, Card and Credit take the whole
// total of 95, Split takes the stored parts, and other methods yield zero for all three. Matching
// is case-sensitive, so "cash" yields zero.
TEST(BillTest, PaymentPortions) {
    struct Case {
        QString method;
        double cash, card, credit;
    };
    const Case cases[] = {
        {"Cash", 95, 0, 0},         {"Card", 0, 95, 0}, {"Credit", 0, 0, 95}, {"Split", 50, 40, 5},
        {"UPI", 0, 0, 0},           {"COD", 0, 0, 0},   {"cash", 0, 0, 0},    {"TalabatSettlement", 0, 0, 0},
        {"Bank Transfer", 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Every row keeps the split amounts 50, 40 and 5 from the fixture. The Cash row expecting
        // 95 thus also proves that those amounts are ignored unless the method is Split.
        Bill b = fullBill();
        b.paymentMethod = c.method;
        EXPECT_EQ(b.cashPortion(), c.cash) << c.method.toStdString();
        EXPECT_EQ(b.cardPortion(), c.card) << c.method.toStdString();
        EXPECT_EQ(b.creditPortion(), c.credit) << c.method.toStdString();
    }
    // A stored split of zero must stay zero and not fall back to the total.
    Bill zeroSplit = fullBill();
    zeroSplit.paymentMethod = "Split";
    zeroSplit.splitCash = 0;
    EXPECT_EQ(zeroSplit.cashPortion(), 0);
    EXPECT_EQ(fullBill().totalWithTip(), 102);
}

TEST(BillTest, CustomMethodsAndPaymentText) {
    struct Case {
        QString method;
        std::optional<QString> brand;
        bool custom;
        QString display;
    };
    // Settlement names ignore case, as "talabatsettlement" shows, but "card" and " Cash" do not
    // match the built-in methods and count as custom. An unrecognised prefix such as Uber is not
    // custom, yet is shown unchanged, while the bare word "Settlement" is custom. The brand is
    // appended for Card only, trimmed, and dropped when blank.
    const Case cases[] = {
        {"Bank Transfer", std::nullopt, true, "Bank Transfer"},
        {"", std::nullopt, false, ""},
        {"Pending", std::nullopt, false, "Pending"},
        {"Cash", "Visa", false, "Cash"},
        {"talabatsettlement", std::nullopt, false, "Talabat"},
        {"DeliverooSettlement", std::nullopt, false, "Deliveroo"},
        {"MunchonSettlement", std::nullopt, false, "Munch:On"},
        {"UberSettlement", std::nullopt, false, "UberSettlement"},
        {"Settlement", std::nullopt, true, "Settlement"},
        {"Card", "  Visa ", false, "Card (Visa)"},
        {"Card", "   ", false, "Card"},
        {"Card", std::nullopt, false, "Card"},
        {"card", "Visa", true, "card"},
        {" Cash", std::nullopt, true, " Cash"},
    };
    for (const auto &c : cases) {
        Bill b = plainBill();
        b.paymentMethod = c.method;
        b.cardBrand = c.brand;
        EXPECT_EQ(b.isCustomMethod(), c.custom) << c.method.toStdString();
        EXPECT_EQ(b.paymentDisplay(), c.display) << c.method.toStdString();
    }
}

// The discount type must match "loyalty" exactly, so "Loyalty" does not count. A buyer number
// counts once it holds something other than blanks, even with blanks around it.
TEST(BillTest, LoyaltyAndCompanyBuyerFlags) {
    Bill b = plainBill();
    EXPECT_FALSE(b.isLoyaltyRedemption());
    EXPECT_FALSE(b.isB2b());
    b.discountType = "loyalty";
    b.buyerTrn = "  ";
    EXPECT_TRUE(b.isLoyaltyRedemption());
    EXPECT_FALSE(b.isB2b());
    b.discountType = "Loyalty";
    b.buyerTrn = " 100200 ";
    EXPECT_FALSE(b.isLoyaltyRedemption());
    EXPECT_TRUE(b.isB2b());
}

// --- cloud map form ---------------------------------------------------------------------

const QStringList kAlwaysWrittenKeys{
    "id",          "billNumber",     "orderType",      "paymentMethod",  "dateTime",       "tzOffsetMinutes",
    "tableNumber", "seatNumber",     "subtotal",       "cgst",           "sgst",           "total",
    "zoneCharge",  "roundOff",       "discountAmount", "discountValue",  "deliveryCharge", "splitCash",
    "splitCard",   "splitCredit",    "tipAmount",      "deliveryLat",    "deliveryLng",    "commissionRate",
    "isCancelled", "isPrinted",      "vatInclusive",   "cancelledAt",    "zoneName",       "cancelReason",
    "cancelledBy", "kitchenOrderId", "discountType",   "discountReason", "customerPhone",  "deliveryAddress",
    "deliveryOtp", "orderId",        "sessionId",      "buyerName",      "buyerTrn",       "buyerAddress",
    "staffName",   "customerName",   "channel",        "aggregatorRef",  "loyaltyPhone",   "cardBrand",
    "items",
};

// Comparing whole sets catches an unexpected extra key as well as a missing one.
QSet<QString> keySet(const QVariantMap &m) {
    return QSet<QString>(m.keyBegin(), m.keyEnd());
}

// Most unset fields keep their key with a null value; isPickup and counterId are left out of the
// map until they are set. A newly added field must join one of these two groups or the set
// comparison fails.
TEST(BillMapTest, KeysWrittenAlwaysAndOnlyWhenSet) {
    QSet<QString> always(kAlwaysWrittenKeys.begin(), kAlwaysWrittenKeys.end());
    const QVariantMap plain = plainBill().toMap();
    EXPECT_EQ(keySet(plain), always);
    // The key must be present and hold a real null. Checking the type tells this apart from an
    // invalid QVariant, which value() also returns for a missing key.
    for (const char *key : {"tableNumber", "seatNumber", "cancelledAt", "deliveryLat", "zoneName", "cardBrand"}) {
        EXPECT_EQ(plain.value(key).metaType(), QMetaType::fromType<std::nullptr_t>()) << key;
    }

    QSet<QString> withOptional = always;
    withOptional << "isPickup"
                 << "counterId";
    const QVariantMap full = fullBill().toMap();
    EXPECT_EQ(keySet(full), withOptional);
    EXPECT_EQ(full.value("isPickup"), QVariant(true));
    EXPECT_EQ(full.value("counterId"), QVariant("c2"));
    // Times are written as local text with milliseconds and no zone suffix; tzOffsetMinutes
    // carries the offset separately.
    EXPECT_EQ(full.value("dateTime"), QVariant("2024-03-05T14:07:09.120"));
    EXPECT_EQ(full.value("cancelledAt"), QVariant("2024-03-05T15:00:00.001"));
    // Number types matter as well as values: counts are written as 64-bit integers and amounts as
    // doubles, even when the amount is whole, like 95.
    EXPECT_EQ(full.value("tableNumber").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(full.value("total").metaType(), QMetaType::fromType<double>());

    // The second item is the sparse one, yet all eleven line keys are present, with a null note
    // and an empty add-on list.
    const QVariantMap line = full.value("items").toList().at(1).toMap();
    EXPECT_EQ(keySet(line), (QSet<QString>{"menuItemId", "name", "price", "quantity", "isVeg", "parcelQty",
                                           "variationName", "addOns", "comboComponents", "note", "nameAr"}));
    EXPECT_EQ(line.value("quantity").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(line.value("note").metaType(), QMetaType::fromType<std::nullptr_t>());
    EXPECT_EQ(line.value("addOns"), QVariant(QVariantList{}));
}

TEST(BillMapTest, ZoneOffsetOfTheBillTime) {
    EXPECT_EQ(plainBill().toMap().value("tzOffsetMinutes"), QVariant(qlonglong(330)));

    // TZ is state of the whole process, and other expectations here rely on Indian time, 330
    // minutes ahead of UTC. tzset makes the C library take up the changed variable. The bill has
    // to be built and mapped while Asia/Dubai is in force, which gives 4 × 60 = 240.
    const QByteArray previous = qgetenv("TZ");
    setenv("TZ", "Asia/Dubai", 1);
    tzset();
    const QVariantMap dubai = plainBill().toMap();
    setenv("TZ", previous.constData(), 1);
    tzset();
    EXPECT_EQ(dubai.value("tzOffsetMinutes"), QVariant(qlonglong(240)));
}

// The plain bill matters here too: its map has no isPickup or counterId key, and the reader must
// turn those gaps back into the defaults.
TEST(BillMapTest, FullBillRoundTrips) {
    const Bill bill = fullBill();
    EXPECT_EQ(Bill::fromMap(bill.toMap()), bill);
    EXPECT_EQ(Bill::fromMap(plainBill().toMap()), plainBill());
}

TEST(BillMapTest, ReaderRules) {
    // The bill time is the one entry fromMap cannot do without, so the smallest readable map holds
    // just that. plus copies it and adds or overrides entries for a single case.
    const QVariantMap base{{"dateTime", "2024-03-05T14:07:09.120"}};
    const auto plus = [&](std::initializer_list<std::pair<QString, QVariant>> extra) {
        QVariantMap m = base;
        for (const auto &[k, v] : extra) m.insert(k, v);
        return m;
    };

    // No readable bill time: no bill.
    for (const QVariantMap &m : {QVariantMap{}, QVariantMap{{"dateTime", QVariant::fromValue(cloud::Timestamp{1, 0})}},
                                 QVariantMap{{"dateTime", "yesterday"}}, QVariantMap{{"dateTime", 1709627829120LL}}})
        EXPECT_FALSE(Bill::fromMap(m, "doc")) << m.value("dateTime").typeName();

    // The second argument supplies the id when the map has none; a later case shows that an id
    // inside the map wins. A missing payment method reads as "Cash", and a missing bill number as
    // empty text.
    const Bill empty = *Bill::fromMap(base, "doc-1");
    EXPECT_EQ(empty.id, "doc-1");
    EXPECT_EQ(empty.billNumber, "");
    EXPECT_EQ(empty.paymentMethod, "Cash");
    EXPECT_EQ(empty.dateTime, DateTime::local(2024, 3, 5, 14, 7, 9, 120));
    EXPECT_TRUE(empty.items.empty());
    EXPECT_FALSE(empty.tableNumber || empty.seatNumber || empty.cancelledAt || empty.counterId);
    EXPECT_FALSE(empty.isCancelled || empty.isPrinted || empty.vatInclusive || empty.isPickup);

    // A trailing Z yields a UTC time, while the same text without a suffix is read as local time.
    EXPECT_TRUE(Bill::fromMap({{"dateTime", "2024-03-05T08:37:09.120Z"}})->dateTime.isUtc());
    EXPECT_EQ(Bill::fromMap(plus({{"total", 120}}))->total, 120.0);
    // A whole-valued double such as 3.0 is accepted as an integer; 3.5 is among the failing maps
    // below.
    EXPECT_EQ(Bill::fromMap(plus({{"tableNumber", 3.0}}))->tableNumber, 3);
    // isPickup is lenient: anything tested here other than a true boolean reads as false, whereas
    // isCancelled refuses "yes" further down. An unreadable cancelledAt likewise becomes unset and
    // does not lose the bill.
    EXPECT_FALSE(Bill::fromMap(plus({{"isPickup", "true"}}))->isPickup);
    EXPECT_FALSE(Bill::fromMap(plus({{"isPickup", 1}}))->isPickup);
    EXPECT_FALSE(Bill::fromMap(plus({{"cancelledAt", QVariant::fromValue(cloud::Timestamp{1, 0})}}))->cancelledAt);
    EXPECT_FALSE(Bill::fromMap(plus({{"cancelledAt", "soon"}}))->cancelledAt);
    EXPECT_EQ(Bill::fromMap(plus({{"deliveryLat", 12}}))->deliveryLat, 12.0);
    EXPECT_EQ(Bill::fromMap(plus({{"id", "own"}}), "doc")->id, "own");
    // Keys the push adds are not part of the record.
    EXPECT_EQ(Bill::fromMap(plus({{"tzOffsetMinutes", "x"}, {"createdAt", QVariant::fromValue(cloud::Timestamp{})}})),
              Bill::fromMap(base));

    // Entries that are not maps are skipped, so three entries give one line. That line shows the
    // defaults: quantity 1, vegetarian, parcelQty 1.
    const QVariantList lines{QVariantMap{{"name", "Tea"}}, "junk", 42};
    const Bill withLines = *Bill::fromMap(plus({{"items", lines}}));
    ASSERT_EQ(withLines.items.size(), 1u);
    EXPECT_EQ(withLines.items[0], (BillItem{.name = "Tea", .quantity = 1, .isVeg = true, .parcelQty = 1}));
    // A numeric add-on id is turned into text, 7 becoming "7", while a numeric billNumber is
    // refused below. The stray "x" among the add-ons is skipped, as in the item list.
    const BillItem line = BillItem::fromMap({{"quantity", 2.0},
                                             {"price", 12},
                                             {"isVeg", false},
                                             {"addOns", QVariantList{QVariantMap{{"id", 7}, {"price", 3}}, "x"}},
                                             {"comboComponents", QVariantList{"Rice"}}});
    EXPECT_EQ(line.quantity, 2);
    EXPECT_EQ(line.price, 12.0);
    EXPECT_FALSE(line.isVeg);
    EXPECT_EQ(line.addOns, std::vector<AddOn>{(AddOn{.id = "7", .price = 3})});
    EXPECT_EQ(line.comboComponents, QStringList{"Rice"});

    // A present value of the wrong type throws and is not replaced by a default. The two item
    // cases show that an error inside one line fails the whole bill, unlike a non-map entry, which
    // is skipped.
    const QVariantMap failing[] = {
        plus({{"tableNumber", 3.5}}),
        plus({{"seatNumber", "2"}}),
        plus({{"total", "120"}}),
        plus({{"isCancelled", "yes"}}),
        plus({{"customerName", 5}}),
        plus({{"counterId", true}}),
        plus({{"commissionRate", "18"}}),
        plus({{"items", "none"}}),
        plus({{"items", QVariantList{QVariantMap{{"quantity", 1.5}}}}}),
        plus({{"items", QVariantList{QVariantMap{{"comboComponents", QVariantList{1}}}}}}),
        plus({{"billNumber", 42}}),
    };
    // These maps all have a readable time, so the failure must be a thrown MapReadError, distinct
    // from the empty result given when the time is unreadable.
    for (const auto &m : failing) EXPECT_THROW(Bill::fromMap(m), MapReadError);
}

}  // namespace
