#include "core/widgets/app_card.h"

#include "core/theme/app_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QVBoxLayout>

AppCard::AppCard(QWidget *parent, int padding) : QFrame(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);
}

void AppCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AppCard::setColors(const QColor &border, const QColor &background) {
    setStyleSheet(QStringLiteral("AppCard { border-color: %1; background: %2; }").arg(cssColor(border), cssColor(background)));
}

void AppCard::mousePressEvent(QMouseEvent *event) {
    pressed_ = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void AppCard::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QFrame::mouseReleaseEvent(event);
    if (!click) return;
    emit tapped();
    if (onTap_) onTap_();
}

GlowCard::GlowCard(QWidget *parent) : QFrame(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    auto *glow = new QGraphicsDropShadowEffect(this);
    glow->setColor(AppColors::railIndicator());
    glow->setBlurRadius(20);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
}
