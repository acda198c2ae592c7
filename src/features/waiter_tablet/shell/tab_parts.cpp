/*
 * Builds the decorative layers behind a tab and its centred empty state; addBackdrop puts the
 * layers in no layout, so fitBackdrop has to size them and push them to the bottom of the stack.
 */
#include "features/waiter_tablet/shell/tab_parts.h"

#include "core/theme/app_typography.h"
#include "core/widgets/background_layers.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::waiter_tablet {

void addBackdrop(QWidget *tab) {
    new BgOrbs(tab);
    new GridPattern(tab);
}

void fitBackdrop(QWidget *tab) {
    // The layers are found by type among the direct children, so nobody has to keep pointers to
    // them and deeper widgets stay untouched.
    for (QWidget *layer : tab->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<BgOrbs *>(layer) || qobject_cast<GridPattern *>(layer)) {
            layer->setGeometry(tab->rect());
            layer->lower();
        }
    }
}

QWidget *emptyState(const QString &objectName, const QString &icon, const QString &title, const QString &line,
                    QWidget *parent) {
    auto *empty = new QWidget(parent);
    empty->setObjectName(objectName);
    auto *layout = new QVBoxLayout(empty);
    layout->addStretch(1);
    const std::pair<QString, const TextStyle *> rows[] = {{icon, &AppTypography::headingLarge()},
                                                          {title, &AppTypography::headingSmall()},
                                                          {line, &AppTypography::bodySmall()}};
    for (const auto &[text, style] : rows) {
        QLabel *label = styledLabel(text, *style, empty);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    // Two parts of stretch below against one above hold the block a little over the middle: 300
    // spare pixels split into 100 and 200.
    layout->addStretch(2);
    return empty;
}

}  // namespace features::waiter_tablet
