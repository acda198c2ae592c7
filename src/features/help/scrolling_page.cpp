#include "features/help/scrolling_page.h"

#include "core/widgets/page_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace features::help {

QVBoxLayout *scrollingPage(QWidget *page, const QString &title, const QString &name) {
    page->setObjectName(name);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageBar(title, name, page));
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(name + QStringLiteral(".scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return column;
}

}  // namespace features::help
