#include "core/widgets/icon_heading.h"

#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>

IconHeading::IconHeading(Icon::Name icon, const QColor &colour, const QString &text, const TextStyle &style,
                         QWidget *parent)
    : QWidget(parent), text_(styledLabel(text, style, this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The icon a little larger than the text, as an emoji stood beside it.
    const int side = int(style.pixelSize) + 6;
    row->addWidget(Icon::label(icon, colour, side, this), 0, Qt::AlignTop);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
}
