/*
 * Lays out an icon and a wrapping text in one row, both centred vertically, with the text taking
 * the spare width.
 */
#include "features/delivery/widgets/icon_line.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace features::delivery {

IconLine::IconLine(Icon::Name icon, const TextStyle &style, QWidget *parent)
    : QWidget(parent), iconPx_(int(style.pixelSize) + 4) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    icon_ = Icon::label(icon, AppColors::textSecondary(), iconPx_, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    text_ = styledLabel(QString(), style, this);
    // Shows names and addresses as typed, even when they look like markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(text_, 1, Qt::AlignVCenter);
}

void IconLine::setIcon(Icon::Name icon, const QColor &colour) {
    icon_->setText(Icon::glyph(icon));
    // A new style sheet replaces the old one, so the icon's font rules are set again along with
    // the colour.
    icon_->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                             .arg(Icon::css(iconPx_), cssColor(colour)));
}

void IconLine::setText(const QString &text) { text_->setText(text); }

}  // namespace features::delivery
