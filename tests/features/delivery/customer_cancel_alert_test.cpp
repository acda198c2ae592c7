// The desk hears a customer's cancellation: which cancellations are the customer's, the message,
// and an alert that stays quiet for orders already cancelled when first seen.
#include "features/delivery/customer_cancel_alert.h"

#include <gtest/gtest.h>

using namespace features::delivery;

namespace {

// The waiterId "web_customer" is what marks an order as the customer's own; the tests change it to
// show that the name alone is not enough. The number 0007 is the one the messages quote.
WaiterOrder webOrder(const char *id, OrderStatus status) {
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderNumber = QStringLiteral("0007");
    o.orderType = QStringLiteral("Delivery");
    o.waiterId = QStringLiteral("web_customer");
    o.customerName = QStringLiteral("Asha");
    o.status = status;
    return o;
}

// Works on its own copy, so the order passed in keeps its open status. A null reason leaves
// cancelReason as it was, for the wording without a colon.
WaiterOrder cancelled(WaiterOrder o, const char *by, const char *reason) {
    o.status = OrderStatus::cancelled;
    o.cancelledBy = QString::fromLatin1(by);
    if (reason) o.cancelReason = QString::fromLatin1(reason);
    return o;
}

}  // namespace

TEST(CustomerCancel, WhoseCancellationItIsAndWhatTheCounterReads) {
    // A web order turned down by staff: it has both a rejectReason and a staff name, and must not
    // pass for the customer's choice.
    WaiterOrder rejected = cancelled(webOrder("w", OrderStatus::awaitingAcceptance), "Ravi", "Delivery rejected: busy");
    rejected.rejectReason = QStringLiteral("busy");
    // Signed with the customer's own name, yet taken at the counter, so the cancellation still
    // counts as the counter's.
    WaiterOrder counter = cancelled(webOrder("c", OrderStatus::placed), "Asha", "Wrong address");
    counter.waiterId = QStringLiteral("cashier");
    struct Case {
        const char *name;
        WaiterOrder order;
        bool customer;
        QString line;
    } cases[] = {
        {"signed with the name", cancelled(webOrder("a", OrderStatus::outForDelivery), " Asha ", "Changed my mind"), true,
         "Cancelled by the customer: Changed my mind"},
        {"signed Customer", cancelled(webOrder("b", OrderStatus::placed), "Customer", nullptr), true,
         "Cancelled by the customer"},
        {"staff at the till", cancelled(webOrder("s", OrderStatus::placed), "Ravi", "Kitchen closed"), false,
         "Cancelled by Ravi: Kitchen closed"},
        {"rejected at the counter", rejected, false, "Cancelled by Ravi: Delivery rejected: busy"},
        {"the counter's own order", counter, false, "Cancelled by Asha: Wrong address"},
        {"not cancelled", webOrder("o", OrderStatus::outForDelivery), false, "Cancelled"},
    };
    // The first case is signed " Asha " with spaces around it, so names are compared trimmed. The
    // last has no canceller and falls back to a bare "Cancelled".
    for (const Case &c : cases) {
        EXPECT_EQ(cancelledByCustomer(c.order), c.customer) << c.name;
        EXPECT_EQ(cancelledLine(c.order), c.line) << c.name;
    }
    EXPECT_EQ(customerCancelMessage(cases[0].order), QStringLiteral("Order #0007 cancelled by the customer: Changed my mind"));
    EXPECT_EQ(customerCancelMessage(cases[1].order), QStringLiteral("Order #0007 cancelled by the customer"));
}

// An alert needs to see an order open in one book and cancelled by the customer in a later one, so
// the order of the onBook calls is the point of the test.
TEST(CustomerCancel, TheDeskChimesOnceForAnOrderItSawOpen) {
    bool desk = true;
    int chimes = 0;
    QStringList messages;
    // The three callbacks tell whether this device is the desk, play the chime and show the
    // message. The flag is captured by reference, so the test can switch it later.
    CustomerCancelAlert alert({[&] { return desk; }, [&] { ++chimes; }, [&](QString text) { messages << text; }});
    DeliveryBook book;
    book.put(QStringLiteral("old"), cancelled(webOrder("old", OrderStatus::placed), "Asha", "Too late"));
    book.put(QStringLiteral("out"), webOrder("out", OrderStatus::outForDelivery));
    book.put(QStringLiteral("staff"), webOrder("staff", OrderStatus::placed));
    // The first book only sets what is already known, so "old" stays silent although its
    // cancellation is the customer's.
    alert.onBook(book);
    EXPECT_EQ(chimes, 0) << "cancelled before this device looked";

    // Two orders seen open are now cancelled, one by the customer and one by staff; only the first
    // may chime.
    book.put(QStringLiteral("out"), cancelled(webOrder("out", OrderStatus::outForDelivery), "Asha", "Changed my mind"));
    book.put(QStringLiteral("staff"), cancelled(webOrder("staff", OrderStatus::placed), "Ravi", "Kitchen closed"));
    alert.onBook(book);
    EXPECT_EQ(chimes, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Order #0007 cancelled by the customer: Changed my mind")});
    alert.onBook(book);  // nothing new
    book.put(QStringLiteral("out"), cancelled(webOrder("out", OrderStatus::outForDelivery), "Asha", "Changed my mind"));
    alert.onBook(book);  // the same cancellation again
    EXPECT_EQ(chimes, 1);

    desk = false;  // a rider's or waiter's device hears nothing
    // The order is shown open first, so the silence after its cancellation comes from the desk
    // flag and not from the order being new.
    book.put(QStringLiteral("w2"), webOrder("w2", OrderStatus::placed));
    alert.onBook(book);
    book.put(QStringLiteral("w2"), cancelled(webOrder("w2", OrderStatus::placed), "Customer", nullptr));
    alert.onBook(book);
    EXPECT_EQ(chimes, 1);
}
