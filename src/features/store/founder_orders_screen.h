#pragma once

#include "features/store/shop_product.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace features::store {

class OrderListView;
struct ShopGateway;

// "Printer Orders": every restaurant's printer orders for the maker, who ships (with an optional
// tracking number), delivers or cancels them. After a successful change the whole list is read
// again, so the page shows the server's state.
class FounderOrdersScreen : public QWidget {
    Q_OBJECT
public:
    // With its own gateway (pictures and tests).
    explicit FounderOrdersScreen(std::shared_ptr<const ShopGateway> gateway, QWidget *parent = nullptr);
    QCoro::Task<> reload();

    // The ship dialog and the cancel question for the order on `card`; a dialog answered after
    // its card has left changes nothing.
    void shipWithTracking(QWidget *card, const PrinterOrder &order);
    void confirmCancel(QWidget *card, const PrinterOrder &order);
    // Sends the change; reloads when it went through, else "Update failed" while the card shows.
    QCoro::Task<> setStatus(QPointer<QWidget> card, QString orderId, QString status, std::optional<QString> tracking);

private:
    QWidget *orderCard(const PrinterOrder &order, QWidget *parent);

    std::shared_ptr<const ShopGateway> gateway_;
    OrderListView *orders_;
};

}  // namespace features::store
