#include "core/widgets/app_card.h"

#include "core/theme/app_colors.h"
#include "core/widgets/hand_tap.h"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

AppCard::AppCard(QWidget *parent, int padding) : QFrame(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);
}

void AppCard::setOnTap(std::function<void()> onTap) {
    HandTap::Handlers handlers;
    if (onTap) {
        handlers.onTap = [this, onTap = std::move(onTap)] {
            emit tapped();
            onTap();
        };
    }
    HandTap::on(this, std::move(handlers));
}

void AppCard::setColors(const QColor &border, const QColor &background) {
    setStyleSheet(QStringLiteral("AppCard { border-color: %1; background: %2; }").arg(cssColor(border), cssColor(background)));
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
