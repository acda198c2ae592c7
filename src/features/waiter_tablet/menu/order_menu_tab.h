#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::waiter_tablet {

class MenuCardColumn;

// The MENU tab: DINING / PARCEL, the category chips and the lazy column of item cards.
class OrderMenuTab : public QWidget {
    Q_OBJECT
public:
    explicit OrderMenuTab(state::ProviderContainer &container, QWidget *parent = nullptr);
    MenuCardColumn *column() const { return column_; }

private:
    void refresh();
    void chooseParcel();

    state::ProviderWatcher *watcher_;
    QPushButton *dining_;
    QPushButton *parcel_;
    ChipRow *categories_;
    QStringList categoryIds_;
    QStringList categoryLabels_;
    QStackedWidget *body_;
    QLabel *emptyIcon_;
    QLabel *emptyText_;
    MenuCardColumn *column_;
};

}  // namespace features::waiter_tablet
