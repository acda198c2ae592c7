/*
 * Defines the type scale and turns a style into either a QFont or a style sheet fragment. Each
 * getter holds its style in a function static, so it is built at first use and its address stays
 * valid; all() gathers those addresses for the sheet builder. font() and css() both name the
 * fallback family second.
 */
#include "core/theme/app_typography.h"

#include "core/theme/app_colors.h"

#include <QStringList>

const QString &AppTypography::textFamily() {
    static const QString f = QStringLiteral("Outfit");
    return f;
}
const QString &AppTypography::moneyFamily() {
    static const QString f = QStringLiteral("JetBrains Mono");
    return f;
}
const QString &AppTypography::interFamily() {
    static const QString f = QStringLiteral("Inter");
    return f;
}
const QString &AppTypography::fallbackFamily() {
    static const QString f = QStringLiteral("Noto Sans Arabic");
    return f;
}

// Whole sizes are set in pixels. A fractional one is set again in points, as setPixelSize() takes
// only an int: 10.5 px rounds to 11, differs, and becomes 10.5 * 0.75 = 7.875 pt, which is right
// at 96 dots per inch.
QFont TextStyle::font() const {
    QFont f;
    f.setFamilies({family, AppTypography::fallbackFamily()});
    f.setWeight(QFont::Weight(weight));
    f.setPixelSize(qRound(pixelSize));
    if (pixelSize != qRound(pixelSize)) f.setPointSizeF(pixelSize * 0.75);  // 10.5 px and such
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// The size is rounded here, so 10.5 gives 11px, and letter spacing is left out; only font()
// carries it.
QString TextStyle::css() const {
    QString rule = QStringLiteral("font-family: \"%1\", \"%2\"; font-weight: %3; font-size: %4px;")
                       .arg(family, AppTypography::fallbackFamily())
                       .arg(weight)
                       .arg(qRound(pixelSize));
    if (color) rule += QStringLiteral(" color: %1;").arg(cssColor(*color));
    return rule;
}

// The getter's name is also turned into the style's `name`, so renaming a getter changes the
// "textStyle" value that labels must use.
#define STYLE(getter, fam, w, px, sp, col)                                               \
    const TextStyle &AppTypography::getter() {                                            \
        static const TextStyle s{#getter, AppTypography::fam(), w, px, sp, col};           \
        return s;                                                                         \
    }

STYLE(headingLarge, textFamily, 800, 28, 1.5, AppColors::textPrimary())
STYLE(headingMedium, textFamily, 700, 22, 0, AppColors::textPrimary())
STYLE(headingSmall, textFamily, 600, 18, 0, AppColors::textPrimary())
STYLE(bodyLarge, textFamily, 400, 16, 0, AppColors::textPrimary())
STYLE(bodyMedium, textFamily, 400, 14, 0, AppColors::textPrimary())
STYLE(bodySmall, textFamily, 400, 12, 0, AppColors::textSecondary())
STYLE(label, textFamily, 500, 12, 0.5, AppColors::textSecondary())
STYLE(button, textFamily, 600, 14, 0.5, std::nullopt)
STYLE(priceLarge, moneyFamily, 700, 42, 0, AppColors::neonGreen())
STYLE(priceMedium, moneyFamily, 700, 20, 0, AppColors::textPrimary())
STYLE(priceSmall, moneyFamily, 600, 14, 0, AppColors::textPrimary())
STYLE(billNumber, moneyFamily, 500, 14, 0, AppColors::neonGreen())
#undef STYLE

const TextStyle *const *AppTypography::all(int *count) {
    // Filled by hand: a style missing here gets no rule in the sheet. `count` must not be null.
    static const TextStyle *const styles[] = {
        &headingLarge(), &headingMedium(), &headingSmall(), &bodyLarge(),   &bodyMedium(),  &bodySmall(),
        &label(),        &button(),        &priceLarge(),   &priceMedium(), &priceSmall(),  &billNumber(),
    };
    *count = int(std::size(styles));
    return styles;
}
