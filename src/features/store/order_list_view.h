#pragma once

#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"

#include "features/store/shop_product.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace features::store {

// A list of printer orders asked from the server: a spinner while the answer is awaited, a
// text when there are none, else one tile per order in the server's order. Pulling it down
// (the empty state too) asks again; only the latest answer is shown.
class OrderListView : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<std::vector<PrinterOrder>>()>;
    using Tile = std::function<QWidget *(const PrinterOrder &order, QWidget *parent)>;

    // The states are named "<name>.loading" and "<name>.empty". `emptyAtTop`: the empty text
    // sits below some space at the top instead of in the middle.
    OrderListView(const QString &name, Fetch fetch, Tile tile, const QString &emptyText, bool emptyAtTop,
                  QWidget *parent = nullptr);
    // Shows the spinner and asks again.
    QCoro::Task<> reload();
    ~OrderListView() override;

private:
    void showOrders(const std::vector<PrinterOrder> &orders);

    Fetch fetch_;
    Tile tile_;
    QStackedWidget *states_;
    QWidget *listHolder_;
    QVBoxLayout *list_;
    std::unique_ptr<widgets::KeyedRows<QString, PrinterOrder>> tiles_;
    int generation_ = 0;
};

}  // namespace features::store
