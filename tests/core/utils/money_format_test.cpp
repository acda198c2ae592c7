/*
 * Pins the rounding and the texts of amounts held as doubles. The money functions multiply by 100
 * and round the product, while the fmt functions decide from the double's exact value, so the two
 * can differ on the same number: 2.675 is 268 hundredths to the first and "2.67" to the second.
 * The formatting tests then build up from fixed decimals and digit grouping to whole currency
 * texts, trimmed decimals and counted nouns.
 */
#include "core/utils/money.h"
#include "core/utils/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MoneyTest, RoundsTheBinaryValueHalvesAwayFromZero) {
    // round(amount × 100) on the double as it stands: no decimal correction.
    struct Case {
        double amount;
        int64_t hundredths;
    } cases[] = {
        {10.605, 1061},              // 1060.5000000000000426... rounds up
        {1.005, 100},                // 100.49999999999999 stays below the half
        {2.675, 268},                // 2.67499999... × 100 rounds onto 267.5
        {1.9 + 1.9 * 5 / 100, 200},  // 1.99499999... × 100 is exactly 199.5
        {4.3 + 4.3 * 5 / 100, 451},  // 4.515 × 100 is 451.49999999999994
        {0.125, 13},
        {-0.125, -13},
        {-0.005, -1},
        {0.004, 0},
        {0.0, 0},
        {1e-300, 0},
        {99.995, 10000},
        {5, 500},
        {-2.675, -268},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(money::hundredthsOf(c.amount), c.hundredths) << c.amount;
        // Compared exactly, not within a tolerance: the result must be the very double that the
        // whole number of hundredths divided by 100.0 gives.
        EXPECT_EQ(money::roundToHundredths(c.amount), static_cast<double>(c.hundredths) / 100.0) << c.amount;
    }
    // Halves move away from zero on both sides; rounding halves to even would give -2 and 2.
    EXPECT_EQ(money::roundBinary(-2.5), -3);
    EXPECT_EQ(money::roundBinary(2.5), 3);
    // The largest double below one half. Adding 0.5 and flooring would give 1, because the sum
    // itself rounds up to 1.0.
    EXPECT_EQ(money::roundBinary(0.49999999999999994), 0);
    // NaN has no integer value and converting it directly is undefined, so it has to be caught
    // before the cast.
    EXPECT_EQ(money::roundBinary(std::nan("")), 0);
    // Large values stop at 9.2e18, a little under the int64_t maximum of about 9.22e18, since a
    // cast from beyond the range is undefined too.
    EXPECT_EQ(money::roundBinary(1e300), static_cast<int64_t>(9.2e18));
}

// The bound itself counts as zero, although rounding treats it otherwise: -0.005 is -1 hundredth
// in the table above, yet isNonZero denies it. The two must not be swapped for one another.
TEST(MoneyTest, NonZeroMeansAboveHalfAHundredth) {
    EXPECT_FALSE(money::isNonZero(0.005));
    EXPECT_FALSE(money::isNonZero(-0.005));
    EXPECT_TRUE(money::isNonZero(0.0051));
    EXPECT_TRUE(money::isNonZero(-0.01));
}

// Halves that a double holds exactly, such as 0.125 and 2.5, round away from zero. A negative
// value that rounds to nothing loses its sign, so -0.001 reads 0.00.
TEST(NumberFormatTest, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {2.5, 0, "3"},
        {1498.5, 0, "1499"},
        {0.125, 2, "0.13"},
        {-0.001, 2, "0.00"},
        {7, 2, "7.00"},
        {0.05, 1, "0.1"},
        {1234567.891, 3, "1234567.891"},
        {-2.5, 0, "-3"},
        // The double's exact value decides, not its shortest decimal text.
        {-1.255, 2, "-1.25"},  // -1.25499999999999989...
        {1.005, 2, "1.00"},    // 1.00499999999999989...
        {10.605, 2, "10.61"},  // 10.6050000000000004...
        {2.675, 2, "2.67"},    // 2.67499999999999982...
        // × 100 lands exactly on 199.5 although the value lies below it.
        {1.9 + 1.9 * 5 / 100, 2, "1.99"},
        {0.375, 2, "0.38"},
        {-0.375, 2, "-0.38"},
    };
    for (const auto &c : cases) EXPECT_EQ(fmt::fixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
}

// Indian grouping sets off the last three digits and then goes in twos, 12345678 becoming
// 1,23,45,678; International goes in threes throughout. No comma may lead the text when the digits
// fill their groups exactly, as in 123,456.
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
    // The last argument goes between the symbol and the digits; without it they touch.
    EXPECT_EQ(fmt::currency(1234.5, QStringLiteral("AED"), 2, Grouping::International, QStringLiteral(" ")),
              QStringLiteral("AED 1,234.50"));
    // The minus stands before the symbol, not between symbol and digits.
    EXPECT_EQ(fmt::currency(-5, QStringLiteral("₹"), 2, Grouping::Indian), QStringLiteral("-₹5.00"));
    // Rounding comes before grouping: 1234567.5 becomes 1234568 and only then gets its commas.
    EXPECT_EQ(fmt::number(-1234567.5, 0, Grouping::Indian), QStringLiteral("-12,34,568"));
    EXPECT_EQ(fmt::compactAmount(12), QStringLiteral("12"));
    EXPECT_EQ(fmt::compactAmount(12.5), QStringLiteral("12.50"));
    // The decimals are left out only for a value that is whole before rounding. 99.999 is not, so
    // it keeps them even though it rounds to 100.00.
    EXPECT_EQ(fmt::compactAmount(99.999), QStringLiteral("100.00"));
    EXPECT_EQ(fmt::compactAmount(0.1 + 0.2), QStringLiteral("0.30"));
    EXPECT_EQ(fmt::compactAmount(-25), QStringLiteral("-25"));
    // Two decimals and no grouping, unlike the currency texts; .125 is an exact half and goes up
    // to .13.
    EXPECT_EQ(fmt::recordAmount(1234567.125), QStringLiteral("1234567.13"));
    EXPECT_EQ(fmt::recordAmount(-52.5), QStringLiteral("-52.50"));
}

// The value is rounded to the maximum first and trimmed afterwards: 12.0004 becomes 12.000 and
// then 12, losing the point as well. -0.0004 ends as plain 0 without a sign.
TEST(NumberFormatTest, UpToDecimalsDropsTrailingZeros) {
    using fmt::Grouping;
    struct Case {
        double value;
        int maxDecimals;
        Grouping grouping;
        const char *text;
    } cases[] = {
        {1234.5, 3, Grouping::International, "1,234.5"},
        {12.0004, 3, Grouping::None, "12"},
        {0.0005, 3, Grouping::None, "0.001"},
        {1.2345, 3, Grouping::None, "1.234"},  // just below the half
        {-0.0004, 3, Grouping::None, "0"},
        {123456.25, 3, Grouping::Indian, "1,23,456.25"},
        {-7.10, 3, Grouping::International, "-7.1"},
        {100, 0, Grouping::None, "100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fmt::upToDecimals(c.value, c.maxDecimals, c.grouping), QString::fromUtf8(c.text)) << c.value;
}

}  // namespace

// Only 1 is shown with the first noun here; zero takes the plural as 12 does.
TEST(NumberFormatTest, CountsTakeTheirNounInTheRightNumber) {
    EXPECT_EQ(fmt::counted(1, "order", "orders"), "1 order");
    EXPECT_EQ(fmt::counted(0, "order", "orders"), "0 orders");
    EXPECT_EQ(fmt::counted(12, "item", "items"), "12 items");
}
