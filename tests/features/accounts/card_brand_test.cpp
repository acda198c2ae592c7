/*
 * Checks how card brands are looked up, how large their marks come out and how the two tappable
 * controls report a tap. The lookup matches ids exactly, case included, and gives nothing for a
 * null, empty or differently cased id. The mark is painted with a null painter, so these tests
 * rely on the returned size alone and need no surface to draw on.
 */
#include "features/accounts/card_brand.h"
#include "features/accounts/card_brand_views.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace features::accounts;

namespace {

TEST(CardBrandTest, LookupIsExactAndInTileOrder) {
    EXPECT_FALSE(cardBrandOf(std::nullopt));
    EXPECT_FALSE(cardBrandOf(QString()));
    EXPECT_FALSE(cardBrandOf(QStringLiteral("visa")));
    ASSERT_TRUE(cardBrandOf(QStringLiteral("Amex")));
    EXPECT_EQ(cardBrandOf(QStringLiteral("Amex"))->label, QStringLiteral("American Express"));
    QStringList ids;
    for (const auto &brand : allCardBrands()) ids << brand.id;
    EXPECT_EQ(ids, QStringList({"Visa", "Mastercard", "Amex", "RuPay", "UnionPay", "Discover", "Diners", "Other"}));
}

TEST(CardBrandTest, OnlyDiscUnionPayAndCirclesHaveACompactForm) {
    for (const auto &brand : allCardBrands()) {
        const double full = paintCardMark(nullptr, brand, 20, false, 0, 0);
        const double compact = paintCardMark(nullptr, brand, 20, true, 0, 0);
        const bool shrinks =
            brand.id == "Discover" || brand.id == "UnionPay" || brand.id == "Mastercard" || brand.id == "Diners";
        if (shrinks) {
            EXPECT_LT(compact, full) << brand.id.toStdString();
        } else {
            EXPECT_DOUBLE_EQ(compact, full) << brand.id.toStdString();
        }
    }
    EXPECT_DOUBLE_EQ(paintCardMark(nullptr, *cardBrandOf(QStringLiteral("Discover")), 20, true, 0, 0), 16);
}

TEST(CardBrandTest, ATapRunsTheOwnersActionAndTheControlsKeepNoSelection) {
    int taps = 0;
    // The chip starts unselected and the tile selected, so a control that toggled itself on a tap
    // would show in either direction. The selection belongs to the owner, which learns of the tap
    // through the callback.
    CardBrandChip chip(*cardBrandOf(QStringLiteral("Other")), false, [&taps] { ++taps; });
    CardBrandTile tile(*cardBrandOf(QStringLiteral("Visa")), true, [&taps] { ++taps; });
    chip.show();
    tile.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(chip.isSelected());
    EXPECT_TRUE(tile.isSelected());
    EXPECT_EQ(chip.objectName(), QStringLiteral("cardBrandChip.Other"));
}

}  // namespace
