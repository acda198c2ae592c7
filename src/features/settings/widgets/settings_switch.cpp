#include "features/settings/widgets/settings_switch.h"

#include "core/theme/app_colors.h"

#include <QPainter>

namespace features::settings {

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor track = isChecked() ? AppColors::neonGreen() : AppColors::surfaceBorder();
    if (!isEnabled()) track.setAlphaF(0.45);
    const QRectF r = QRectF(rect()).adjusted(1, 3, -1, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal knob = r.height() - 4;
    const qreal x = isChecked() ? r.right() - knob - 2 : r.left() + 2;
    p.setBrush(AppColors::background());
    p.drawEllipse(QRectF(x, r.top() + 2, knob, knob));
}

}  // namespace features::settings
