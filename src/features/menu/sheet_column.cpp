/*
 * Gives menu sheets a shared frame, a scrolling page that fills the sheet and whose column takes
 * the content, and closes the route around a widget, doing nothing when there is none.
 */
#include "features/menu/sheet_column.h"

#include "core/widgets/route.h"
#include "core/widgets/scroll_page.h"

#include <QVBoxLayout>

namespace features::menu {

QVBoxLayout *sheetColumn(QWidget *sheet) {
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage(sheet, page_width::kWhole);
    scroll->setPageMargins(QMargins(20, 4, 20, 24));
    outer->addWidget(scroll);
    return scroll->column();
}

void closeRouteOf(QWidget *widget) {
    if (Route *route = Route::of(widget)) route->close();
}

}  // namespace features::menu
