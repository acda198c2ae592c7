#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <functional>

namespace features::waiter_tablet {

// "/waiter/tables": the waiter's home with the Tables, Orders and History tabs over a bottom
// bar. Only the selected tab exists. While shown it follows the waiter's staff document and
// keeps the menu in step with the cloud; without a waiter it moves on to the sign-in.
class WaiterShell : public QWidget {
    Q_OBJECT
public:
    explicit WaiterShell(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~WaiterShell() override;
    int selectedTab() const { return tab_; }
    void selectTab(int tab);
    QWidget *currentTab() const { return current_; }

    using TabBuilder = std::function<QWidget *(state::ProviderContainer &, QWidget *parent)>;

private:
    void refresh();
    void buildTab();

    state::ProviderWatcher *watcher_;
    struct MenuSync;
    MenuSync *menuSync_;
    int tab_ = 0;
    bool leaving_ = false;
    QStackedWidget *stack_;
    QWidget *spinner_;
    QWidget *page_;
    QVBoxLayout *tabHost_;
    QWidget *current_ = nullptr;
    QToolButton *buttons_[3];
};

}  // namespace features::waiter_tablet
