/*
 * Checks the charges a sales channel takes and the weekly settlement they feed into. A charge is
 * turned into whole fils, a hundredth of the currency unit, by its basis, and it travels as JSON
 * text that is refused when incomplete. A settlement belongs to an ISO week, derives deductions,
 * drift and shortfall from its stored fils, and goes through a map with ISO date text. Its copy
 * can keep, replace or clear an optional field, which is how a reconciliation is undone.
 */
#include "models/channel_charge.h"

#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"

#include <gtest/gtest.h>

namespace {

// Channel and name are fixed because the tests that use this helper look at basis and value alone.
ChannelCharge charge(ChargeBasis basis, double value) {
    return ChannelCharge{"talabat", "Ads", basis, value};
}

TEST(ChannelCharge, FilsForEachBasisRoundsHalvesAwayFromZero) {
    struct Case {
        ChargeBasis basis;
        double value;
        // The first three stand in the order of filsFor's arguments. They share one type, so a
        // swap would compile without complaint.
        int64_t commission, gross, orders, expected;
    };
    // Percentages round once at the end: 2.5% of 12345 is 308.625, giving 309, and 3% of 1550 is
    // 46.5, giving 47. A per-order charge rounds first: 0.125 is 12.5 fils, so 13, and 13 x 3 =
    // 39, where rounding last would give 38. A weekly flat charge ignores the order count, even
    // zero. A negative charge value gives 0, whereas a negative gross carries its sign into the
    // result.
    const Case cases[] = {
        {ChargeBasis::percentOfGross, 5, 0, 10, 0, 1},  // 0.5 rounds up
        {ChargeBasis::percentOfGross, 2.5, 0, 12345, 0, 309},
        {ChargeBasis::percentOfGross, 5, 0, -10, 0, -1},  // and away from zero below it
        {ChargeBasis::percentOfCommission, 3, 1550, 99999, 0, 47},
        {ChargeBasis::perOrder, 1.25, 0, 0, 7, 875},
        {ChargeBasis::perOrder, 0.125, 0, 0, 3, 39},  // rounded once per order, then multiplied
        {ChargeBasis::flatPerWeek, 0.125, 0, 0, 0, 13},
        {ChargeBasis::flatPerWeek, 0.125, 0, 0, 40, 13},
        {ChargeBasis::perOrder, 0, 0, 0, 7, 0},
        {ChargeBasis::percentOfGross, -1, 0, 10000, 0, 0},
        {ChargeBasis::flatPerWeek, -1, 0, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(charge(c.basis, c.value).filsFor(c.commission, c.gross, c.orders), c.expected)
            << ChargeBasisX::id(c.basis).toStdString() << " " << c.value;
}

TEST(ChannelCharge, FilsOfRoundsTheBinaryProduct) {
    EXPECT_EQ(ChannelSettlement::filsOf(1.005), 100);  // 100.49999999999999 in binary
    // 2.675 is stored slightly below its decimal value, but multiplying by 100 lands exactly on
    // 267.5, which rounds up. The rounding must therefore act on the product, not on the decimal
    // digits.
    EXPECT_EQ(ChannelSettlement::filsOf(2.675), 268);
    EXPECT_EQ(ChannelSettlement::filsOf(-0.125), -13);
    EXPECT_EQ(ChannelSettlement::filsOf(12.34), 1234);
}

TEST(ChannelCharge, EncodesAndDecodesValidChargesOnly) {
    // The quotes inside the name check that text is escaped on writing and restored on reading.
    // The expected string also pins the key order and the compact spacing.
    const ChannelCharge c{"talabat", "Ads \"boost\"", ChargeBasis::perOrder, 1.5};
    EXPECT_EQ(c.encode(), R"({"channel":"talabat","name":"Ads \"boost\"","basis":"perOrder","value":1.5})");
    EXPECT_EQ(ChannelCharge::decode(c.encode()), c);
    const ChannelCharge whole{"noon", "Fee", ChargeBasis::flatPerWeek, 150};
    EXPECT_EQ(ChannelCharge::decode(whole.encode()), whole);

    // Blanks around channel and name are trimmed on reading.
    const auto trimmed = ChannelCharge::decode(R"({"channel":" noon ","name":" Fee ","basis":"perOrder","value":2})");
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->channel, "noon");
    EXPECT_EQ(trimmed->name, "Fee");
    EXPECT_EQ(trimmed->value, 2.0);

    // Each entry breaks one condition: the basis id is case sensitive, channel and name may not be
    // blank, the value must be a number other than zero, and the outer JSON must be an object.
    // Decoding answers with an empty optional rather than throwing.
    const char *invalid[] = {
        R"({"channel":"noon","name":"Fee","basis":"PerOrder","value":2})",
        R"({"channel":"noon","name":"  ","basis":"perOrder","value":2})",
        R"({"channel":"","name":"Fee","basis":"perOrder","value":2})",
        R"({"channel":"noon","name":"Fee","basis":"perOrder","value":"2"})",
        R"({"channel":"noon","name":"Fee","basis":"perOrder","value":0})",
        R"({"channel":"noon","name":"Fee","basis":"perOrder"})",
        R"({"channel":"noon","name":"Fee","value":2})",
        R"([{"channel":"noon","name":"Fee","basis":"perOrder","value":2}])",
        "not json",
        "",
    };
    for (const char *text : invalid) EXPECT_FALSE(ChannelCharge::decode(text)) << text;

    // Entries 0 and 7 are picked by position, the wrongly cased basis and the array, so keep the
    // list's order in mind when adding cases. decodeAll drops what it cannot read and keeps the
    // order of the rest.
    QStringList texts{invalid[0], c.encode(), invalid[7], whole.encode()};
    const auto all = ChannelCharge::decodeAll(texts);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], c);
    EXPECT_EQ(all[1], whole);
}

