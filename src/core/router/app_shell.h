#pragma once

#include "core/router/location.h"
#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <vector>

class Navigator;
class NavigationItem;
struct ShellItem;

// The admin shell around the dashboard, cashier, menu, reports and settings: a navigation rail
// on the left from 768 logical pixels wide, a bottom bar below that. It shows the items the
// session may open (and whose screens exist), the one the path begins with selected, and keeps
// its own stack of pages ("adminShellNav").
class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(Navigator &navigator, QWidget *parent = nullptr);

    // Replaces the shell's pages with `page` at `location` (fading it in).
    void showPage(const Location &location, QWidget *page);
    void pushPage(const Location &location, QWidget *page);
    void popPage();
    void popToFirst();
    int depth() const;
    const Location &location() const { return location_; }

    // The items shown now, in the fixed order.
    const std::vector<const ShellItem *> &items() const { return items_; }
    int selectedIndex() const { return selected_; }
    bool railShown() const;
    bool barShown() const;
    // Choosing item `index` of the rail or the bar.
    void choose(int index);

    // The shell's pure choices, for the tests.
    static int selectedIndexFor(const QString &path, const std::vector<const ShellItem *> &items);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fill(QBoxLayout *layout, std::vector<NavigationItem *> &buttons, bool rail);

    Navigator &navigator_;
    state::ProviderWatcher *watcher_;
    QWidget *rail_;
    QFrame *railLine_;
    QWidget *bar_;
    QFrame *barLine_;
    QStackedWidget *pages_;
    std::vector<NavigationItem *> railButtons_;
    std::vector<NavigationItem *> barButtons_;
    std::vector<const ShellItem *> items_;
    Location location_;
    int selected_ = 0;
    bool wide_ = true;
};
