/*
 * Paints an icon-only button by hand: the setters store state and ask for a repaint, and
 * paintEvent() derives frame, fill and ink from that state. Clicks come through QAbstractButton,
 * with the haptic tick before the action.
 */
#include "core/widgets/icon_button.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/widgets/route.h"

#include <QPainter>

IconButton::IconButton(Icon::Name icon, const QString &what, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(what);
    setAccessibleName(what);
    // Reached by Tab but not by clicking, so a click leaves the focus in the field being typed in.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        haptics::selectionClick();
        // Read at click time, so an action set later through setAction() takes effect.
        if (action_) action_();
    });
}

void IconButton::setIcon(Icon::Name icon) {
    icon_ = icon;
    update();
}

void IconButton::setColour(std::optional<QColor> colour) {
    colour_ = std::move(colour);
    update();
}

void IconButton::setOutlined(bool outlined) {
    outlined_ = outlined;
    update();
}

void IconButton::setGlyphSize(int pixels) {
    glyph_ = pixels;
    updateGeometry();
    update();
}

QSize IconButton::sizeHint() const {
    // A glyph of 24 asks for 40 and gets 44; a glyph of 32 gets 48.
    const int side = qMax(kTouchSide, glyph_ + 16);
    return {side, side};
}

void IconButton::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the frame's pen, which straddles the edge and would be clipped.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (outlined_) {
        p.setPen(QPen(AppColors::surfaceBorder(), 1));
        p.setBrush(isDown() || hovered_ ? AppColors::surfaceLight() : AppColors::background());
        p.drawRoundedRect(box, 10, 10);
    } else if (isDown() || hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::surfaceLight());
        p.drawRoundedRect(box, 10, 10);
    }
    // Disabled wins over a colour that was set.
    const QColor ink = !isEnabled() ? AppColors::textMuted() : colour_.value_or(AppColors::textPrimary());
    p.setFont(Icon::font(glyph_));
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, Icon::glyph(icon_));
}

IconButton *sheetCloseButton(QWidget *content, const QString &objectName) {
    // The route is looked up on the click, so `content` need not be in one yet when its header is
    // built. It must outlive the button.
    auto *close = new IconButton(Icon::close, QStringLiteral("Close"), [content] {
        if (Route *route = Route::of(content)) route->close();
    });
    close->setOutlined(true);
    close->setObjectName(objectName);
    return close;
}
