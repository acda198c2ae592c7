/*
 * Passes finished pages to the root navigator, or schedules their deletion when there is none, so
 * a page must be heap allocated and not be used by the caller afterwards.
 */
#include "features/dayclose/page_navigation.h"

#include "core/router/navigator.h"
#include "core/widgets/route.h"

namespace features::dayclose {

void pushPage(const QString &address, QWidget *page) {
    if (Navigator *navigator = rootNavigator())
        navigator->pushScreen(address, page);
    else
        page->deleteLater();
}

void replacePage(QWidget *current, const QString &address, QWidget *page) {
    if (Navigator *navigator = rootNavigator())
        navigator->replaceScreen(current, address, page);
    else
        page->deleteLater();
}

void closePage(QWidget *page) {
    // Does nothing when no route holds the widget.
    if (Route *route = Route::of(page)) route->close();
}

}  // namespace features::dayclose
