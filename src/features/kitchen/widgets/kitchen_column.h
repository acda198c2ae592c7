#pragma once

#include "features/kitchen/kitchen_board.h"

#include <QFrame>
#include <QHash>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace features::kitchen {

class KitchenOrderTicket;

// One column of the board: its title and count, then a ticket per order. Tickets are kept per
// order id, so a new list moves and updates them instead of building them again.
class KitchenColumn : public QFrame {
    Q_OBJECT
public:
    KitchenColumn(const QString &name, const QString &title, const QString &icon, const QColor &accent,
                  QWidget *parent = nullptr);
    void setOrders(const Orders &orders);
    void tick();
    void setHighlighted(bool highlighted);
    // Short: at most 600 pixels high (the stacked layout of narrow screens).
    void setTall(bool tall);
    int ticketCount() const { return int(tickets_.size()); }

private:
    void restyle();

    QColor accent_;
    bool highlighted_ = false;
    QLabel *count_;
    QScrollArea *scroll_;
    QVBoxLayout *list_;
    QWidget *empty_;
    QHash<QString, KitchenOrderTicket *> tickets_;
};

}  // namespace features::kitchen
