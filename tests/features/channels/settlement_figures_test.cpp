#include "features/channels/settlement_figures.h"

#include <gtest/gtest.h>

using namespace features::channels;

namespace {

using BillList = std::vector<std::shared_ptr<Bill>>;

std::shared_ptr<Bill> bill(const QString &method, double total, const DateTime &at,
                           std::optional<double> rate = std::nullopt, bool cancelled = false) {
    auto made = std::make_shared<Bill>();
    made->paymentMethod = method;
    made->total = total;
    made->dateTime = at;
    made->commissionRate = rate;
    made->isCancelled = cancelled;
    return made;
}

ChannelCharge charge(const QString &name, ChargeBasis basis, double value, const QString &channel = "talabat") {
    return ChannelCharge{channel, name, basis, value};
}

RestaurantSettings withCharges(const std::vector<ChannelCharge> &charges, QStringList commission = {}) {
    RestaurantSettings settings;
    for (const ChannelCharge &c : charges) settings.channelCharges.append(c.encode());
    settings.channelCommission = std::move(commission);
    return settings;
}

// Made inside the tests: the test main sets the time zone after static start-up.
DateTime monday() { return DateTime::local(2025, 2, 10); }
SettlementWeek week() { return settlementWeekOf(DateTime::local(2025, 2, 12, 15)); }

TEST(SettlementFigures, theWorkedWeekOfTalabat) {
    const RestaurantSettings settings = withCharges({
        charge("Marketing", ChargeBasis::percentOfGross, 5),
        charge("VAT on commission", ChargeBasis::percentOfCommission, 5),
        charge("Order fee", ChargeBasis::perOrder, 1),
        charge("Subscription", ChargeBasis::flatPerWeek, 30),
    });
    const BillList bills = {bill("TalabatSettlement", 100, monday().addDays(1), 20),
                            bill("TalabatSettlement", 50, monday().addDays(2), 20),
                            bill("TalabatSettlement", 25.5, monday().addDays(3), 20)};
    const std::vector<ChannelSettlement> rows = expectedSettlements(bills, settings, week());
    ASSERT_EQ(rows.size(), 1u);
    const ChannelSettlement &row = rows[0];
    EXPECT_EQ(row.channel, "talabat");
    EXPECT_EQ(row.weekId, "2025-W07");
    EXPECT_EQ(row.ordersCount, 3);
    EXPECT_EQ(row.grossFils, 17550);
    EXPECT_EQ(row.commissionFils, 3510);
    EXPECT_EQ(row.chargeBreakdown.value("Marketing"), 878);
    EXPECT_EQ(row.chargeBreakdown.value("VAT on commission"), 176);
    EXPECT_EQ(row.chargeBreakdown.value("Order fee"), 300);
    EXPECT_EQ(row.chargeBreakdown.value("Subscription"), 3000);
    EXPECT_EQ(row.expectedPayoutFils, 9686);
    EXPECT_FALSE(row.actualReceivedFils);
    EXPECT_EQ(row.weekStart, monday());
    EXPECT_EQ(row.weekEnd, DateTime::local(2025, 2, 16, 23, 59, 59));
}

TEST(SettlementFigures, whichBillsCountAndForWhichPartner) {
    struct Case {
        const char *what;
        std::shared_ptr<Bill> bill;
        const char *partner;  // "" for none
    };
    const DateTime next = monday().addDays(7);
    const Case cases[] = {
        {"plain", bill("TalabatSettlement", 10, monday()), "talabat"},
        {"any case, blanks", bill("  talabatSETTLEMENT ", 10, monday().addDays(1)), "talabat"},
        {"noon", bill("NoonSettlement", 10, monday().addDays(1)), "noon"},
        {"cancelled", bill("TalabatSettlement", 10, monday(), 20, true), ""},
        {"cash", bill("Cash", 10, monday()), ""},
        {"only the word", bill("Settlement", 10, monday()), ""},
        {"no partner before it", bill("UberSettlement", 10, monday()), ""},
        {"next Monday 00:00", bill("TalabatSettlement", 10, next), ""},
        {"the week before", bill("TalabatSettlement", 10, monday().addMicroseconds(-1)), ""},
        {"Sunday 23:59:59.5", bill("TalabatSettlement", 10, DateTime::local(2025, 2, 16, 23, 59, 59, 500)), "talabat"},
    };
    for (const Case &c : cases) {
        const std::vector<ChannelSettlement> rows = expectedSettlements({c.bill}, RestaurantSettings{}, week());
        if (QString(c.partner).isEmpty()) {
            EXPECT_TRUE(rows.empty()) << c.what;
        } else {
            ASSERT_EQ(rows.size(), 1u) << c.what;
            EXPECT_EQ(rows[0].channel, c.partner) << c.what;
        }
    }
}

TEST(SettlementFigures, aBillKeepsItsFrozenRateElseTakesTheCurrentOne) {
    const RestaurantSettings settings = withCharges({}, {"talabat:20.0"});
    struct Case {
        std::optional<double> rate;
        int64_t commission;
    } const cases[] = {{std::nullopt, 2000}, {0, 2000}, {15, 1500}, {12.5, 1250}};
    for (const Case &c : cases) {
        const auto rows = expectedSettlements({bill("TalabatSettlement", 100, monday(), c.rate)}, settings, week());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].commissionFils, c.commission) << c.rate.value_or(-1);
    }
    // No rate anywhere: no commission.
    EXPECT_EQ(expectedSettlements({bill("NoonSettlement", 100, monday())}, settings, week())[0].commissionFils, 0);
}

