#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <cstdint>

namespace features::waiter_tablet {

class OrderBottomNav;
class OrderHistoryTab;
class OrderMenuTab;
class OrderVoiceTab;

// "/waiter/order": one table and seat. The MENU, VOICE ORDER and HISTORY tabs are built once
// and kept; the header with the search, the floating cart bar and the bottom bar sit around
// them (HISTORY shows alone).
class OrderTakingScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { menuTab = 0, voiceTab = 1, historyTab = 2 };

    OrderTakingScreen(int64_t table, int64_t seat, state::ProviderContainer &container, QWidget *parent = nullptr);

    int currentTab() const { return tab_; }
    void setTab(int tab);
    bool searchOpen() const { return searchOpen_; }
    // System back or Escape: closes the search first, then goes back to the tables.
    void back();
    void openReview();
    OrderMenuTab *menu() const { return menu_; }
    OrderVoiceTab *voice() const { return voice_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void enter();
    void switchTo(int tab);
    void openSearch();
    void closeSearch();
    void goBackToTables();
    void takeRequestedTab();

    int64_t table_;
    int64_t seat_;
    int tab_ = menuTab;
    bool entered_ = false;
    bool searchOpen_ = false;
    bool recording_ = false;
    state::ProviderWatcher *watcher_;
    QWidget *header_;
    QToolButton *backButton_;
    QWidget *titleBlock_;
    QLabel *title_;
    QLabel *subtitle_;
    QLineEdit *search_;
    QToolButton *searchButton_;
    QStackedWidget *tabs_;
    OrderMenuTab *menu_;
    OrderVoiceTab *voice_;
    OrderHistoryTab *history_;
    QWidget *cartBar_;
    QLabel *cartCount_;
    QLabel *cartTotal_;
    OrderBottomNav *bottomNav_;
};

}  // namespace features::waiter_tablet
