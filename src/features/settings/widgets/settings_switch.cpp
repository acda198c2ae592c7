/*
 * Paints a two-state button by hand and builds the titled row that carries one. QAbstractButton
 * keeps the checked state, paintEvent only reads it, and switchRow sets the button beside its
 * texts in a grid.
 */
#include "features/settings/widgets/settings_switch.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"

#include <QGridLayout>
#include <QLabel>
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
    // Centres the track: in the 52x44 widget it starts at (4, 12), and the margin around it still
    // takes clicks.
    const QRectF r((width() - 44) / 2.0, (height() - 20) / 2.0, 44, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal knob = r.height() - 4;
    // The knob is 16 across with a gap of 2, so x is 6 when off and 30 when on.
    const qreal x = isChecked() ? r.right() - knob - 2 : r.left() + 2;
    p.setBrush(AppColors::background());
    p.drawEllipse(QRectF(x, r.top() + 2, knob, knob));
}

// The row is returned without a parent, so the caller must place or delete it; the switch dies
// with it.
SwitchRow switchRow(const QString &title, const QString &help, const QString &name) {
    auto *row = new QWidget;
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(styledLabel(title, AppTypography::bodyLarge()), 0, 0);
    auto *toggle = new SettingsSwitch;
    toggle->setObjectName(name);
    grid->addWidget(toggle, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    QLabel *text = styledLabel(help, AppTypography::bodySmall());
    text->setWordWrap(true);
    text->setProperty("tone", QStringLiteral("secondary"));
    grid->addWidget(text, 1, 0);
    grid->setColumnStretch(0, 1);
    return {row, toggle};
}

}  // namespace features::settings