TEST(SettlementFigures, chargesOfOneNameAddUpAndAnOwedWeekGoesNegative) {
    const RestaurantSettings same = withCharges({charge("Ads", ChargeBasis::percentOfGross, 5),
                                                 charge("Zero", ChargeBasis::flatPerWeek, 0),
                                                 charge("Ads", ChargeBasis::flatPerWeek, 50)});
    const auto rows = expectedSettlements({bill("TalabatSettlement", 100, monday())}, same, week());
    ASSERT_EQ(rows[0].chargeBreakdown.size(), 1u);
    EXPECT_EQ(rows[0].chargeBreakdown.value("Ads"), 500 + 5000);

    const RestaurantSettings owed = withCharges({charge("Fee", ChargeBasis::flatPerWeek, 20)}, {"talabat:90"});
    const auto negative = expectedSettlements({bill("TalabatSettlement", 100, monday())}, owed, week());
    EXPECT_EQ(negative[0].expectedPayoutFils, -1000);
    EXPECT_EQ(negative[0].owedToPartnerFils(), 1000);
}

TEST(SettlementFigures, partnersComeInTheFixedOrderWhateverTheBills) {
    const BillList bills = {bill("MunchonSettlement", 1, monday()), bill("CareemSettlement", 2, monday()),
                            bill("TalabatSettlement", 3, monday()), bill("CareemSettlement", 4, monday())};
    const std::vector<PartnerTotals> totals = partnerTotalsOf(bills, RestaurantSettings{});
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0].channel, "talabat");
    EXPECT_EQ(totals[1].channel, "careem");
    EXPECT_EQ(totals[1].orders, 2);
    EXPECT_EQ(totals[1].grossFils, 600);
    EXPECT_EQ(totals[2].channel, "munchon");
}

TEST(SettlementFigures, theWeekAndItsLimitAcrossTheYearEnd) {
    struct Case {
        DateTime date;
        const char *id;
        DateTime start;
        DateTime limit;
    } const cases[] = {
        {DateTime::local(2025, 12, 31, 10), "2026-W01", DateTime::local(2025, 12, 29), DateTime::local(2026, 1, 5)},
        {DateTime::local(2027, 1, 1), "2026-W53", DateTime::local(2026, 12, 28), DateTime::local(2027, 1, 4)},
        {DateTime::local(2025, 2, 16, 23, 59, 59), "2025-W07", monday(), DateTime::local(2025, 2, 17)},
    };
    for (const Case &c : cases) {
        const SettlementWeek w = settlementWeekOf(c.date);
        EXPECT_EQ(w.weekId, c.id);
        EXPECT_EQ(w.start, c.start) << c.id;
        EXPECT_EQ(w.limit, c.limit) << c.id;
    }
    EXPECT_EQ(weekRangeText(week()), QStringLiteral("10 Feb – 16 Feb"));
}

