#pragma once

#include "models/waiter_order.h"

#include <QScrollArea>

#include <vector>

class QVBoxLayout;

namespace features::kitchen {

// How much of each dish is still to cook across the waiting orders: three figures, then one
// row per dish, the largest quantity first, with its tables and notes.
class KitchenSummaryView : public QScrollArea {
    Q_OBJECT
public:
    explicit KitchenSummaryView(QWidget *parent = nullptr);
    void setOrders(const std::vector<WaiterOrder> &orders);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    std::vector<WaiterOrder> orders_;
    QWidget *content_;
    bool rendered_ = false;
    bool wide_ = true;
};

}  // namespace features::kitchen
