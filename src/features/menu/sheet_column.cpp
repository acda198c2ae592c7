#include "features/menu/sheet_column.h"

#include "core/widgets/route.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace features::menu {

QVBoxLayout *sheetColumn(QWidget *sheet) {
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 24);
    column->setSpacing(12);
    scroll->setWidget(content);
    return column;
}

void closeRouteOf(QWidget *widget) {
    if (Route *route = Route::of(widget)) route->close();
}

}  // namespace features::menu
