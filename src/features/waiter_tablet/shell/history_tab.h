#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/waiter_tablet/widgets/shell_tab.h"

#include <QHash>
#include <QWidget>

namespace features::waiter_tablet {

// The History tab: the latest finished orders by date chip and search (table or item).
class HistoryTab : public ShellTab {
    Q_OBJECT
public:
    explicit HistoryTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    QLineEdit *search() const { return search_; }

private:
    void refresh();
    void listResized(int width) override;

    state::ProviderWatcher *watcher_;
    ChipRow *chips_;
    QLineEdit *search_;
    QStackedWidget *body_;
    QGridLayout *grid_;
    QHash<QString, QFrame *> cards_;  // the card of each order shown
    int columns_ = 0;
};

}  // namespace features::waiter_tablet
