/*
 * Finds the navigator of a screen, lays out a scrolling column and passes texts to the snack bar.
 */
#include "features/signin/screen_helpers.h"

#include "core/router/navigator.h"
#include "core/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::signin {

Navigator *navigatorOf(QWidget *screen) {
    // The walk starts at the screen itself and ends at the first match, so with nested navigators
    // the innermost wins.
    for (QWidget *w = screen; w; w = w->parentWidget())
        if (auto *navigator = qobject_cast<Navigator *>(w)) return navigator;
    return rootNavigator();
}

QWidget *centredScrollColumn(QWidget *screen, QBoxLayout *layout, int maxWidth, QVBoxLayout *&column) {
    auto *scroll = new QScrollArea(screen);
    // Lets the page follow the viewport's width; otherwise it would keep its own size and the
    // column could not centre.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll, 1);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *centre = new QHBoxLayout(page);
    auto *columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(maxWidth);
    // With no alignment flag, the layout centres a widget whose maximum width keeps it from
    // filling the row.
    centre->addWidget(columnWidget);
    column = new QVBoxLayout(columnWidget);
    column->setSpacing(14);
    return columnWidget;
}

void showSnack(QWidget *screen, const QString &text) {
    showSnackBar(screen, {.text = text});
}

}  // namespace features::signin
