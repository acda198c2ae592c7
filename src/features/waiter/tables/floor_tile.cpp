/*
 * Draws a table or seat as a button and tells a tap from a hold. A press schedules a timer on the
 * shared Clock, and whichever comes first, the timer or the release, decides the outcome: the
 * timer emits longPressed and the release is then swallowed, or the release cancels the timer and
 * the base class handles the click. pressTimer_ is 0 while no timer is pending, and
 * longPressFired_ carries the outcome from the timer to the release. The setters only store a
 * value and ask for a repaint, so paintEvent works out the whole picture from the members.
 */
#include "features/waiter/tables/floor_tile.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace features::waiter {

FloorTile::FloorTile(QString title, QString caption, QWidget *parent)
    : QAbstractButton(parent), title_(std::move(title)), caption_(std::move(caption)) {
    // Reads the member because the parameter has been moved from. paintEvent draws title_ itself;
    // this text is what the base button reports as its label, for instance to accessibility tools.
    setText(title_);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(56, 56);
}

void FloorTile::setLook(Look look) {
    look_ = look;
    update();
}

void FloorTile::setCaption(QString caption) {
    caption_ = std::move(caption);
    update();
}

// Changes the look only; a caller that wants the tile to refuse taps must also call setEnabled.
void FloorTile::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    update();
}

void FloorTile::mousePressEvent(QMouseEvent *event) {
    longPressFired_ = false;
    Clock &clock = Clock::instance();
    // A second press before the first timer ran out would otherwise leave two timers, with the id
    // of the older one lost.
    if (pressTimer_) clock.cancel(pressTimer_);
    // The tile can be deleted while the timer is pending, so the callback holds a guarded pointer
    // instead of a bare this.
    QPointer<FloorTile> self(this);
    pressTimer_ = clock.schedule(kLongPressMs, [self] {
        if (!self) return;
        self->pressTimer_ = 0;
        self->longPressFired_ = true;
        self->setDown(false);
        // Emitted last, after the state is settled: a slot may delete the tile, and nothing here
        // touches it afterwards.
        emit self->longPressed();
    });
    QAbstractButton::mousePressEvent(event);
}

void FloorTile::mouseReleaseEvent(QMouseEvent *event) {
    // A release at 300 ms still finds the timer pending and cancels it; after 500 ms the callback
    // has already set the id to 0.
    if (pressTimer_) {
        Clock::instance().cancel(pressTimer_);
        pressTimer_ = 0;
    }
    if (longPressFired_) {
        // The hold already did its work; the release is no tap.
        longPressFired_ = false;
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void FloorTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (dimmed_) p.setOpacity(0.35);

    QColor border = AppColors::surfaceBorder();
    QColor fill = AppColors::background();
    QColor text = AppColors::textPrimary();
    double borderWidth = 1;
    auto tinted = [](QColor c, double strength) {
        c.setAlphaF(strength);
        return c;
    };
    switch (look_) {
        case Look::plain:
            break;
        case Look::occupied:
            border = AppColors::neonGreen();
            fill = tinted(AppColors::neonGreen(), 0.15);
            borderWidth = 1.5;
            text = AppColors::secondary();
            break;
        case Look::amber:
            border = AppColors::warning();
            fill = tinted(AppColors::warning(), 0.10);
            borderWidth = 1.5;
            break;
        case Look::green:
            border = AppColors::neonGreen();
            fill = tinted(AppColors::neonGreen(), 0.15);
            borderWidth = 2;
            text = AppColors::secondary();
            break;
        case Look::selected:
            border = AppColors::neonGreen();
            fill = AppColors::neonGreen();
            borderWidth = 2;
            text = AppColors::background();
            break;
        case Look::wholeTable:
            border = AppColors::blue();
            fill = tinted(AppColors::blue(), 0.18);
            borderWidth = 2;
            break;
    }
    if (isDown()) fill = fill.darker(106);

    // The pen is centred on the outline, so half of it falls outside the box. With a width of 2, a
    // 72 by 64 tile gets a box of 68 by 60 and the stroke stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(fill);
    if (shape_ == Shape::circle)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 12, 12);

    // Built at the first paint and then shared by the tiles, so a repaint does not build fonts
    // again.
    static const QFont titleFont = [] {
        TextStyle style = AppTypography::bodyLarge();
        style.weight = 700;
        return style.font();
    }();
    static const QFont captionFont = AppTypography::label().font();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics captionMetrics(captionFont);
    // Small enough that a 44 px seat still holds its icon and its name.
    constexpr int kGlyphSide = 18;
    const int glyphHeight = glyph_ ? kGlyphSide : 0;
    const int captionHeight = caption_.isEmpty() ? 0 : captionMetrics.height();
    // Icon, title and caption are centred as one block, and y moves down past each part. With 18
    // for the icon, and say 20 for the title and 14 for the caption, the total is 52; around a
    // centre of 32 the parts start at 6, 24 and 44.
    const int total = glyphHeight + titleMetrics.height() + captionHeight;
    int y = int(box.center().y()) - total / 2;
    const QRect inner = box.toRect().adjusted(2, 0, -2, 0);
    if (glyph_) {
        p.setFont(Icon::font(kGlyphSide));
        p.setPen(text);
        p.drawText(QRect(inner.left(), y, inner.width(), glyphHeight), Qt::AlignCenter, Icon::glyph(*glyph_));
        y += glyphHeight;
    }
    p.setFont(titleFont);
    p.setPen(text);
    p.drawText(QRect(inner.left(), y, inner.width(), titleMetrics.height()), Qt::AlignCenter,
               titleMetrics.elidedText(title_, Qt::ElideRight, inner.width()));
    y += titleMetrics.height();
    if (!caption_.isEmpty()) {
        p.setFont(captionFont);
        // On the solid selected fill the caption takes the title's colour to stay readable.
        p.setPen(look_ == Look::selected ? text : AppColors::textSecondary());
        p.drawText(QRect(inner.left(), y, inner.width(), captionHeight), Qt::AlignCenter,
                   captionMetrics.elidedText(caption_, Qt::ElideRight, inner.width()));
    }
}

}  // namespace features::waiter
