/*
 * Pins a party's ledger: the balance and last activity worked out from its entries, and its two
 * stored forms, box records and variant maps. The sample from customer() runs through most tests,
 * and round trips compare by equality. The box reader insists on its required fields and throws
 * ReadError, while the map reader fills gaps with defaults or the frozen clock and throws
 * MapReadError only for values of the wrong type.
 */
#include "models/party.h"

#include "box_bytes.h"
#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"
#include "record_body_util.h"

#include <gtest/gtest.h>

namespace {

class PartyTest : public ::testing::Test {
protected:
    // The clock below is built from this value, so the order of the two members matters.
    const DateTime now = DateTime::local(2025, 6, 1, 12);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

// The id comes from the type, so both "gave" entries of customer() share "e-gave"; nothing tested
// here needs unique ids.
PartyEntry entry(const char *type, double amount, const DateTime &at) {
    return PartyEntry{QString("e-") + type, amount, type, at, "bill ZRBW0001"};
}

Party customer() {
    Party p{"p-1", "Ravi", "+91 98450 00000", "regular", DateTime::local(2025, 1, 1, 9), {}};
    // The entries are out of date order, with the latest in the middle, so taking the last one
    // would give a wrong last activity. The 250 ms check that stored times keep their
    // milliseconds.
    p.entries = {entry("gave", 500, DateTime::local(2025, 2, 1, 10, 0, 0, 250)),
                 entry("got", 200, DateTime::local(2025, 3, 1, 10)), entry("gave", 50, DateTime::local(2025, 2, 15))};
    return p;
}

TEST_F(PartyTest, BalanceIsGaveMinusEverythingElse) {
    // 500 + 50 given less 200 got leaves 350; a negative balance means more was got than given.
    EXPECT_EQ(customer().balance(), 350);
    Party p = customer();
    p.entries = {entry("got", 100, now)};
    EXPECT_EQ(p.balance(), -100);
    p.entries = {entry("Gave", 100, now)};  // any other spelling counts as got
    EXPECT_EQ(p.balance(), -100);
    p.entries.clear();
    EXPECT_EQ(p.balance(), 0);
}

TEST_F(PartyTest, LastActivityIsTheLatestEntryElseCreation) {
    Party p = customer();
    EXPECT_EQ(p.lastActivity(), DateTime::local(2025, 3, 1, 10));  // not the last in the list
    // Later than every entry, so it would win if creation were compared with them.
    p.createdAt = DateTime::local(2026, 1, 1);
    EXPECT_EQ(p.lastActivity(), DateTime::local(2025, 3, 1, 10));  // creation plays no part now
    p.entries.clear();
    EXPECT_EQ(p.lastActivity(), p.createdAt);
}

TEST_F(PartyTest, BoxBytesRoundTrip) {
    const Party p = customer();
    // Entries are stored as records nested in the party, so the round trip needs both adapters.
    const Party back = box_bytes::roundTrip<PartyAdapter, PartyEntryAdapter>(p);
    EXPECT_EQ(back, p);
    const Party empty{"p-2", "Nobody", "", "", now, {}};
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((box_bytes::roundTrip<PartyAdapter, PartyEntryAdapter>(empty)), empty);

    const box::RecordBody body = PartyAdapter::write(p);
    // Asserted because the next line indexes field 5.
    ASSERT_EQ(body.fields.size(), 6u);
    EXPECT_EQ(body.fields[5].second.toList()[0].toRecord().typeId, PartyEntryAdapter::typeId);
    EXPECT_EQ(PartyEntryAdapter::write(p.entries[0]).fields.size(), 5u);
}

TEST_F(PartyTest, BoxReaderDefaultsAndRequiredFields) {
    // Only fields 0, 1 and 4 are present. Phone, note and entries are optional, and an explicit
    // empty value for the entries reads like a missing one.
    const box::RecordBody minimal{8, {{0, "p-3"}, {1, "Asha"}, {4, now}}};
    const Party p = PartyAdapter::read(minimal);
    EXPECT_EQ(p.phone, "");
    EXPECT_EQ(p.note, "");
    EXPECT_TRUE(p.entries.empty());
    EXPECT_TRUE(
        PartyAdapter::read(box::RecordBody{8, {{0, "p"}, {1, "n"}, {4, now}, {5, box::Value()}}}).entries.empty());
    EXPECT_THROW(PartyAdapter::read(box::RecordBody{8, {{0, "p-3"}, {1, "Asha"}}}), box::ReadError);
    EXPECT_THROW(PartyAdapter::read(box::RecordBody{8, {{0, "p"}, {1, "n"}, {4, "2025-01-01"}}}), box::ReadError);
    // An optional field may be absent, but a value of another kind still throws.
    EXPECT_THROW(PartyAdapter::read(box::RecordBody{8, {{0, "p"}, {1, "n"}, {2, int64_t(5)}, {4, now}}}),
                 box::ReadError);

    // An integer amount is accepted and widened to a double; a missing one or text is not.
    const PartyEntry whole =
        PartyEntryAdapter::read(box::RecordBody{9, {{0, "e"}, {1, int64_t(250)}, {2, "got"}, {3, now}}});
    EXPECT_EQ(whole.amount, 250.0);
    EXPECT_EQ(whole.note, "");
    EXPECT_THROW(PartyEntryAdapter::read(box::RecordBody{9, {{0, "e"}, {2, "got"}, {3, now}}}), box::ReadError);
    EXPECT_THROW(PartyEntryAdapter::read(box::RecordBody{9, {{0, "e"}, {1, "5"}, {2, "got"}, {3, now}}}),
                 box::ReadError);
}

TEST_F(PartyTest, MapRoundTripAndReaderRules) {
    const Party p = customer();
    const QVariantMap map = p.toMap();
    EXPECT_EQ(map.value("createdAt").toString(), "2025-01-01T09:00:00.000");
    EXPECT_EQ(map.value("entries").toList().size(), 3);
    EXPECT_EQ(Party::fromMap(map), p);

    // A null value counts as absent, so the name becomes empty.
    const Party noEntries = Party::fromMap({{"id", "p-9"}, {"name", QVariant::fromValue(nullptr)}});
    EXPECT_TRUE(noEntries.entries.empty());
    EXPECT_EQ(noEntries.name, "");
    EXPECT_EQ(noEntries.createdAt, now);
    // List elements that are not maps are skipped, so "stray" vanishes. The remaining entry has no
    // type and reads as "gave".
    const Party mixed =
        Party::fromMap({{"entries", QVariantList{"stray", QVariantMap{{"amount", 250}, {"dateTime", "2025-05-05"}}}}});
    ASSERT_EQ(mixed.entries.size(), 1u);
    EXPECT_EQ(mixed.entries[0].amount, 250.0);
    EXPECT_EQ(mixed.entries[0].type, "gave");
    EXPECT_EQ(mixed.entries[0].dateTime, DateTime::local(2025, 5, 5));
    EXPECT_EQ(PartyEntry::fromMap({}).amount, 0);
    EXPECT_EQ(PartyEntry::fromMap({}).dateTime, now);
    EXPECT_EQ(Party::fromMap({{"createdAt", "someday"}}).createdAt, now);

    // Unreadable text falls back to the clock, but a time that is not text throws. One bad entry
    // fails the whole party.
    const QVariantMap failing[] = {
        {{"createdAt", qlonglong(1700000000000)}},
        {{"createdAt", QVariant::fromValue(cloud::Timestamp{1700000000, 0})}},
        {{"entries", "none"}},
        {{"entries", QVariantList{QVariantMap{{"amount", "5"}}}}},
        {{"entries", QVariantList{QVariantMap{{"dateTime", 5}}}}},
    };
    for (const QVariantMap &m : failing) EXPECT_THROW(Party::fromMap(m), MapReadError) << m.firstKey().toStdString();
}

TEST_F(PartyTest, CopyKeepsIdCreationAndLedger) {
    const Party p = customer();
    const Party renamed = p.copyWith("Ravi K");
    EXPECT_EQ(renamed.name, "Ravi K");
    EXPECT_EQ(renamed.phone, p.phone);
    EXPECT_EQ(renamed.entries, p.entries);
    // An omitted argument keeps the old value, whereas an empty string replaces it, here clearing
    // the note.
    const Party moved = p.copyWith("Ravi", QString("111"), QString(""));
    EXPECT_EQ(moved.phone, "111");
    EXPECT_EQ(moved.note, "");
    EXPECT_EQ(moved.createdAt, p.createdAt);
}

// A round trip would still pass if writer and reader changed together, yet records already stored
// would no longer be readable. Pinning index and kind catches that.
TEST_F(PartyTest, BoxFieldsKeepTheirOrderAndKinds) {
    using enum box::Value::Kind;
    const Party p = customer();
    EXPECT_EQ(record_body::layout(PartyAdapter::write(p)), record_body::inOrder({Text, Text, Text, Text, DateTime, List}));
    EXPECT_EQ(record_body::layout(PartyEntryAdapter::write(p.entries[0])),
              record_body::inOrder({Text, Real, Text, DateTime, Text}));
}

}  // namespace
