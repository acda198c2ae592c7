/*
 * Draws a slider and turns a completed drag into one run of an asynchronous action. A press on the
 * knob starts the drag, moves shift offset_, and the release either calls confirm or lets the
 * animation bring the knob back to 0. The painting, the hit test and the decision to confirm all
 * go by offset_. busy_ is set for the length of the action and keeps new presses out.
 */
#include "features/rider/widgets/swipe_to_confirm.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "features/rider/rider_log.h"
#include "features/rider/swipe_geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>

namespace features::rider {

SwipeToConfirm::SwipeToConfirm(QString label, Icon::Name knobIcon, QColor color, Action action, QWidget *parent)
    : QWidget(parent),
      label_(std::move(label)),
      icon_(knobIcon),
      color_(std::move(color)),
      action_(std::move(action)),
      animation_(new QPropertyAnimation(this, "offset", this)) {
    setFixedHeight(int(kTrackHeight));
    setAccessibleName(label_);
    animation_->setDuration(220);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
}

QSize SwipeToConfirm::sizeHint() const {
    return {320, int(kTrackHeight)};
}

// animation_ drives the property named "offset" and so comes through here at each step, which is
// why the repaint is asked for here.
void SwipeToConfirm::setOffset(double offset) {
    offset_ = offset;
    update();
}

void SwipeToConfirm::animateTo(double offset) {
    animation_->stop();
    // Starting from the present offset_ avoids a jump, wherever the knob was let go.
    animation_->setStartValue(offset_);
    animation_->setEndValue(offset);
    animation_->start();
}

void SwipeToConfirm::paintEvent(QPaintEvent *) {
    const SwipeGeometry g = swipeGeometry(width(), offset_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = kTrackHeight / 2;
    QColor border = color_;
    border.setAlphaF(0.4);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, kTrackHeight - 1), r, r);
    QColor fill = color_;
    fill.setAlphaF(g.fillOpacity);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, g.fillWidth, kTrackHeight), r, r);
    QColor text = AppColors::textPrimary();
    text.setAlphaF(g.labelOpacity);
    p.setPen(text);
    QFont font = this->font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(rect(), Qt::AlignCenter, label_);
    const QRectF knob(4 + offset_, 4, kKnob, kKnob);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(knob);
    p.setPen(AppColors::background());
    if (busy_) {
        p.drawText(knob, Qt::AlignCenter, QStringLiteral("…"));
        return;
    }
    p.setFont(Icon::font(int(kKnob * 0.5)));
    p.drawText(knob, Qt::AlignCenter, Icon::glyph(icon_));
}

void SwipeToConfirm::mousePressEvent(QMouseEvent *event) {
    // The same rectangle as the knob in paintEvent; the two must change together, or presses miss
    // the drawn knob.
    const QRectF knob(4 + offset_, 4, kKnob, kKnob);
    if (busy_ || !knob.contains(event->position())) return;
    animation_->stop();
    dragging_ = true;
    lastX_ = event->position().x();
}

void SwipeToConfirm::mouseMoveEvent(QMouseEvent *event) {
    if (!dragging_) return;
    const double x = event->position().x();
    // Passes only the step since the last event, which is why lastX_ has to move along each time.
    setOffset(draggedOffset(width(), offset_, x - lastX_));
    lastX_ = x;
}

void SwipeToConfirm::mouseReleaseEvent(QMouseEvent *) {
    if (!dragging_) return;
    dragging_ = false;
    if (confirmsAt(width(), offset_)) {
        // A release short of the end can confirm too, so the knob is put at the full travel before
        // the action runs.
        setOffset(swipeGeometry(width(), offset_).travel);
        confirm();
    } else {
        animateTo(0);
    }
}

void SwipeToConfirm::confirm() {
    if (busy_) return;
    busy_ = true;
    update();
    haptics::mediumImpact();
    QPointer<SwipeToConfirm> self(this);
    // The lambda captures nothing. Its arguments are copied into the coroutine's frame, so the
    // action stays valid even if the widget is destroyed while it runs.
    [](QPointer<SwipeToConfirm> self, Action action) -> QCoro::Task<> {
        try {
            // Called inside the try, so that an exception thrown before a task is returned is
            // logged as well.
            auto running = action();
            co_await running;
        } catch (const std::exception &e) {
            riderLog(QStringLiteral("swipe action failed: %1").arg(QString::fromUtf8(e.what())));
        } catch (...) {
            riderLog(QStringLiteral("swipe action failed"));
        }
        // The widget may be gone after the wait; self is then null and no member may be touched.
        if (!self) co_return;
        self->busy_ = false;
        self->dragging_ = false;
        self->setOffset(0);
    }(self, action_);
}

}  // namespace features::rider
