#pragma once

#include "core/router/app_form.h"
#include "core/router/location.h"
#include "core/state/state_fwd.h"
#include "core/widgets/route.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <vector>

class AppShell;

// One page of the navigator: a screen at its address.
class PageRoute : public Route {
    Q_OBJECT
public:
    PageRoute(const Location &location, QWidget *screen, QWidget *parent = nullptr);
    const Location &location() const { return location_; }
    void setLocation(const Location &location) { location_ = location; }
    QWidget *screen() const { return screen_; }

private:
    Location location_;
    QWidget *screen_;
};

// The router: a stack of pages in the main window. Every navigation first runs the redirect
// (again on each target); "go" replaces the whole stack, "push" stacks a page on top. The five
// shell addresses are shown inside the admin shell, which is kept while moving between them.
class Navigator : public QWidget, public RouteStack {
    Q_OBJECT
public:
    Navigator(state::ProviderContainer &container, AppForm form, QWidget *parent = nullptr);
    ~Navigator() override;

    void go(const QString &address);
    void push(const QString &address);
    void pushReplacement(const QString &address);
    void pop(QVariant result = {}) override;
    // Shows `screen` as the only page, at `address`, without the redirect (pictures, tests).
    void present(const QString &address, QWidget *screen);
    // A page built by its opener (a report over its figures), over the current one at `address`.
    void pushScreen(const QString &address, QWidget *screen);
    // The same, taking the place of the page that shows `current` (a page of the shell's own
    // stack, or a whole page of its own).
    void replaceScreen(QWidget *current, const QString &address, QWidget *screen);
    bool isTop(const Route *route) const override;
    void remove(Route *route, QVariant result = {}) override;

    // The address of the page on top ("" before the first navigation).
    QString location() const;
    int depth() const { return int(pages_.size()); }
    PageRoute *top() const { return pages_.empty() ? nullptr : pages_.back(); }
    // The admin shell when the page on top is one of its addresses.
    AppShell *shell() const;
    AppForm form() const { return form_; }
    state::ProviderContainer &container() { return container_; }

    // Page transitions (the shell's fade); off for pictures and tests.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

signals:
    void locationChanged(const QString &address);

private:
    enum class Mode { go, push, replace };
    void navigate(const QString &address, Mode mode);
    PageRoute *pageFor(const Location &location);
    void dropPages(int count);
    void place(PageRoute *page);
    void showTop();

    state::ProviderContainer &container_;
    AppForm form_;
    QStackedWidget *stack_;
    std::vector<PageRoute *> pages_;
};

// The router's navigator for services outside any screen (sheets, dialogs); null before the
// root view made it.
Navigator *rootNavigator();
void setRootNavigator(Navigator *navigator);
