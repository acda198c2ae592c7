#pragma once

#include "models/menu.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QStackedWidget;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::waiter_tablet {

// One item of the waiter's menu: picture, name with the veg mark, price for the order type, and
// ADD or a stepper. It watches only its own item's cart quantity and the order context, so a
// cart change repaints the cards it changed and nothing else.
class MenuItemCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 112;

    MenuItemCard(const MenuItem &item, state::ProviderContainer &container, QWidget *parent = nullptr);
    const MenuItem &item() const { return item_; }
    // Takes a changed record of the same item in place.
    void setItem(const MenuItem &item);
    int64_t quantity() const { return quantity_; }
    int refreshes() const { return refreshes_; }

private:
    void refresh();
    void tapAdd();

    MenuItem item_;
    state::ProviderWatcher *watcher_;
    int64_t quantity_ = -1;
    int refreshes_ = 0;
    int highlighted_ = -1;
    QWidget *picture_;
    QLabel *badge_;
    QLabel *name_;
    QLabel *vegMark_;
    QLabel *price_;
    QLabel *popular_;
    QStackedWidget *action_;
    QPushButton *add_;
    QLabel *count_;
};

}  // namespace features::waiter_tablet
