/*
 * Checks the plain functions on shop products and printer orders: money texts, quantity steps,
 * pictures, visibility, payment links, status chips and card texts. Both kinds of record are maps
 * of loosely typed values, so many cases leave a key out or give it the wrong type and expect a
 * fallback instead of an error.
 */
#include "features/store/shop_product.h"

#include "core/theme/app_colors.h"

#include <gtest/gtest.h>

using namespace features::store;

namespace {

TEST(ShopMoney, RoundsToWholeRupeesHalvesAwayFromZeroGroupedTheIndianWay) {
    // 0.5 and 12345678.5 tell this rounding apart from rounding halves to even, which would give 0
    // and 12345678. The last three digits form one group and those before them go in pairs, so
    // 186071 becomes 1,86,071. A minus goes before the currency sign.
    const std::vector<std::pair<double, QString>> cases{
        {0, "₹0"},          {1499.5, "₹1,500"},     {2499.5, "₹2,500"}, {2999.5, "₹3,000"},
        {1499.49, "₹1,499"}, {16999, "₹16,999"},     {186071, "₹1,86,071"}, {0.5, "₹1"},
        {-640, "-₹640"},    {12345678.5, "₹1,23,45,679"},
    };
    for (const auto &[amount, text] : cases) EXPECT_EQ(shopMoney(amount), text) << amount;
}

TEST(ShopProduct, PricesAndPayLabel) {
    // The total is rounded, not the single price: 1499.5 × 2 is 2999, while rounding first would
    // give 3000.
    EXPECT_EQ(payLabel({{"price", 1499.5}}, 2), "Pay ₹2,999 & Order");
    EXPECT_EQ(payLabel({}, 3), "Pay ₹0 & Order") << "a product without a price costs nothing";
    EXPECT_EQ(payLabel({{"price", "abc"}}, 1), "Pay ₹0 & Order");
    // The quantity stays within 1 to 99, and a step past either end changes nothing.
    EXPECT_EQ(steppedQuantity(1, -1), 1);
    EXPECT_EQ(steppedQuantity(99, +1), 99);
    EXPECT_EQ(steppedQuantity(5, +1), 6);
    EXPECT_EQ(steppedQuantity(5, -1), 4);
}

TEST(ShopProduct, PicturesComeFromImagesElseTheSingleLink) {
    struct Case {
        ShopProduct product;
        QStringList pictures;
    };
    // Empty entries are dropped first, and imageUrl counts only if no picture is left after that.
    // The list may also arrive as a QVariantList, the form Qt's JSON conversion gives an array.
    const std::vector<Case> cases{
        {{}, {}},
        {{{"images", QStringList{}}, {"imageUrl", ""}}, {}},
        {{{"images", QStringList{"", ""}}, {"imageUrl", "u"}}, {"u"}},
        {{{"images", QStringList{"a", "", "b"}}, {"imageUrl", "u"}}, {"a", "b"}},
        {{{"images", QVariantList{"a"}}}, {"a"}},
    };
    for (const Case &c : cases) EXPECT_EQ(imagesOf(c.product), c.pictures) << c.pictures.join(",").toStdString();
}

TEST(ShopProduct, OnlyAnExplicitFalseHidesAProduct) {
    const ShopProducts products{{{"id", "a"}},
                                {{"id", "b"}, {"active", false}},
                                {{"id", "c"}, {"active", true}},
                                {{"id", "d"}, {"active", "false"}}};
    QStringList shown;
    for (const auto &p : visibleProducts(products)) shown << p.value("id").toString();
    EXPECT_EQ(shown, (QStringList{"a", "c", "d"}));
}

TEST(ShopProduct, OnlyWebLinksArePaid) {
    EXPECT_TRUE(isPaymentLink("https://pay.example/pay/1"));
    EXPECT_TRUE(isPaymentLink("http://127.0.0.1:8080/pay/1"));
    for (const QString link : {"", "javascript:alert(1)", "file:///etc/passwd", "intent://x", "https://", "pay/1"})
        EXPECT_FALSE(isPaymentLink(link)) << link.toStdString();
}

TEST(PrinterOrder, StatusChipsAndTitles) {
    // The match is case-sensitive, so "PAID" falls back to the pending chip just like an unknown
    // or empty status.
    const std::vector<std::tuple<QString, QString, QColor>> styles{
        {"paid", "PAID", AppColors::neonGreen()},      {"shipped", "SHIPPED", AppColors::blue()},
        {"delivered", "DELIVERED", AppColors::veg()},  {"cancelled", "CANCELLED", AppColors::error()},
        {"pending", "PENDING", AppColors::warning()},  {"", "PENDING", AppColors::warning()},
        {"refunded", "PENDING", AppColors::warning()}, {"PAID", "PENDING", AppColors::warning()},
    };
    for (const auto &[status, label, color] : styles) {
        EXPECT_EQ(statusStyle(status).label, label) << status.toStdString();
        EXPECT_EQ(statusStyle(status).color, color) << status.toStdString();
    }
    // A missing name falls back to "Printer" and a missing quantity to 1.
    EXPECT_EQ(orderTitle({}), "Printer  ×1");
    EXPECT_EQ(orderTitle({{"productName", "TVS RP3160"}, {"quantity", 2}}), "TVS RP3160  ×2");
    EXPECT_EQ(trackingLine({{"tracking", ""}}), "");
    EXPECT_EQ(trackingLine({{"tracking", "TRK1"}}), "Tracking: TRK1");
}

}  // namespace
