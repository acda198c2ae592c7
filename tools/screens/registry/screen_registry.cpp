/*
 * Keeps the list of screens to draw, in the order they were added, with helpers to build blank
 * pages and let pending work run.
 */
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>
#include <QWidget>

#include <stdexcept>

namespace screens {

const QList<QSize> &standardSizes() {
    static const QList<QSize> sizes{{1366, 768}, {1280, 800}, {393, 851}};
    return sizes;
}

QString sizeName(const QSize &size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

void Registry::add(Entry entry) {
    // Names must be unique because each one also names the picture's file.
    if (find(entry.name)) throw std::logic_error("screen registered twice: " + entry.name.toStdString());
    entries_.push_back(std::move(entry));
}

void Registry::addPushed(Entry entry) {
    entry.pushed = true;
    add(std::move(entry));
}

// The pointer goes into the vector, so a later add may leave it dangling.
const Entry *Registry::find(const QString &name) const {
    for (const Entry &e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

QWidget *blankPage(Context &) {
    auto *page = new QWidget;
    page->setProperty("page", true);
    return page;
}

Entry overBlankPage(const QString &name, std::function<void(FixtureRestaurant &)> signIn,
                    std::function<void(Context &, QWidget *screen)> state) {
    Entry e;
    e.name = name;
    e.signIn = std::move(signIn);
    e.build = blankPage;
    e.state = std::move(state);
    return e;
}

void settle(int turns) {
    // Several turns are needed because work handled in one can queue more for the next.
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

}  // namespace screens
