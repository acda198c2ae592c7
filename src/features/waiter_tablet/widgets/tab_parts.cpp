/*
 * Supplies the backgrounds, cards, chip rows and small lines from which tabs and screens are put
 * together. The backdrop takes two steps: addBackdrop creates the layers, and fitBackdrop sizes
 * them and puts them at the bottom, so it must run again whenever the tab's size changes. cardGrid
 * prepares a scroll area and answers an empty grid for the caller to fill, with cardColumns giving
 * the column count for a width.
 */
#include "features/waiter_tablet/widgets/tab_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/background_layers.h"
#include "core/widgets/chips.h"
#include "core/widgets/text_style.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::waiter_tablet {

void fillSurface(QWidget *screen) {
    // A child widget does not paint its palette's Window colour unless this is on.
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, AppColors::surface());
    screen->setPalette(palette);
}

void addBackdrop(QWidget *tab) {
    // No pointers to the layers are kept; fitBackdrop finds them again by type among the tab's
    // direct children.
    new BgOrbs(tab);
    new GridPattern(tab);
}

void fitBackdrop(QWidget *tab) {
    for (QWidget *layer : tab->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<BgOrbs *>(layer) || qobject_cast<GridPattern *>(layer)) {
            layer->setGeometry(tab->rect());
            // Lowering puts the layer beneath its siblings, so it cannot cover the tab's content.
            layer->lower();
        }
    }
}

QFrame *whiteCard(const QString &objectName, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    // The name goes into the selector as it stands, so it must be usable as a style sheet id; a
    // dot in it, for example, would begin a class selector.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:1px solid %2;border-radius:14px;}")
                            .arg(objectName, AppColors::surfaceBorder().name()));
    return card;
}

QGridLayout *cardGrid(QScrollArea *scroll, QObject *resizeWatcher) {
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // The viewport is watched rather than the scroll area, because its width is what the cards
    // really get once a scroll bar takes its share.
    scroll->viewport()->installEventFilter(resizeWatcher);
    auto *canvas = new QWidget;
    canvas->setAttribute(Qt::WA_TranslucentBackground);
    auto *grid = new QGridLayout(canvas);
    // The canvas gets its layout before it is handed over; from here on the scroll area owns it.
    scroll->setWidget(canvas);
    return grid;
}

ChipRow *addTabChips(QBoxLayout *page, QWidget *tab, const QStringList &labels, const QString &namePrefix,
                     std::function<void(int index)> onSelected) {
    auto *chips = new ChipRow(tab);
    for (int i = 0; i < labels.size(); ++i)
        chips->addChip(labels.at(i))->setObjectName(QStringLiteral("%1.%2").arg(namePrefix).arg(i));
    // With tab as the context object, the connection ends when the tab is destroyed. An index
    // outside the labels is dropped: with three labels only 0, 1 and 2 reach onSelected.
    QObject::connect(chips, &ChipRow::selected, tab, [count = labels.size(), onSelected](int index) {
        if (index >= 0 && index < count) onSelected(index);
    });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 4, 16, 4);
    row->addWidget(chips);
    page->addLayout(row);
    return chips;
}

int cardColumns(int width) {
    // The limits are inclusive: 1024 gives three columns, 1023 two, 640 two and 639 one.
    return width >= 1024 ? 3 : width >= 640 ? 2 : 1;
}

QWidget *emptyState(const QString &objectName, Icon::Name icon, const QString &title, const QString &line,
                    QWidget *parent) {
    auto *empty = new QWidget(parent);
    empty->setObjectName(objectName);
    auto *layout = new QVBoxLayout(empty);
    layout->addStretch(1);
    layout->addWidget(Icon::label(icon, AppColors::textMuted(), 48, empty), 0, Qt::AlignHCenter);
    const std::pair<QString, const TextStyle *> rows[] = {{title, &AppTypography::headingSmall()},
                                                          {line, &AppTypography::bodySmall()}};
    for (const auto &[text, style] : rows) {
        QLabel *label = styledLabel(text, *style, empty);
        // Plain text keeps angle brackets or an ampersand in the caller's string from being read
        // as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    // With 1 part of stretch above and 2 below, the content sits above the middle: of 300 px to
    // spare, 100 go on top.
    layout->addStretch(2);
    return empty;
}

AppButton *withIcon(AppButton *button, Icon::Name icon, const QColor &ink) {
    button->setButtonIcon(Icon::icon(icon, ink, 18));
    return button;
}

QWidget *iconLine(Icon::Name icon, const QString &text, const TextStyle &style, const QColor &colour, QWidget *parent,
                  QLabel **textLabel) {
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The icon is 4 px larger than the text, so a 14 px style gets an 18 px icon.
    row->addWidget(Icon::label(icon, colour, int(style.pixelSize) + 4, line));
    QLabel *label = styledLabel(text, style, line);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    row->addWidget(label, 1);
    if (textLabel) *textLabel = label;
    return line;
}

}  // namespace features::waiter_tablet
