/*
 * Sets an icon and a wrapping label side by side and switches both between a normal and an error
 * look. The line starts hidden; after that, visibility and text follow each message, while glyph
 * and colours change only with the kind of message.
 */
#include "features/waiter_tablet/widgets/message_line.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace features::waiter_tablet {

MessageLine::MessageLine(const QString &textName, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    mark_ = Icon::label(Icon::checkCircle, AppColors::neonGreen(), 18, this);
    row->addWidget(mark_, 0, Qt::AlignTop);
    text_ = styledLabel(QString(), AppTypography::bodySmall(), this);
    text_->setObjectName(textName);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    hide();
}

void MessageLine::setMessage(const QString &message, bool error) {
    setVisible(!message.isEmpty());
    text_->setText(message);
    // The -1 that shownAs_ starts with matches neither 0 nor 1, so the first call styles both
    // labels; later calls of the same kind leave the style sheets alone.
    if (int(error) == shownAs_) return;
    shownAs_ = int(error);
    const QColor colour = error ? AppColors::error() : AppColors::neonGreen();
    mark_->setText(Icon::glyph(error ? Icon::errorOutline : Icon::checkCircle));
    mark_->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
                             .arg(Icon::css(18), cssColor(colour)));
    text_->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
}

}  // namespace features::waiter_tablet
