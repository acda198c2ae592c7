/*
 * Paints three dots whose opacity follows one looping animation value. Each tick stores the value
 * and asks for a repaint, and painting turns that value into an opacity per dot through
 * typingDotOpacity. Showing the widget starts the loop and hiding it stops it, so a hidden widget
 * does not keep asking for repaints.
 */
#include "features/assistant/typing_dots.h"

#include "features/assistant/ai_chat_model.h"

#include "core/theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace features::assistant {

namespace {
constexpr double kDot = 7;
constexpr double kGap = 2.5;  // at each side of a dot
}  // namespace

TypingDots::TypingDots(QWidget *parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(1000);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        value_ = v.toDouble();
        update();
    });
    setFixedSize(sizeHint());
}

QSize TypingDots::sizeHint() const {
    // Each dot takes 7 + 2 * 2.5 = 12 pixels, so the widget is 36 wide and 9 high, one pixel free
    // above and below the dots.
    return QSize(int(3 * (kDot + 2 * kGap)), int(kDot + 2));
}

void TypingDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = AppColors::neonGreen();
        c.setAlphaF(typingDotOpacity(i, value_));
        p.setBrush(c);
        p.drawEllipse(QRectF(kGap + i * (kDot + 2 * kGap), 1, kDot, kDot));
    }
}

void TypingDots::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    animation_->start();
}

void TypingDots::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    animation_->stop();
}

}  // namespace features::assistant
