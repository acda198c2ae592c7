#pragma once

#include "features/store/shop_product.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace features::store {

class OrderListView;
struct ShopGateway;

// "My Orders": the restaurant's printer orders as the server has them, asked again on every
// opening and every pull.
class MyPrinterOrdersScreen : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<std::vector<PrinterOrder>>()>;
    // The orders the shop's gateway answers.
    explicit MyPrinterOrdersScreen(std::shared_ptr<const ShopGateway> gateway, QWidget *parent = nullptr);
    // With the orders from `fetch` (pictures and tests).
    explicit MyPrinterOrdersScreen(Fetch fetch, QWidget *parent = nullptr);
    QCoro::Task<> reload();

private:
    OrderListView *orders_;
};

// One order's card: title, amount, tracking when set, and the status chip.
QWidget *orderTile(const PrinterOrder &order, const QString &name, QWidget *parent = nullptr);
// The chip of a status: its label on a fill of its colour.
QWidget *statusChip(const QString &status, QWidget *parent = nullptr);

}  // namespace features::store