TEST(ChannelCharge, DescribesEachBasis) {
    // A percentage is shown without padding and without the currency, while money gets the
    // caller's currency code and two decimals. The 0.125 case shows 0.13, in line with the 13 fils
    // that filsFor charges per order.
    EXPECT_EQ(charge(ChargeBasis::percentOfCommission, 3).describe("AED"), "3% of commission");
    EXPECT_EQ(charge(ChargeBasis::percentOfGross, 2.5).describe("AED"), "2.5% of sales");
    EXPECT_EQ(charge(ChargeBasis::flatPerWeek, 150).describe("AED"), "AED 150.00 per week");
    EXPECT_EQ(charge(ChargeBasis::perOrder, 1.5).describe("INR"), "INR 1.50 per order");
    EXPECT_EQ(charge(ChargeBasis::perOrder, 0.125).describe("AED"), "AED 0.13 per order");
    EXPECT_EQ(ChargeBasisX::toString(ChargeBasis::perOrder), "ChargeBasis.perOrder");
    EXPECT_EQ(ChargeBasisX::fromId(QString("flatPerWeek")), ChargeBasis::flatPerWeek);
    EXPECT_FALSE(ChargeBasisX::fromId(std::nullopt));
}

TEST(SettlementWeeks, IdsFollowTheIsoWeekOfTheThursday) {
    struct Case {
        int y, m, d;
        const char *id;
    };
    // The Thursday of the Monday-to-Sunday week decides the year. 30 December 2024 is a Monday
    // whose Thursday is 2 January 2025, hence 2025-W01. 3 January 2021 is a Sunday whose Thursday
    // is 31 December 2020, hence 2020-W53.
    for (const Case &c : {Case{2024, 12, 30, "2025-W01"}, Case{2021, 1, 3, "2020-W53"}, Case{2021, 1, 4, "2021-W01"},
                          Case{2026, 12, 31, "2026-W53"}, Case{2027, 1, 1, "2026-W53"}, Case{2025, 6, 15, "2025-W24"},
                          Case{2020, 12, 31, "2020-W53"}}) {
        EXPECT_EQ(ChannelSettlement::weekIdOf(DateTime::local(c.y, c.m, c.d)), c.id) << c.id;
        // The time of day plays no part.
        EXPECT_EQ(ChannelSettlement::weekIdOf(DateTime::local(c.y, c.m, c.d, 23, 59, 59, 999)), c.id) << c.id;
    }
}

TEST(SettlementWeeks, StartAndEndBracketTheWeek) {
    const DateTime wednesday = DateTime::local(2025, 1, 1, 15, 30);
    EXPECT_EQ(ChannelSettlement::weekStartOf(wednesday), DateTime::local(2024, 12, 30));
    EXPECT_EQ(ChannelSettlement::weekEndOf(wednesday), DateTime::local(2025, 1, 5, 23, 59, 59));
    const DateTime sunday = DateTime::local(2025, 1, 5, 23, 59, 59, 500);
    EXPECT_EQ(ChannelSettlement::weekStartOf(sunday), DateTime::local(2024, 12, 30));
    // The end of the week is a whole second, so a time half a second later lies after it, although
    // weekStartOf still places that time in the same week. Comparing with weekEndOf alone does not
    // settle which week a time belongs to.
    EXPECT_TRUE(sunday.isAfter(ChannelSettlement::weekEndOf(sunday)));
    const DateTime monday = DateTime::local(2024, 12, 30);
    EXPECT_EQ(ChannelSettlement::weekStartOf(monday), monday);
}

