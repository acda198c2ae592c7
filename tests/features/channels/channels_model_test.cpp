/*
 * Checks the functions behind the partner channel settings and the weekly payout check. The
 * settings keep partners, commissions and charges as lists of strings; the functions turn those
 * into the texts on screen, and turn typed fields back into values. Edits come back as results
 * that the caller stores, as with the enabled list and the reconciled settlement. Amounts in a
 * settlement are whole fils, so comparing expected with received is exact. The tests share no
 * state, only two small builders.
 */
#include "features/channels/channels_model.h"

#include "core/region/region_config.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace features::channels;

namespace {

// Lists left out stay empty, which means nothing is set. Commission entries have the form
// "talabat:20.0"; charge entries come from chargeText.
RestaurantSettings settingsWith(QStringList enabled, QStringList commission = {}, QStringList charges = {}) {
    RestaurantSettings s;
    s.enabledChannels = std::move(enabled);
    s.channelCommission = std::move(commission);
    s.channelCharges = std::move(charges);
    return s;
}

// Goes through encode(), so the tests do not repeat the stored format of a charge. Basis and value
// are fixed because the tests that use it look only at the number of charges and their channel.
QString chargeText(const QString &channel, const QString &name) {
    return ChannelCharge{channel, name, ChargeBasis::flatPerWeek, 10}.encode();
}

TEST(ChannelsModel, partnersOnAndTheFooterFollowTheStoredOrder) {
    EXPECT_EQ(partnersFooter(settingsWith({})), "No partner is on yet, so the cashier sees no channel picker.");
    RestaurantSettings s = settingsWith({"noon"});
    // The change takes effect only once the returned list is assigned. A newly enabled partner
    // goes to the end, so the footer reads Noon, then Talabat.
    s.enabledChannels = enabledAfter(s, "talabat", true);
    EXPECT_EQ(partnersFooter(s), "2 on: Noon, Talabat.");
    s.enabledChannels = enabledAfter(s, "noon", false);
    EXPECT_EQ(partnersFooter(s), "1 on: Talabat.");
    // A non-partner entry is dropped by the write.
    EXPECT_EQ(enabledAfter(settingsWith({"dinein", "talabat"}), "careem", true), (QStringList{"talabat", "careem"}));
    EXPECT_EQ(partnersFooter(settingsWith({"eateasy", "munchon"})), "2 on: EatEasy, Munch:On.");
}

TEST(ChannelsModel, commissionTextsAndTheDeductionFooter) {
    // Only the asked partner's charges count: with A and B for talabat and C for noon, the footer
    // says 2. A whole rate loses its decimals, 20.0 to "20%". With neither commission nor charges
    // the footer is empty, while the subtitle still says that no commission is set.
    struct Case {
        QStringList commission;
        QStringList charges;
        const char *subtitle;
        const char *footer;
    } const cases[] = {
        {{"talabat:20.0"}, {chargeText("talabat", "A"), chargeText("talabat", "B"), chargeText("noon", "C")},
         "20% commission", "Currently deducting 20% commission and 2 other charges."},
        {{}, {chargeText("talabat", "A")}, "No commission set", "Currently deducting no commission and 1 other charge."},
        {{"talabat:12.5"}, {}, "12.5% commission", "Currently deducting 12.5% commission."},
        {{}, {}, "No commission set", ""},
    };
    for (const Case &c : cases) {
        const RestaurantSettings s = settingsWith({}, c.commission, c.charges);
        EXPECT_EQ(commissionSubtitle(s, "talabat"), c.subtitle);
        EXPECT_EQ(deductionFooter(s, "talabat"), c.footer);
    }
}

TEST(ChannelsModel, vatModeReadsTheFirstEntryOfThePartner) {
    // Only the value "1" means inclusive; other values, even "true", mean exclusive. The first
    // entry for the partner wins, so 0 followed by 1 is exclusive. Spaces around the name and
    // value are ignored, and an entry with no colon or with nothing before the first one is
    // skipped, which leaves the shop's setting in force.
    struct Case {
        QStringList entries;
        VatMode mode;
    } const cases[] = {
        {{}, VatMode::followShop},
        {{"talabat:1"}, VatMode::inclusive},
        {{" talabat : 1 "}, VatMode::inclusive},
        {{"talabat:true"}, VatMode::exclusive},
        {{"talabat:0", "talabat:1"}, VatMode::exclusive},
        {{":talabat:1", "noon:1"}, VatMode::followShop},
        {{"talabat"}, VatMode::followShop},
    };
    for (const Case &c : cases) EXPECT_EQ(vatModeOf(c.entries, "talabat"), c.mode) << c.entries.join('|').toStdString();
    // Just the first choice changes with the shop's setting, as it spells out what following the
    // shop currently means.
    RestaurantSettings s;
    s.vatInclusive = true;
    EXPECT_EQ(vatModeTexts(s, "VAT").first(), "Follow shop setting (prices include VAT)");
    s.vatInclusive = false;
    EXPECT_EQ(vatModeTexts(s, "VAT"), (QStringList{"Follow shop setting (VAT added on top)", "Prices include VAT",
                                                   "VAT added on top"}));
}

TEST(ChannelsModel, chargeDialogChecksAndOpeningValues) {
    // A lone "." reads as zero and is refused like one. The limit of 100 belongs to the percentage
    // bases and includes 100 itself: 100.5 fails as a percentage but passes as a weekly amount.
    struct Case {
        const char *name;
        const char *value;
        ChargeBasis basis;
        const char *error;
    } const cases[] = {
        {" ", "5", ChargeBasis::percentOfGross, "Give the charge a name"},
        {"Ads", "0", ChargeBasis::perOrder, "Enter an amount above zero"},
        {"Ads", ".", ChargeBasis::perOrder, "Enter an amount above zero"},
        {"Ads", "100.5", ChargeBasis::percentOfGross, "A percentage cannot be over 100"},
        {"Ads", "100", ChargeBasis::percentOfCommission, ""},
        {"Ads", "100.5", ChargeBasis::flatPerWeek, ""},
    };
    for (const Case &c : cases) {
        const ChargeCheck check = checkCharge("talabat", c.name, c.value, c.basis);
        EXPECT_EQ(check.error, c.error) << c.value;
        // Error and charge exclude each other: a charge is returned exactly when the error text is
        // empty.
        EXPECT_EQ(check.charge.has_value(), QString(c.error).isEmpty());
    }
    EXPECT_EQ(checkCharge("talabat", " Ads ", "2.5", ChargeBasis::percentOfGross).charge->name, "Ads");

    // A percentage opens with at least one decimal, 5 as "5.0", and money with two, 30 as "30.00".
    // With no charge to edit, the field opens empty.
    EXPECT_EQ(chargeValueText(ChannelCharge{"t", "n", ChargeBasis::percentOfGross, 5}), "5.0");
    EXPECT_EQ(chargeValueText(ChannelCharge{"t", "n", ChargeBasis::flatPerWeek, 30}), "30.00");
    EXPECT_EQ(chargeValueText(ChannelCharge{"t", "n", ChargeBasis::percentOfGross, 2.5}), "2.5");
    EXPECT_EQ(chargeValueText(std::nullopt), "");
    // Moving between two percentages keeps the typed number; moving from a percentage to an amount
    // of money clears it, because 5 would then mean something else.
    EXPECT_FALSE(basisChangeClearsValue(ChargeBasis::percentOfGross, ChargeBasis::percentOfCommission));
    EXPECT_TRUE(basisChangeClearsValue(ChargeBasis::percentOfGross, ChargeBasis::perOrder));
}

// A charge's amount in the region's money beside the list's other amounts, never the currency code.
TEST(ChannelsModel, chargeDescriptionWritesAmountsInTheRegionsMoney) {
    // Rupees show decimals only when there are some (30 against 2.50), group by lakh (186071 as
    // 1,86,071) and put the minus before the symbol. Dirhams keep two decimals even for 150.
    // Percentages look the same in both regions.
    struct Case {
        const RegionConfig &region;
        ChargeBasis basis;
        double value;
        const char *text;
    } const cases[] = {
        {RegionConfig::india(), ChargeBasis::perOrder, 30, "₹30 per order"},
        {RegionConfig::india(), ChargeBasis::perOrder, 2.5, "₹2.50 per order"},
        {RegionConfig::india(), ChargeBasis::flatPerWeek, 186071, "₹1,86,071 per week"},
        {RegionConfig::india(), ChargeBasis::flatPerWeek, -640, "-₹640 per week"},
        {RegionConfig::uae(), ChargeBasis::flatPerWeek, 150, "AED 150.00 per week"},
        {RegionConfig::uae(), ChargeBasis::perOrder, 1234.5, "AED 1,234.50 per order"},
        {RegionConfig::india(), ChargeBasis::percentOfGross, 2.5, "2.5% of sales"},
        {RegionConfig::uae(), ChargeBasis::percentOfCommission, 3, "3% of commission"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chargeDescription(ChannelCharge{"talabat", "Fee", c.basis, c.value}, c.region), QString::fromUtf8(c.text))
            << c.value;
}

// Zero and an empty field stand for each other, so a partner without commission opens blank and
// saves back as 0.
TEST(ChannelsModel, rateFieldReadsBackAsTheStoredRate) {
    EXPECT_EQ(rateFieldText(20.0), "20");
    EXPECT_EQ(rateFieldText(12.5), "12.5");
    EXPECT_EQ(rateFieldText(0), "");
    EXPECT_EQ(rateOfField(" 20 "), 20);
    EXPECT_EQ(rateOfField("."), 0);
    EXPECT_EQ(rateOfField(""), 0);
    // match() searches anywhere in the text, so refusing "100" shows that the pattern must cover
    // the whole input: at most two digits before the point and two after.
    const QRegularExpression rate(kRatePattern);
    EXPECT_TRUE(rate.match("99.99").hasMatch());
    EXPECT_FALSE(rate.match("100").hasMatch());
    EXPECT_FALSE(rate.match("1.234").hasMatch());
}

TEST(ChannelsModel, verdictsAndTheReceivedDialog) {
    ChannelSettlement row;
    row.channel = "talabat";
    row.weekId = "2025-W07";
    // Stands for 100.00 in money. One fils either way already changes the verdict; the difference
    // is given as a positive number and the label tells its direction.
    row.expectedPayoutFils = 10000;
    struct Case {
        int64_t received;
        const char *label;
        int64_t fils;
        VerdictTone tone;
    } const cases[] = {{10000, "MATCHED", 0, VerdictTone::green},
                       {9999, "SHORT BY", 1, VerdictTone::red},
                       {10001, "OVER BY", 1, VerdictTone::amber}};
    for (const Case &c : cases) {
        row.actualReceivedFils = c.received;
        const SettlementVerdict v = verdictOf(row);
        EXPECT_EQ(v.label, c.label);
        EXPECT_EQ(v.fils, c.fils);
        EXPECT_EQ(v.tone, c.tone);
    }

    const DateTime at = DateTime::local(2025, 2, 17, 9);
    // The loop left 10001 in the row, and the typed amount replaces it: 99.995 is 9999.5 fils,
    // stored as 10000 and shown again as "100.00". The note is trimmed at its ends.
    const ChannelSettlement saved = reconciled(row, " 99.995 ", "  2 refunds ", "Asha", at);
    EXPECT_EQ(saved.actualReceivedFils, 10000);  // halves away from zero
    EXPECT_EQ(saved.note, std::optional<QString>("2 refunds"));
    EXPECT_EQ(saved.reconciledBy, std::optional<QString>("Asha"));
    EXPECT_EQ(receivedFieldText(saved), "100.00");
    // A field without a number removes the received amount instead of storing 0, which would read
    // as a full shortfall. The blank note likewise removes the old one.
    const ChannelSettlement cleared = reconciled(saved, ".", " ", "", at);
    EXPECT_FALSE(cleared.actualReceivedFils);
    EXPECT_FALSE(cleared.note);
    EXPECT_EQ(receivedFieldText(cleared), "");
    EXPECT_TRUE(cleared.toMap().value("actualReceivedFils").isNull());  // the merge write clears it
}

TEST(ChannelsModel, emptyNoteAndChargesSheetPartners) {
    // The title separates a quiet week from a shop with no partner on; dinein is no partner, so it
    // does not count as an online channel.
    EXPECT_EQ(emptyWeekNote(settingsWith({"noon"})).title, "No online orders this week");
    EXPECT_EQ(emptyWeekNote(settingsWith({"dinein"})).title, "No online channel enabled");
    // A partner is listed if it is on or still has charges: noon is on without any, and talabat is
    // off but has one, so its charge stays reachable.
    EXPECT_EQ(chargesSheetPartners(settingsWith({"noon"}, {}, {chargeText("talabat", "A")})),
              (QStringList{"talabat", "noon"}));
    EXPECT_TRUE(chargesSheetPartners(settingsWith({})).isEmpty());
}

}  // namespace
