#include "core/theme/app_colors.h"
#include "core/theme/icon.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every glyph the screens name must be in the packed typeface: a missing one draws a box or,
// with font merging, some other face's character.
TEST(Icon, ThePackedTypefaceHoldsEveryNamedGlyph) {
    const QFont font = Icon::font(24);
    EXPECT_EQ(QFontInfo(font).family(), Icon::family());
    const QFontMetrics metrics(font);
    for (const Icon::Name name : {Icon::arrowBack, Icon::add, Icon::remove, Icon::deleteOutline, Icon::logout,
                                  Icon::pointOfSale, Icon::tableRestaurant, Icon::moreVert, Icon::chevronLeft,
                                  Icon::chevronRight, Icon::supportAgent, Icon::download, Icon::wifi})
        EXPECT_TRUE(metrics.inFontUcs4(uint(name))) << std::hex << int(name);
}

TEST(Icon, APixmapDrawsTheGlyphInItsColourAndALabelKeepsItsSize) {
    const QImage picture = Icon::pixmap(Icon::add, AppColors::error(), 24).toImage();
    ASSERT_EQ(picture.size(), QSize(24, 24));
    // The plus crosses the middle; the corners stay clear.
    EXPECT_EQ(QColor(picture.pixel(12, 12)).rgb(), AppColors::error().rgb());
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);

    std::unique_ptr<QLabel> label(Icon::label(Icon::settings, AppColors::textPrimary(), 20));
    EXPECT_EQ(label->size(), QSize(20, 20));
    EXPECT_EQ(label->text(), Icon::glyph(Icon::settings));
}

// An icon is drawn once for its glyph, colour and size; another of any of them is drawn afresh.
TEST(Icon, AnIconIsKeptForItsGlyphColourAndSize) {
    const auto normal = [](const QIcon &icon, int side) { return icon.pixmap(side).toImage(); };
    const QIcon first = Icon::icon(Icon::add, AppColors::error(), 24);
    EXPECT_EQ(Icon::icon(Icon::add, AppColors::error(), 24).cacheKey(), first.cacheKey());
    EXPECT_NE(normal(Icon::icon(Icon::remove, AppColors::error(), 24), 24), normal(first, 24));
    EXPECT_NE(normal(Icon::icon(Icon::add, AppColors::textPrimary(), 24), 24), normal(first, 24));
    EXPECT_EQ(Icon::icon(Icon::add, AppColors::error(), 18).pixmap(18).size(), QSize(18, 18));
    // The disabled look stays muted.
    EXPECT_EQ(QColor(first.pixmap(24, QIcon::Disabled).toImage().pixel(12, 12)).rgb(), AppColors::textMuted().rgb());
}

}  // namespace
