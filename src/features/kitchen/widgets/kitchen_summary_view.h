#pragma once

#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/kitchen/summary_model.h"
#include "models/waiter_order.h"

#include <QScrollArea>

#include <memory>
#include <vector>

namespace features::kitchen {

// How much of each dish is still to cook across the waiting orders: three figures, then one
// row per dish, the largest quantity first, with its tables and notes. Built once; a new list
// sets the figures and keeps the rows of the dishes that stayed as they were.
class KitchenSummaryView : public QScrollArea {
    Q_OBJECT
public:
    explicit KitchenSummaryView(QWidget *parent = nullptr);
    ~KitchenSummaryView() override;
    void setOrders(const std::vector<WaiterOrder> &orders);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *dishRow(const SummaryDish &dish);

    std::vector<WaiterOrder> orders_;
    bool shown_ = false;
    QBoxLayout *stats_;
    QLabel *values_[3];
    QWidget *caughtUp_;
    QWidget *panel_;
    std::unique_ptr<widgets::KeyedRows<QString, SummaryDish>> dishes_;
};

}  // namespace features::kitchen