// The figures agree with each other: 100000 gross - 15000 commission - 2500 other charges = 82500
// expected. The expected payout is a stored field, so a test that changes the gross does not move
// it.
ChannelSettlement week() {
    ChannelSettlement s;
    s.channel = "talabat";
    s.weekId = "2025-W01";
    s.weekStart = DateTime::local(2024, 12, 30);
    s.weekEnd = DateTime::local(2025, 1, 5, 23, 59, 59);
    s.ordersCount = 40;
    s.grossFils = 100000;
    s.commissionFils = 15000;
    s.chargeBreakdown = {{"Ads", 2000}, {"Packaging", 500}};
    s.expectedPayoutFils = 82500;
    return s;
}

TEST(ChannelSettlement, DerivedFiguresAndShortfall) {
    ChannelSettlement s = week();
    EXPECT_EQ(s.otherChargesFils(), 2500);
    EXPECT_EQ(s.totalDeductedFils(), 17500);
    EXPECT_EQ(s.grossAtReconcileFils(), 100000);
    EXPECT_EQ(s.grossDriftFils(), 0);
    EXPECT_FALSE(s.isShort());
    EXPECT_EQ(s.channelLabel(), "Talabat");

    // Sales moved before reconciliation: no drift shown until something was received.
    s = s.copyWith({.grossFils = 105000});
    // With 105000 gross, the expected payout plus deductions still gives 82500 + 17500 = 100000.
    // The difference of 5000 counts as drift once an amount received is set.
    EXPECT_EQ(s.grossDriftFils(), 0);
    s = s.copyWith({.actualReceivedFils = int64_t(82500)});
    EXPECT_EQ(s.grossDriftFils(), 5000);

    // A negative expected payout means the shop owes the partner. Receiving 0 is then more than
    // the expected -1200, so the week is not short.
    ChannelSettlement owed = week();
    owed.expectedPayoutFils = -1200;
    owed.actualReceivedFils = 0;
    EXPECT_EQ(owed.owedToPartnerFils(), 1200);
    EXPECT_FALSE(owed.isShort());

    ChannelSettlement shortWeek = week();
    shortWeek.expectedPayoutFils = 10000;
    shortWeek.actualReceivedFils = 9950;
    EXPECT_TRUE(shortWeek.isShort());
    EXPECT_EQ(shortWeek.owedToPartnerFils(), 0);
    // The variance is received minus expected, 9950 - 10000 = -50, so a shortfall is negative.
    EXPECT_EQ(shortWeek.toMap().value("varianceFils").toLongLong(), -50);
}

TEST(ChannelSettlement, CopyCanClearTheReconciliation) {
    // The received 80000 is 2500 fils below the expected 82500, which is the 25 in the note.
    ChannelSettlement s = week().copyWith({.actualReceivedFils = int64_t(80000),
                                           .note = QString("short by 25"),
                                           .reconciledBy = QString("Asha"),
                                           .reconciledAt = DateTime::local(2025, 1, 7, 10)});
    EXPECT_EQ(s.actualReceivedFils, 80000);
    EXPECT_EQ(s.note, "short by 25");
    const ChannelSettlement kept = s.copyWith({.ordersCount = 41});
    EXPECT_EQ(kept.actualReceivedFils, 80000);
    EXPECT_EQ(kept.note, "short by 25");
    EXPECT_EQ(kept.ordersCount, 41);
    // An optional field has three cases in a copy: left out keeps the old value, a value replaces
    // it, and cleared empties it. Clearing touches just the named fields, so reconciledBy stays.
    const ChannelSettlement reopened =
        s.copyWith({.actualReceivedFils = cleared<int64_t>(), .note = cleared<QString>()});
    EXPECT_FALSE(reopened.actualReceivedFils);
    EXPECT_FALSE(reopened.note);
    EXPECT_EQ(reopened.reconciledBy, "Asha");
    EXPECT_EQ(reopened.chargeBreakdown, s.chargeBreakdown);
}

TEST(ChannelSettlement, MapRoundTripAndWrittenForm) {
    ChannelSettlement s = week();
    s.actualReceivedFils = 82000;
    s.note = "ok";
    s.reconciledBy = "Asha";
    s.reconciledAt = DateTime::local(2025, 1, 7, 10, 15);
    const QVariantMap map = s.toMap();
    QStringList keys = ChannelSettlement::mapKeys();
    keys.sort();
    // The map also holds derived figures such as otherChargesFils and varianceFils, so mapKeys has
    // to list them with the stored fields.
    EXPECT_EQ(map.keys(), keys);
    EXPECT_EQ(map.value("weekStart").toString(), "2024-12-30T00:00:00.000");
    EXPECT_EQ(map.value("weekEnd").toString(), "2025-01-05T23:59:59.000");
    EXPECT_EQ(map.value("otherChargesFils").toLongLong(), 2500);
    EXPECT_EQ(map.value("varianceFils").toLongLong(), -500);
    const QVariantList breakdown = map.value("chargeBreakdown").toList();
    ASSERT_EQ(breakdown.size(), 2);
    EXPECT_EQ(breakdown[0].toMap().value("name").toString(), "Ads");
    EXPECT_EQ(breakdown[0].toMap().value("fils").toLongLong(), 2000);
    EXPECT_EQ(ChannelSettlement::fromMap(map), s);

    const QVariantMap open = week().toMap();
    EXPECT_TRUE(open.value("actualReceivedFils").isNull());
    // With nothing received the variance is written as 0, not as -82500, so an open week does not
    // look short.
    EXPECT_EQ(open.value("varianceFils").toLongLong(), 0);
    EXPECT_TRUE(open.value("reconciledAt").isNull());
    EXPECT_EQ(ChannelSettlement::fromMap(open), week());
}

