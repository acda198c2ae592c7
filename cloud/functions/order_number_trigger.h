#pragma once

#include "cloud/engine/engine.h"

#include <memory>

namespace cloud::functions {

// Numbers the first round of each kitchen order: a document newly written in a root's
// "waiter_orders" without an order number of its own gets the next number of that
// restaurant's counter ("0001", "0002", ...), counter and order changed in one commit.
// The work runs right after the commit that created the order, in the turn of the order's
// restaurant (engine::Engine::runInTurn); each server numbers the orders its own devices write.
class OrderNumberTrigger {
public:
    explicit OrderNumberTrigger(engine::Engine &engine);
    OrderNumberTrigger(const OrderNumberTrigger &) = delete;
    OrderNumberTrigger &operator=(const OrderNumberTrigger &) = delete;

    // Numbers one order now when it still needs a number; returns the number given, or none.
    std::optional<QString> number(const QString &orderPath);

    // The root of an order document ("restaurants/<uid>[/businesses/<b>]"), or none for a
    // path that is no order document.
    static std::optional<QString> rootOfOrder(const QString &path);

private:
    void numberLogged(const QString &orderPath);

    engine::Engine &engine_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace cloud::functions
