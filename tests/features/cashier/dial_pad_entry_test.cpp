// The dial pad's keys: limits, the parcel part and what the pad shows.

#include "features/cashier/screen/dial_pad_entry.h"
#include "core/region/region_config.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using features::cashier::DialPadEntry;

// Builds the entry through press() alone, so the limits apply as they do for real keys. The
// default unit value of 50 is for tests that do not look at money.
DialPadEntry typed(const QStringList &keys, double unit = 50) {
    DialPadEntry entry(unit);
    for (const QString &key : keys) entry.press(key);
    return entry;
}

// Each part holds at most three digits: 1, 2, 5, 7 stays 125 and four nines stay 999. A × is
// ignored before any quantity or when one is already there, and ⌫ removes it like a digit. With no
// parcel count, or a count of 0, the cart is handed 1 and hasParcelPart stays false, whereas a
// typed 1 sets it.
TEST(DialPadEntryTest, KeysAndWhatThePadShows) {
    struct Case {
        QStringList keys;
        QString entry;
        int64_t quantity;
        int64_t parcels;  // handed to the cart
        bool parcelPart;
        QString button;
        bool canAdd;
    } cases[] = {
        {{}, "0", 0, 1, false, "ENTER QTY", false},
        {{"0", "0"}, "00", 0, 1, false, "ENTER QTY", false},
        {{"×"}, "0", 0, 1, false, "ENTER QTY", false},
        {{"1", "2", "5", "7"}, "125", 125, 1, false, "ADD  125", true},
        {{"1", "2", "5", "×", "9", "9", "9", "9"}, "125 × 999", 125, 999, true, "ADD  125 × 999P", true},
        {{"3", "×"}, "3 × ", 3, 1, false, "ADD  3", true},
        {{"3", "×", "0"}, "3 × 0", 3, 1, false, "ADD  3", true},
        {{"2", "×", "3"}, "2 × 3", 2, 3, true, "ADD  2 × 3P", true},
        {{"2", "×", "1"}, "2 × 1", 2, 1, true, "ADD  2 × 1P", true},
        {{"2", "×", "×", "4"}, "2 × 4", 2, 4, true, "ADD  2 × 4P", true},
        {{"2", "×", "⌫"}, "2", 2, 1, false, "ADD  2", true},
        {{"⌫", "⌫", "7"}, "7", 7, 1, false, "ADD  7", true},
        {{"0", "4"}, "04", 4, 1, false, "ADD  4", true},
    };
    for (const Case &c : cases) {
        const DialPadEntry entry = typed(c.keys);
        // Joins the keys with spaces so a failing row shows what was pressed.
        const std::string label = c.keys.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(entry.entryText(), c.entry) << label;
        EXPECT_EQ(entry.quantity(), c.quantity) << label;
        EXPECT_EQ(entry.parcelCountToAdd(), c.parcels) << label;
        EXPECT_EQ(entry.hasParcelPart(), c.parcelPart) << label;
        EXPECT_EQ(entry.buttonText(), c.button) << label;
        EXPECT_EQ(entry.canAdd(), c.canAdd) << label;
    }
}

// The amount is quantity times parcels times the unit value: 2 × 3 at 60 is 360, and 3 at 12.5 is
// 37.5. With a quantity of zero there is no summary at all.
TEST(DialPadEntryTest, SummaryUsesTheUnitValueFixedAtOpening) {
    const RegionConfig &india = RegionConfig::india();
    EXPECT_EQ(typed({}).summary(india), QString());
    EXPECT_EQ(typed({"0"}).summary(india), QString());
    EXPECT_EQ(typed({"3"}, 12.5).summary(india), QStringLiteral("3 qty  |  ") + india.money(37.5).trimmed());
    EXPECT_EQ(typed({"2", "×", "3"}, 60).summary(india),
              QStringLiteral("2 qty × 3 parcel = 6  |  ") + india.money(360).trimmed());
    const RegionConfig &uae = RegionConfig::uae();
    // The expected text is built with the region's own money(), so the test fixes the amount and
    // the wording but not the currency format.
    EXPECT_EQ(typed({"2"}, 7.25).summary(uae), QStringLiteral("2 qty  |  ") + uae.money(14.5).trimmed());
}

}  // namespace