TEST(ChannelSettlement, ReaderToleranceAndStrictness) {
    // 12 March 2025 is a Wednesday. A missing weekStart becomes that very moment, not the Monday
    // before it, while a missing weekEnd becomes the last second of Sunday the 16th.
    ScopedManualClock clock(DateTime::local(2025, 3, 12, 9).microsecondsSinceEpoch());
    const ChannelSettlement bare = ChannelSettlement::fromMap({});
    EXPECT_EQ(bare.channel, "");
    EXPECT_EQ(bare.weekStart, DateTime::local(2025, 3, 12, 9));
    EXPECT_EQ(bare.weekEnd, DateTime::local(2025, 3, 16, 23, 59, 59));
    EXPECT_FALSE(bare.actualReceivedFils);
    EXPECT_FALSE(bare.reconciledAt);

    // Unlike the shift reader, this one accepts ISO text for times, even a bare date. Fractions
    // are cut toward zero, so -250.7 becomes -250. Breakdown items with the same name are added
    // up, 500 and 250.9 giving 750, and items with an empty name, no amount or no map are skipped.
    const ChannelSettlement loose = ChannelSettlement::fromMap({
        {"weekStart", "2025-03-10"},
        {"weekEnd", "not a date"},
        {"reconciledAt", QVariant::fromValue(DateTime::local(2025, 3, 17, 8))},
        {"ordersCount", 12.9},
        {"grossFils", -250.7},
        {"actualReceivedFils", qlonglong(5)},
        {"chargeBreakdown",
         QVariantList{QVariantMap{{"name", "Ads"}, {"fils", 500}}, QVariantMap{{"name", "Ads"}, {"fils", 250.9}},
                      QVariantMap{{"name", ""}, {"fils", 90}}, QVariantMap{{"name", "NoFils"}}, "stray text"}},
    });
    EXPECT_EQ(loose.weekStart, DateTime::local(2025, 3, 10));
    EXPECT_EQ(loose.weekEnd, DateTime::local(2025, 3, 16, 23, 59, 59));
    EXPECT_EQ(loose.reconciledAt, DateTime::local(2025, 3, 17, 8));
    EXPECT_EQ(loose.ordersCount, 12);
    EXPECT_EQ(loose.grossFils, -250);
    EXPECT_EQ(loose.actualReceivedFils, 5);
    EXPECT_EQ(loose.chargeBreakdown, (KeyedAmounts<int64_t>{{"Ads", 750}}));

    // The breakdown may also be an object of names to amounts. In that form an empty name is kept,
    // unlike in the list form, and a null amount is dropped.
    const auto fromObject = ChannelSettlement::fromMap(
        {{"chargeBreakdown", QVariantMap{{"Ads", 100}, {"", 7}, {"Skip", QVariant::fromValue(nullptr)}}}});
    EXPECT_EQ(fromObject.chargeBreakdown.value("Ads"), 100);
    EXPECT_EQ(fromObject.chargeBreakdown.value(""), 7);
    EXPECT_EQ(fromObject.chargeBreakdown.size(), 2u);
    EXPECT_TRUE(ChannelSettlement::fromMap({{"chargeBreakdown", "Ads"}}).chargeBreakdown.isEmpty());

    // Text fields are strict here: a number, flag or list throws instead of being turned into
    // text, as the shift reader does with numbers. Amounts given as text throw in both breakdown
    // forms.
    const QVariantMap failing[] = {
        {{"channel", 5}},
        {{"note", true}},
        {{"reconciledBy", QVariantList{}}},
        {{"grossFils", "100"}},
        {{"actualReceivedFils", "5"}},
        {{"chargeBreakdown", QVariantList{QVariantMap{{"name", "Ads"}, {"fils", "5"}}}}},
        {{"chargeBreakdown", QVariantMap{{"Ads", "5"}}}},
    };
    for (const QVariantMap &m : failing)
        EXPECT_THROW(ChannelSettlement::fromMap(m), MapReadError) << m.firstKey().toStdString();
}

}  // namespace
