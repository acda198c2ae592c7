#pragma once

#include "models/waiter_order.h"

#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;
namespace state {
class ProviderWatcher;
}

namespace features::kitchen {

class ElapsedPill;

// One kitchen order as the cooks see it: banners, header with the elapsed-time pill, meta line,
// progress, the lines, notes and the action that moves the order on. The kitchen display and
// the cashier's kitchen live sheet build it from the order alone; `setOrder` redraws it when the
// order changed and `tick` refreshes only the pill, so a once-a-second clock keeps taps alive.
class KitchenOrderTicket : public QFrame {
    Q_OBJECT
public:
    explicit KitchenOrderTicket(const WaiterOrder &order, QWidget *parent = nullptr);
    const WaiterOrder &order() const { return order_; }
    void setOrder(const WaiterOrder &order);
    void tick();

private:
    void rebuild();
    void refreshPrintButton();
    void refreshPill();
    void print();
    QWidget *header();
    QWidget *lineRow(int index);
    QWidget *actionRow();

    WaiterOrder order_;
    state::ProviderWatcher *watcher_;
    QVBoxLayout *body_;
    ElapsedPill *pill_ = nullptr;
    QToolButton *printButton_ = nullptr;
    bool pulseOn_ = false;
};

}  // namespace features::kitchen
