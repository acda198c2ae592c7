// The payment area's plain rules: chips by region, card schemes, the split apportioning, tips
// and the cash calculator.
#include "features/cashier/panel/payment_model.h"
#include "core/region/region_config.h"
#include "models/money_account.h"

#include <gtest/gtest.h>

using namespace features::cashier;

namespace {

// The selected chip's label goes in square brackets, so one list comparison checks order,
// membership and selection together: with "Card" chosen the list reads "Cash", "[Card]", "Split",
// "Credit".
QStringList labelsOf(const std::vector<PaymentChipView> &chips) {
    QStringList labels;
    for (const PaymentChipView &chip : chips) labels << (chip.selected ? "[" + chip.label + "]" : chip.label);
    return labels;
}

TEST(PaymentChips, ByRegionThenOwnMethods) {
    // India's row has UPI between Cash and Card, the UAE's has none. The restaurant's own methods
    // follow Credit in the order given, and std::nullopt leaves every chip without brackets.
    EXPECT_EQ(labelsOf(paymentChips(RegionConfig::india(), {"Zomato Pay", "Voucher"}, std::nullopt)),
              QStringList({"Cash", "UPI", "Card", "Split", "Credit", "Zomato Pay", "Voucher"}));
    EXPECT_EQ(labelsOf(paymentChips(RegionConfig::uae(), {}, QString("Card"))),
              QStringList({"Cash", "[Card]", "Split", "Credit"}));
    EXPECT_EQ(labelsOf(paymentChips(RegionConfig::uae(), {"Voucher"}, QString("Voucher"))),
              QStringList({"Cash", "Card", "Split", "Credit", "[Voucher]"}));
}

MoneyAccount account(QStringList methods, QStringList brands, bool active = true) {
    MoneyAccount a;
    a.methods = std::move(methods);
    a.cardBrands = std::move(brands);
    a.isActive = active;
    return a;
}

TEST(CardSchemes, AcceptedAndRecorded) {
    // The first active account taking "Card" decides; a later one does not count.
    const std::vector<MoneyAccount> accounts = {
        account({"Cash"}, {"Amex"}), account({"UPI", "Card"}, {"Visa", "RuPay"}), account({"Card"}, {"Mastercard"})};
    EXPECT_EQ(acceptedCardBrands(accounts), QStringList({"Visa", "RuPay"}));
    // An account that does not take "Card" adds nothing, even when it lists a brand. No accounts
    // at all gives an empty list too, not a failure.
    EXPECT_TRUE(acceptedCardBrands({account({"Cash"}, {"Visa"})}).isEmpty());
    EXPECT_TRUE(acceptedCardBrands({}).isEmpty());

    // `recorded` is the scheme expected on the bill, std::nullopt meaning none. Card and Split
    // record one, Cash does not. A pick counts when it is in `accepted`, whatever its name, which
    // is why "Bogus" is recorded once it is listed.
    struct Case {
        QStringList accepted;
        std::optional<QString> picked;
        QString method;
        std::optional<QString> recorded;
    } cases[] = {
        {{"Visa"}, std::nullopt, "Card", QString("Visa")},       // one scheme: no pick needed
        {{"Visa"}, QString("RuPay"), "Split", QString("Visa")},  // whatever was picked
        {{"Visa", "RuPay"}, QString("RuPay"), "Card", QString("RuPay")},
        {{"Visa", "RuPay"}, QString("Amex"), "Card", std::nullopt},  // a pick outside the list
        {{"Visa", "RuPay"}, std::nullopt, "Card", std::nullopt},
        {{"Visa"}, std::nullopt, "Cash", std::nullopt},
        {{"Visa", "Bogus"}, QString("Bogus"), "Card", QString("Bogus")},
        {{}, QString("Visa"), "Card", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cardBrandForBill(c.accepted, c.picked, c.method), c.recorded) << c.accepted.join(",").toStdString();
}

TEST(SplitInput, Apportion) {
    // The parts stand in the order cash, card, credit. The amount is first held within 0..total
    // and goes to cash, or to card when byCard is set. The rest goes to credit when creditOn is
    // set, otherwise to card: 1000 with 400 typed by card and credit on gives 0, 400, 600.
    struct Case {
        double total, amount;
        bool creditOn, byCard;
        SplitParts parts;
    } cases[] = {
        {1000, 400, false, false, {400, 600, 0}},
        {1000, 400, true, true, {0, 400, 600}},
        {1000, 400, true, false, {400, 0, 600}},
        {1000, 1500, false, false, {1000, 0, 0}},  // above the total: the total
        {1000, -5, false, false, {0, 1000, 0}},
        {1000, 0, true, false, {0, 0, 1000}},
        {250, 250, true, true, {0, 250, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(apportion(c.total, c.amount, c.creditOn, c.byCard), c.parts) << c.total << " " << c.amount;

    // The box: T - splitCash (card balance) or the stored splitCredit, within 0..T.
    EXPECT_DOUBLE_EQ(automaticPart(1000, 400, 0, false), 600);
    EXPECT_DOUBLE_EQ(automaticPart(1200, 400, 0, false), 800);   // a new T shows at once
    EXPECT_DOUBLE_EQ(automaticPart(1200, 400, 600, true), 600);  // the stored credit stays
    // The stored cash exceeds the new total here: 300 - 400 is -100, which is raised to 0. On the
    // next line the stored credit of 500 is cut to the total of 300.
    EXPECT_DOUBLE_EQ(automaticPart(300, 400, 0, false), 0);
    EXPECT_DOUBLE_EQ(automaticPart(300, 0, 500, true), 300);
}

TEST(MoneyText, UnreadableIsZero) {
    // Spaces around the number are ignored, but one bad part makes the whole text zero: "1.2.3" is
    // not read as 1.2.
    struct Case {
        QString text;
        double value;
    } cases[] = {{"", 0}, {" 12.5 ", 12.5}, {"1.2.3", 0}, {".", 0}, {".5", 0.5}, {"abc", 0}, {"400", 400}};
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(readMoneyText(c.text), c.value) << c.text.toStdString();
    // A whole amount is shown without decimals, and one with a fraction always with two.
    EXPECT_EQ(shortAmountText(50), "50");
    EXPECT_EQ(shortAmountText(61.7), "61.70");
}

TEST(TipInput, PercentagesToTheHundredthHalvesAway) {
    // The tip is rounded in hundredths: 5% of 0.1 is 0.5 hundredths, which goes up to 1 and gives
    // 0.01, and 15% of 12.3 is 184.5, which goes up to 185 and gives 1.85.
    struct Case {
        double total;
        int percent;
        double tip;
        QString shown;
    } cases[] = {
        {1234, 5, 61.7, "61.70"}, {1234, 10, 123.4, "123.40"}, {1234, 15, 185.1, "185.10"},
        {1000, 5, 50, "50"},      {1000, 10, 100, "100"},      {1000, 15, 150, "150"},
        {0.1, 5, 0.01, "0.01"},   {12.3, 15, 1.85, "1.85"},  // 184.5 hundredths, halves away
    };
    for (const Case &c : cases) {
        const double tip = tipForPercent(c.total, c.percent);
        EXPECT_DOUBLE_EQ(tip, c.tip) << c.total << " " << c.percent;
        EXPECT_EQ(shortAmountText(tip), c.shown);
    }
}

TEST(CashTendered, ShortOrChange) {
    // Nothing received counts as nothing entered yet, so 0 against 523 shows change of 0 and not a
    // shortage. The amount is the size of the gap in either direction and has no sign.
    struct Case {
        double received, due;
        bool isShort;
        QString label;
        double amount;
    } cases[] = {
        {0, 523, false, "Change due", 0},           {500, 523, true, "Short by", 23},
        {523, 523, false, "Change due", 0},         {600, 523, false, "Change due", 77},
        {522.996, 523, false, "Change due", 0.004},  // within half a hundredth is not short
        {522.99, 523, true, "Short by", 0.01},
    };
    for (const Case &c : cases) {
        const TenderedView v = tenderedView(c.received, c.due);
        EXPECT_EQ(v.short_, c.isShort) << c.received;
        EXPECT_EQ(v.label, c.label) << c.received;
        // A tolerance is needed because 523 - 522.996 has no exact binary value.
        EXPECT_NEAR(v.amount, c.amount, 1e-9) << c.received;
    }
    EXPECT_EQ(quickCashNotes("AE"), std::vector<int>({50, 100, 200, 500}));
    EXPECT_EQ(quickCashNotes("IN"), std::vector<int>({100, 200, 500, 2000}));
}

}  // namespace
