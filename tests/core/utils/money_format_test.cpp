#include "core/utils/money.h"
#include "core/utils/number_format.h"

#include <gtest/gtest.h>

namespace {

TEST(MoneyTest, RoundsHalvesAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double value;
        int decimals;
        int64_t scaled;
    } cases[] = {
        {10.605, 2, 1061},   {10.604, 2, 1060},  {1.005, 2, 101},      {2.675, 2, 268},
        {-2.5, 0, -3},       {2.5, 0, 3},        {0.5, 0, 1},          {-0.005, 2, -1},
        {0.004, 2, 0},       {0.0004, 2, 0},     {10.6050000001, 2, 1061}, {1498.5, 0, 1499},
        {0.125, 2, 13},      {123456789.125, 2, 12345678913}, {0.0, 2, 0},   {1e-300, 2, 0},
        {99.995, 2, 10000},  {5, 2, 500},
    };
    for (const auto &c : cases) EXPECT_EQ(money::roundScaled(c.value, c.decimals), c.scaled) << c.value;
    EXPECT_EQ(money::toHundredths(10.605), 1061);
    EXPECT_DOUBLE_EQ(money::round2(10.605), 10.61);
    EXPECT_DOUBLE_EQ(money::roundTo(-2.5, 0), -3.0);
}

TEST(MoneyTest, NonZeroMeansAboveHalfAHundredth) {
    EXPECT_FALSE(money::isNonZero(0.005));
    EXPECT_FALSE(money::isNonZero(-0.005));
    EXPECT_TRUE(money::isNonZero(0.0051));
    EXPECT_TRUE(money::isNonZero(-0.01));
}

TEST(NumberFormatTest, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {2.5, 0, "3"},       {1498.5, 0, "1499"}, {0.125, 2, "0.13"}, {-0.001, 2, "0.00"},
        {-1.255, 2, "-1.26"}, {7, 2, "7.00"},    {0.05, 1, "0.1"},   {1234567.891, 3, "1234567.891"},
    };
    for (const auto &c : cases) EXPECT_EQ(fmt::fixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
}

TEST(NumberFormatTest, DigitGrouping) {
    using fmt::Grouping;
    struct Case {
        const char *digits;
        Grouping grouping;
        const char *text;
    } cases[] = {
        {"12345678", Grouping::Indian, "1,23,45,678"},
        {"123456", Grouping::Indian, "1,23,456"},
        {"1000", Grouping::Indian, "1,000"},
        {"999", Grouping::Indian, "999"},
        {"1234567", Grouping::International, "1,234,567"},
        {"123456", Grouping::International, "123,456"},
        {"1234", Grouping::None, "1234"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fmt::groupDigits(QString::fromLatin1(c.digits), c.grouping), QString::fromLatin1(c.text));
}

TEST(NumberFormatTest, CurrencyTexts) {
    using fmt::Grouping;
    EXPECT_EQ(fmt::currency(123456, QStringLiteral("₹"), 0, Grouping::Indian), QStringLiteral("₹1,23,456"));
    EXPECT_EQ(fmt::currency(1234.5, QStringLiteral("AED"), 2, Grouping::International, QStringLiteral(" ")),
              QStringLiteral("AED 1,234.50"));
    EXPECT_EQ(fmt::currency(-5, QStringLiteral("₹"), 2, Grouping::Indian), QStringLiteral("-₹5.00"));
    EXPECT_EQ(fmt::number(-1234567.5, 0, Grouping::Indian), QStringLiteral("-12,34,568"));
    EXPECT_EQ(fmt::compactAmount(12), QStringLiteral("12"));
    EXPECT_EQ(fmt::compactAmount(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(fmt::compactAmount(99.999), QStringLiteral("100"));
}

}  // namespace
