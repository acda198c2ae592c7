#pragma once

// The counter hears when a customer calls an order off on the ordering site, whatever the order
// had come to (out with a rider included): on a desk device it chimes and shows "Order #<n>
// cancelled by the customer: <reason>". Orders already cancelled when first seen stay quiet.

#include "features/delivery/delivery_book.h"
#include "models/waiter_order.h"

#include <QHash>
#include <QString>

#include <functional>

namespace features::delivery {

// A web order that its customer cancelled (not rejected at the counter, not cancelled by staff).
bool cancelledByCustomer(const WaiterOrder &order);
// "Order #<n> cancelled by the customer: <reason>" (without ": <reason>" when there is none).
QString customerCancelMessage(const WaiterOrder &order);
// Why a cancelled order was cancelled, as a card or the rider's screen shows it:
// "Cancelled by the customer: <reason>", "Cancelled by <who>: <reason>", or "Cancelled".
QString cancelledLine(const WaiterOrder &order);

inline constexpr int64_t kCustomerCancelMessageMs = 12'000;

class CustomerCancelAlert {
public:
    struct Hooks {
        std::function<bool()> deskRole;
        std::function<void()> chime;
        std::function<void(QString text)> message;
    };
    explicit CustomerCancelAlert(Hooks hooks) : hooks_(std::move(hooks)) {}

    // A new state of the book of delivery orders.
    void onBook(const DeliveryBook &book);

private:
    void look(const WaiterOrder &order);

    Hooks hooks_;
    bool seeded_ = false;
    uint64_t stamp_ = 0;
    QHash<QString, bool> cancelled_;  // every order seen: whether it was cancelled when last seen
};

}  // namespace features::delivery
