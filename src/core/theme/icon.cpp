#include "core/theme/icon.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>

QString Icon::family() {
    return QStringLiteral("Material Icons");
}

QString Icon::glyph(Name name) {
    return QString(QChar(char16_t(name)));
}

QFont Icon::font(int pixelSize) {
    AppTheme::loadFonts();
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);  // never a fallback glyph from another face
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPixmap Icon::pixmap(Name name, const QColor &colour, int side, qreal devicePixelRatio) {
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

namespace {

struct DrawnIcon {
    char16_t name;
    quint64 colour;
    int side;
    qreal ratio;
    bool operator==(const DrawnIcon &) const = default;
};

size_t qHash(const DrawnIcon &k, size_t seed = 0) {
    return qHashMulti(seed, k.name, k.colour, k.side, k.ratio);
}

}  // namespace

QIcon Icon::icon(Name name, const QColor &colour, int side) {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Drawing the glyphs costs a bar of buttons a good part of its building, and the icons in use
    // are few (a glyph, a colour of the theme, a size): each is drawn once. Never freed, as its
    // pixmaps may not outlive the application.
    static auto *drawn = new QHash<DrawnIcon, QIcon>;
    const DrawnIcon key{char16_t(name), colour.rgba64(), side, ratio};
    if (const auto found = drawn->constFind(key); found != drawn->constEnd()) return *found;
    QIcon result;
    result.addPixmap(pixmap(name, colour, side, ratio), QIcon::Normal);
    result.addPixmap(pixmap(name, colour, side, ratio), QIcon::Active);
    result.addPixmap(pixmap(name, AppColors::textMuted(), side, ratio), QIcon::Disabled);
    drawn->insert(key, result);
    return result;
}

QString Icon::css(int pixelSize) {
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: 400;").arg(family()).arg(pixelSize);
}

QLabel *Icon::label(Name name, const QColor &colour, int pixelSize, QWidget *parent) {
    auto *l = new QLabel(glyph(name), parent);
    l->setFont(font(pixelSize));
    l->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                         .arg(css(pixelSize), cssColor(colour)));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(pixelSize, pixelSize);
    return l;
}
