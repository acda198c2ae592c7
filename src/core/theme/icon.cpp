/*
 * Draws icons as characters of an icon typeface. glyph() and font() are the base; pixmap() paints
 * with them, icon() wraps and keeps the pixmaps for buttons, and label() shows the character as
 * text.
 */
#include "core/theme/icon.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/drawn_icons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

#include <tuple>

QString Icon::family() {
    return QStringLiteral("Material Icons");
}

QString Icon::glyph(Name name) {
    return QString(QChar(char16_t(name)));
}

QFont Icon::font(int pixelSize) {
    // Lets icons be drawn before the theme is applied; after the first time this call does
    // nothing.
    AppTheme::loadFonts();
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);  // never a fallback glyph from another face
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPixmap Icon::pixmap(Name name, const QColor &colour, int side, qreal devicePixelRatio) {
    // At side 24 and ratio 1.5 the pixmap has 36 x 36 real pixels, while the painter below still
    // works in a 24 x 24 square.
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(side));
    p.setPen(colour);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, glyph(name));
    return picture;
}

QIcon Icon::icon(Name name, const QColor &colour, int side) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The key holds all that changes the drawing, the screen ratio included.
    return drawnOnce(std::tuple{char16_t(name), quint64(colour.rgba64()), side, ratio}, [&] {
        const QPixmap drawn = pixmap(name, colour, side, ratio);
        QIcon result;
        result.addPixmap(drawn, QIcon::Normal);
        result.addPixmap(drawn, QIcon::Active);
        result.addPixmap(pixmap(name, AppColors::textMuted(), side, ratio), QIcon::Disabled);
        return result;
    });
}

QString Icon::css(int pixelSize) {
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: 400;").arg(family()).arg(pixelSize);
}

QLabel *Icon::label(Name name, const QColor &colour, int pixelSize, QWidget *parent) {
    auto *l = new QLabel(glyph(name), parent);
    l->setFont(font(pixelSize));
    // The application's sheet sets a font on every QWidget and would beat setFont(), so the
    // label's own sheet names the icon face again.
    l->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                         .arg(css(pixelSize), cssColor(colour)));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(pixelSize, pixelSize);
    return l;
}
