/*
 * Sets up the common frame of the help pages: a fixed bar above a scroll area whose column the
 * caller fills.
 */
#include "features/help/scrolling_page.h"

#include "core/widgets/page_bar.h"
#include "core/widgets/scroll_page.h"

#include <QVBoxLayout>

namespace features::help {

QVBoxLayout *scrollingPage(QWidget *page, const QString &title, const QString &name) {
    page->setObjectName(name);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageBar(title, name, page));
    auto *scroll = new ScrollPage(page);
    scroll->setObjectName(name + QStringLiteral(".scroll"));
    // The bottom margin is 0, so callers add their own space after the last widget.
    scroll->setPageMargins(QMargins(20, 20, 20, 0));
    QVBoxLayout *column = scroll->column();
    column->setSpacing(0);
    // Stretch 1 gives the scroll area all the height left under the bar.
    outer->addWidget(scroll, 1);
    return column;
}

}  // namespace features::help