ChannelSettlement row(const QString &channel, const QString &weekId, int64_t gross, int64_t payout) {
    ChannelSettlement s;
    s.channel = channel;
    s.weekId = weekId;
    s.ordersCount = 1;
    s.grossFils = gross;
    s.commissionFils = gross - payout;
    s.expectedPayoutFils = payout;
    return s;
}

TEST(SettlementFigures, savedRowsMergeIntoTheWeek) {
    const QString weekId = "2025-W07";
    ChannelSettlement talabat = row("talabat", weekId, 10000, 8000);
    talabat.ordersCount = 5;
    const ChannelSettlement careem = row("careem", weekId, 5000, 4000);
    const ChannelSettlement noon = row("noon", weekId, 3000, 2000);
    const std::vector<ChannelSettlement> expected = {talabat, careem, noon};

    ChannelSettlement savedTalabat = row("talabat", weekId, 9000, 7500);  // reconciled at other figures
    savedTalabat.actualReceivedFils = 7400;
    savedTalabat.note = "one refund";
    ChannelSettlement savedCareem = row("careem", weekId, 1, 1);  // not received: only its note counts
    savedCareem.note = "asked for statement";
    const ChannelSettlement otherWeek = row("noon", "2025-W06", 100, 90);
    const ChannelSettlement cancelledLater = row("deliveroo", weekId, 2000, 1500);
    const std::vector<ChannelSettlement> saved = {cancelledLater, savedTalabat, otherWeek, savedCareem};

    const std::vector<ChannelSettlement> rows = settlementWeekRows(expected, saved, weekId);
    ASSERT_EQ(rows.size(), 4u);
    // Frozen: saved deductions and payout, the orders and gross of the bills now.
    EXPECT_EQ(rows[0].expectedPayoutFils, 7500);
    EXPECT_EQ(rows[0].commissionFils, 1500);
    EXPECT_EQ(rows[0].grossFils, 10000);
    EXPECT_EQ(rows[0].ordersCount, 5);
    EXPECT_EQ(rows[0].actualReceivedFils, 7400);
    EXPECT_EQ(rows[0].grossDriftFils(), 1000);
    // Not received: expected figures with the saved note.
    EXPECT_EQ(rows[1].expectedPayoutFils, 4000);
    EXPECT_EQ(rows[1].note, std::optional<QString>("asked for statement"));
    EXPECT_EQ(rows[2], noon);
    // A saved week without bills any more still shows, as saved.
    EXPECT_EQ(rows[3], cancelledLater);

    EXPECT_TRUE(settlementWeekRows({}, {otherWeek}, weekId).empty());
}

TEST(SettlementFigures, totalsCountReceivedRowsOnlyForTheDifference) {
    ChannelSettlement matched = row("talabat", "w", 0, 10000);
    matched.actualReceivedFils = 10000;
    ChannelSettlement shortRow = row("careem", "w", 0, 5000);
    shortRow.actualReceivedFils = 4999;
    const ChannelSettlement open = row("noon", "w", 0, 3000);
    const SettlementTotals totals = settlementTotals({matched, shortRow, open});
    EXPECT_EQ(totals.expectedFils, 18000);
    EXPECT_EQ(totals.receivedFils, 14999);
    EXPECT_EQ(totals.differenceFils, -1);
    EXPECT_TRUE(totals.anyShort);
    EXPECT_FALSE(settlementTotals({matched, open}).anyShort);
}

}  // namespace
