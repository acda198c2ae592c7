/*
 * Keeps a backdrop fitted behind a tab and turns resizes of the list's viewport into listResized
 * calls.
 */
#include "features/waiter_tablet/widgets/shell_tab.h"

#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QResizeEvent>
#include <QScrollArea>

namespace features::waiter_tablet {

ShellTab::ShellTab(QWidget *parent) : QWidget(parent) {
    addBackdrop(this);
}

void ShellTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitBackdrop(this);
}

bool ShellTab::eventFilter(QObject *watched, QEvent *event) {
    // scroll_ starts out null, hence the first test. The event is only observed and still reaches
    // the viewport.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        listResized(static_cast<QResizeEvent *>(event)->size().width());
    return QWidget::eventFilter(watched, event);
}

}  // namespace features::waiter_tablet
