/*
 * Keeps the stack of open pages and turns addresses into screens. An address passes through the
 * redirects and the route table, and then either changes a page inside the shell on top or becomes
 * a new PageRoute on the stack. pages_ holds the order and stack_ shows the widgets, so both must
 * change together. Screens handed over ready-made skip the redirects and the route table.
 * Listeners learn of changes through locationChanged.
 */
#include "core/router/navigator.h"

#include "core/router/app_shell.h"
#include "core/router/not_found_page.h"
#include "core/router/redirect.h"
#include "core/router/route_session.h"
#include "core/router/route_table.h"
#include "core/router/screen_builders.h"
#include "core/router/start_page.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
Navigator *g_root = nullptr;
bool g_animations = true;
}  // namespace

Navigator *rootNavigator() {
    return g_root;
}

void setRootNavigator(Navigator *navigator) {
    g_root = navigator;
}

// Adding the screen to the layout makes this page its parent, so the screen is deleted with the
// page.
PageRoute::PageRoute(const Location &location, QWidget *screen, QWidget *parent)
    : Route(parent), location_(location), screen_(screen) {
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
}

Navigator::Navigator(state::ProviderContainer &container, AppForm form, QWidget *parent)
    : QWidget(parent), container_(container), form_(form), stack_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("router"));
    stack_->setObjectName(QStringLiteral("pageStack"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

Navigator::~Navigator() {
    // The global pointer does not own the navigator. It is cleared only if it still names this
    // one, so that a newer root is left alone.
    if (g_root == this) g_root = nullptr;
}

void Navigator::setAnimationsEnabled(bool enabled) {
    g_animations = enabled;
}

bool Navigator::animationsEnabled() {
    return g_animations;
}

void Navigator::go(const QString &address) {
    navigate(address, Mode::go);
}

void Navigator::push(const QString &address) {
    navigate(address, Mode::push);
}

void Navigator::pushReplacement(const QString &address) {
    navigate(address, Mode::replace);
}

QString Navigator::location() const {
    return pages_.empty() ? QString() : pages_.back()->location().text();
}

// Null unless the shell is the topmost page; a shell covered by another page does not count.
AppShell *Navigator::shell() const {
    return pages_.empty() ? nullptr : qobject_cast<AppShell *>(pages_.back()->screen());
}

void Navigator::navigate(const QString &address, Mode mode) {
    Location target = Location::parse(address);
    const std::optional<AuthSession> session = container_.read(routeSessionProvider);
    const QString path = resolveRedirects(target.path, session, form_);
    // Only the path goes through the redirects. The target is parsed again only if that path
    // changed, so the query survives when there is no redirect and the original one is dropped
    // when there is.
    if (path != target.path) target = Location::parse(path);

    const RouteDef *route = findRoute(target.path);
    const bool shellPage = route && route->inShell && hasScreen(target.path);
    // Between the shell's own addresses the shell stays and only its page changes.
    if (shellPage && shell() && mode != Mode::push) {
        shell()->showPage(target, buildScreen(target, container_));
        pages_.back()->setLocation(target);
        emit locationChanged(location());
        return;
    }
    // A push adds a page within the shell already on top. With no shell on top, the same address
    // gets a new shell of its own from pageFor().
    if (shellPage && shell() && mode == Mode::push) {
        shell()->pushPage(target, buildScreen(target, container_));
        emit locationChanged(location());
        return;
    }

    PageRoute *page = pageFor(target);
    if (mode == Mode::go)
        dropPages(int(pages_.size()));
    else if (mode == Mode::replace)
        dropPages(1);
    place(page);
}

// Removes from the top down, finishing each page with an empty result. A page leaves the list
// before finish() runs, so code reacting to that no longer finds it there. Nothing new is shown
// here; the callers follow with place().
void Navigator::dropPages(int count) {
    for (; count > 0 && !pages_.empty(); --count) {
        PageRoute *old = pages_.back();
        pages_.pop_back();
        stack_->removeWidget(old);
        old->finish({});
        old->deleteLater();
    }
}

void Navigator::place(PageRoute *page) {
    page->setStack(this);
    pages_.push_back(page);
    stack_->addWidget(page);
    showTop();
}

void Navigator::present(const QString &address, QWidget *screen) {
    dropPages(int(pages_.size()));
    place(new PageRoute(Location::parse(address), screen));
}

void Navigator::pushScreen(const QString &address, QWidget *screen) {
    place(new PageRoute(Location::parse(address), screen));
}

// The new screen is placed before the old one goes, so the stack is never empty in between. If
// `current` belongs to no page of this navigator, this is a plain push. A shell showing only its
// first page stays underneath.
void Navigator::replaceScreen(QWidget *current, const QString &address, QWidget *screen) {
    auto *page = qobject_cast<PageRoute *>(Route::of(current));
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) {
        pushScreen(address, screen);
        return;
    }
    AppShell *holder = qobject_cast<AppShell *>(page->screen());
    pushScreen(address, screen);
    // Inside the shell only its page goes; a page of its own goes whole.
    if (holder && holder->depth() > 1)
        holder->popPage();
    else if (!holder)
        remove(page);
}

// Tries the route's own screen, then the start page for "/", then the not-found page, so there is
// always something to show. A shell route's screen is nested twice: inside a new AppShell, which
// is inside the PageRoute.
PageRoute *Navigator::pageFor(const Location &location) {
    const RouteDef *route = findRoute(location.path);
    QWidget *screen = route ? buildScreen(location, container_) : nullptr;
    if (!screen && location.path == QLatin1String("/")) screen = new StartPage(*this);
    if (screen && route && route->inShell) {
        auto *shell = new AppShell(*this);
        shell->showPage(location, screen);
        screen = shell;
    }
    if (!screen) {
        // The guarded pointer makes the button's callback do nothing once the navigator is gone.
        QPointer<Navigator> self(this);
        screen = new NotFoundPage(location.text(), [self] {
            if (self) self->go(QStringLiteral("/"));
        });
    }
    return new PageRoute(location, screen);
}

void Navigator::showTop() {
    if (pages_.empty()) return;
    stack_->setCurrentWidget(pages_.back());
    emit locationChanged(location());
}

bool Navigator::isTop(const Route *route) const {
    return !pages_.empty() && pages_.back() == route;
}

// A page pushed inside the shell goes first, and then the result is not passed on. Otherwise the
// top page closes with the result, unless it is the last one, which stays.
void Navigator::pop(QVariant result) {
    if (AppShell *s = shell(); s && s->depth() > 1) {
        s->popPage();
        emit locationChanged(location());
        return;
    }
    if (pages_.size() > 1) remove(pages_.back(), std::move(result));
}

// Works for a page at any depth, not just the top, and ignores a route that is not in the list.
// The page is taken out of both lists before it is finished, and deleted later because the call
// may come from its own controls.
void Navigator::remove(Route *route, QVariant result) {
    auto it = std::find(pages_.begin(), pages_.end(), route);
    if (it == pages_.end()) return;
    PageRoute *page = *it;
    // A page pushed inside the shell has no route of its own: its back control reaches the
    // shell's route, and closing that would leave nothing on screen. Only the pushed page goes.
    if (AppShell *holder = qobject_cast<AppShell *>(page->screen()); holder && holder->depth() > 1) {
        holder->popPage();
        emit locationChanged(location());
        return;
    }
    pages_.erase(it);
    stack_->removeWidget(page);
    page->finish(std::move(result));
    page->deleteLater();
    showTop();
}
