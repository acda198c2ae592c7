/*
 * Builds the two pieces the add-item dialogs share, a header row and a scroll area around a list
 * of choices. Both are returned without a parent, so the caller must put them into a layout or
 * another owner.
 */
#include "features/cashier/screen/picker_header.h"

#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::cashier {

QWidget *pickerHeader(const QString &emoji, const QString &name, const QString &subtitle, int width) {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel *icon = styledLabel(emoji, AppTypography::headingLarge());
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = styledLabel(QString(), AppTypography::headingSmall());
    // Cut once, with the label's own font, so a later widening does not bring the text back. A
    // width of 360 leaves the name 300.
    title->setText(QFontMetrics(title->font()).elidedText(name, Qt::ElideRight, width - 60));
    texts->addWidget(title);
    if (!subtitle.isEmpty()) {
        QLabel *sub = styledLabel(subtitle, AppTypography::bodySmall());
        sub->setProperty("tone", QStringLiteral("muted"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    return header;
}

QWidget *pickerList(QWidget *list, int width, int minHeight) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the list and, being resizable, stretches it to the
    // viewport.
    scroll->setWidget(list);
    scroll->setMinimumWidth(width);
    scroll->setMinimumHeight(minHeight);
    return scroll;
}

}  // namespace features::cashier
