/*
 * Checks the app's look from the packed typefaces up to the finished style sheet: fonts load, the
 * type scale keeps its values, a label takes on its style and colours turn into CSS text. Fonts
 * and style sheet belong to the whole process, so what one test loads or sets is still there for
 * the next unless it is undone.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(AppTheme, ThePackedTypefacesLoadAndResolveByFamily) {
    AppTheme::loadFonts();
    const QStringList families = QFontDatabase::families();
    for (const QString &family : {AppTypography::textFamily(), AppTypography::moneyFamily(),
                                  AppTypography::interFamily(), AppTypography::fallbackFamily()})
        EXPECT_TRUE(families.contains(family)) << family.toStdString();
    // The styles resolve to their own faces, weights included.
    EXPECT_EQ(QFontInfo(AppTypography::headingLarge().font()).family(), QStringLiteral("Outfit"));
    EXPECT_EQ(QFontInfo(AppTypography::priceLarge().font()).family(), QStringLiteral("JetBrains Mono"));
    // QFontInfo reports the font Qt really matched, not the one asked for, so a missing face would
    // show here as a substitute with another weight.
    EXPECT_EQ(QFontInfo(AppTypography::headingLarge().font()).weight(), 800);
}

TEST(AppTheme, TypeScaleKeepsItsTable) {
    struct Row {
        const TextStyle &style;
        int weight;
        double size;
        double spacing;
    };
    const Row rows[] = {
        {AppTypography::headingLarge(), 800, 28, 1.5}, {AppTypography::headingMedium(), 700, 22, 0},
        {AppTypography::headingSmall(), 600, 18, 0},   {AppTypography::bodyLarge(), 400, 16, 0},
        {AppTypography::bodyMedium(), 400, 14, 0},     {AppTypography::bodySmall(), 400, 12, 0},
        {AppTypography::label(), 500, 12, 0.5},        {AppTypography::button(), 600, 14, 0.5},
        {AppTypography::priceLarge(), 700, 42, 0},     {AppTypography::priceMedium(), 700, 20, 0},
        {AppTypography::priceSmall(), 600, 14, 0},     {AppTypography::billNumber(), 500, 14, 0},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.style.weight, row.weight) << row.style.name;
        EXPECT_EQ(row.style.pixelSize, row.size) << row.style.name;
        const QFont font = row.style.font();
        // QFont takes whole pixels, so the size from the table is cut to an int before comparing.
        EXPECT_EQ(font.pixelSize(), int(row.size)) << row.style.name;
        EXPECT_DOUBLE_EQ(font.letterSpacing(), row.spacing) << row.style.name;
    }
    // The colour is optional and the button style has none, so code that reads it must check
    // first.
    EXPECT_FALSE(AppTypography::button().color.has_value());
    EXPECT_EQ(*AppTypography::priceLarge().color, AppColors::neonGreen());
    EXPECT_EQ(*AppTypography::bodySmall().color, AppColors::textSecondary());
}

TEST(AppTheme, StyleSheetDrawsLabelsInTheirStyle) {
    QApplication *app = qApp;
    AppTheme::apply(*app);
    QLabel label(QStringLiteral("₹1,250"));
    // Set before polishing, because the style sheet picks its rule by this property when the label
    // is polished. ensurePolished() does that without showing the label.
    label.setProperty("textStyle", QStringLiteral("priceLarge"));
    label.ensurePolished();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), AppColors::neonGreen());
    EXPECT_EQ(label.font().pixelSize(), 42);
    EXPECT_TRUE(app->styleSheet().contains(QStringLiteral("#1e9189")));
    // The sheet sits on the shared application and would style the widgets of later tests too.
    app->setStyleSheet(QString());
}

TEST(AppTheme, LogoIsOurOwnResource) {
    const QPixmap logo = AppTheme::logo(64);
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.width(), 64);
}

TEST(AppTheme, CssColoursCarryAlphaOnlyWhenTranslucent) {
    EXPECT_EQ(cssColor(AppColors::neonGreen()), QStringLiteral("#1e9189"));
    // The same colour as above, since 1e, 91 and 89 are 30, 145 and 137. The alpha is written on
    // the scale of 0 to 255 and not as a fraction.
    EXPECT_EQ(cssColor(AppColors::railIndicator()), QStringLiteral("rgba(30, 145, 137, 34)"));
}

}  // namespace
