// The second day's calls-off: a customer cancels their web order on the site after the desk took
// it, and another cancels a delivery the till sent as cash on delivery, whose bill the till then
// voids by itself. Both orders end cancelled in the cloud with the customer's name and reason.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/books_day_steps.h"
#include "steps/customer_site_tool.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/receipts.h"

#include "features/cashier/customers/object_names.h"
#include "features/delivery/object_names.h"
#include "features/rider/object_names.h"

#include <QElapsedTimer>

#include <cmath>

namespace e2e {

namespace customers = features::cashier::customer_names;
namespace desk = features::delivery::names;
namespace rider = features::rider::names;

namespace {

// The name and the reason are sent to the site and later compared letter by letter with what the
// cloud's order holds, so both uses have to read them from here.
struct Caller {
    QString name;
    QString phone;
    QString address;
    QString reason;
};
const Caller kWebCaller{QStringLiteral("Farah"), QStringLiteral("9845022222"), QStringLiteral("3 Palm Grove"),
                        QStringLiteral("Ordered from the wrong address")};
const Caller kPhoneCaller{QStringLiteral("Meera"), QStringLiteral("9845099999"), QStringLiteral("7 Hill Street"),
                          QStringLiteral("Ordered twice by mistake")};
// One Veg Biryani at 140, with 5 % GST 147.
constexpr double kCodTotal = 147;

// Returns what customerSite gives back, but both callers ignore it: they judge the cancellation by
// its effects on the screens and in the cloud.
QString cancelOnTheSite(DayRun &run, const QString &orderId, const Caller &caller) {
    return customerSite(run, QStringLiteral("cancel"),
                        {QStringLiteral("--order"), orderId, QStringLiteral("--customer"), caller.name,
                         QStringLiteral("--reason"), caller.reason});
}

// The cloud's order, once it is cancelled with the caller's name and reason.
void orderCancelledBy(DayRun &run, const QString &orderId, const Caller &caller) {
    // This reads the order once and doesn't wait, so call it after some sign that the cancellation
    // has gone through, such as the riders' cards disappearing or the bill being voided.
    const QVariantMap order = ownerCloud(run).document(QStringLiteral("waiter_orders/") + orderId);
    if (order.value(QStringLiteral("status")).toString() != QLatin1String("cancelled") ||
        order.value(QStringLiteral("cancelledBy")).toString() != caller.name ||
        order.value(QStringLiteral("cancelReason")).toString() != caller.reason)
        throw DriverError(QStringLiteral("order %1 is %2 by \"%3\" for \"%4\", not cancelled by %5")
                              .arg(orderId, order.value(QStringLiteral("status")).toString(),
                                   order.value(QStringLiteral("cancelledBy")).toString(),
                                   order.value(QStringLiteral("cancelReason")).toString(), caller.name));
}

// An empty orderId would match each bill that has no kitchenOrderId, since a missing field reads
// as an empty string; pass the id of a real order.
QList<QVariantMap> billsOf(const CloudDocuments &bills, const QString &orderId) {
    QList<QVariantMap> found;
    for (const auto &b : bills)
        if (b.second.value(QStringLiteral("kitchenOrderId")).toString() == orderId) found.append(b.second);
    return found;
}

}  // namespace

void customersCallOrdersOff(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("a second web order is accepted at the till's desk; its customer calls it off on the site: "
                            "the riders' lists drop it and nothing is billed"),
             [&] {
                 // The returned id names the order from here on: in the riders' cards, in the
                 // cancellation, in the cloud's document path and in the search for bills.
                 const QString id = customerSite(
                     run, QString(),
                     {QStringLiteral("--customer"), kWebCaller.name, QStringLiteral("--phone"), kWebCaller.phone,
                      QStringLiteral("--address"), kWebCaller.address, QStringLiteral("--item"),
                      QStringLiteral("Veg Biryani=140x1"), QStringLiteral("--otp"), QStringLiteral("2468")});
                 // Nothing is clicked to open this sheet; the order's arrival brings it up on the
                 // till.
                 till.waitFor(desk::kAcceptSheet);
                 till.click(desk::acceptEta(15));
                 // The button has to show the chosen time before it is clicked, or the order could
                 // be accepted before the choice has taken effect.
                 till.waitForText(desk::kAcceptAccept, QStringLiteral("15 MIN"));
                 till.click(desk::kAcceptAccept);
                 till.waitGone(desk::kAcceptSheet);
                 // The riders on their lists see it waiting (the one who delivered may still be on that order).
                 QList<Device *> riders;
                 waitUntil(
                     [&] {
                         // Each poll rebuilds the list, so a rider isn't added twice and the list
                         // holds those who showed the card at the last look. One rider is enough
                         // to end the wait.
                         riders.clear();
                         for (Device *device : run.devices())
                             if (device->name().startsWith(QLatin1String("rider")) && device->isShown(rider::waitingCard(id)))
                                 riders.append(device);
                         return !riders.isEmpty();
                     },
                     Device::kWaitMs);
                 // The failed wait becomes an error only if the run has a rider device. Without
                 // one the loop finds nothing to complain about and the step goes on with an empty
                 // list.
                 for (Device *device : run.devices())
                     if (device->name().startsWith(QLatin1String("rider")) && riders.isEmpty())
                         throw DriverError(QStringLiteral("no rider's list shows the accepted web order %1").arg(id));
                 QElapsedTimer cancelled;
                 // Started before the site is called, so the figure includes the time the site's
                 // tool takes.
                 cancelled.start();
                 cancelOnTheSite(run, id, kWebCaller);
                 // Only the riders who had the card are waited for, so its absence means it was
                 // removed. The figure is taken after the last of them has dropped it.
                 for (Device *phone : riders) phone->waitGone(rider::waitingCard(id));
                 if (!riders.isEmpty())
                     run.figure(QStringLiteral("web order called off on the site to gone from the riders' lists %1 ms")
                                    .arg(cancelled.elapsed()));
                 orderCancelledBy(run, id, kWebCaller);
                 pump(2'000);  // a bill made for it would have reached the cloud by now
                 // There is no event to wait for when nothing should happen, so the bills are read
                 // once after the pause. Even a voided bill for this order counts as a failure.
                 const QList<QVariantMap> bills = billsOf(ownerCloud(run).documents(QStringLiteral("bills")), id);
                 if (!bills.isEmpty())
                     throw DriverError(QStringLiteral("the web order called off before delivery has bill %1")
                                           .arg(bills.first().value(QStringLiteral("billNumber")).toString()));
             });
    run.step(QStringLiteral("till: a phoned delivery goes out as cash on delivery; its customer calls it off on the "
                            "site and the till voids its bill by itself"),
             [&] {
                 openTab(till, QStringLiteral("cashier"));
                 // Delivery asks for the customer first.
                 till.click(QStringLiteral("cashier.pill.delivery"));
                 till.type(customers::deliveryPhone, kPhoneCaller.phone);
                 till.type(customers::deliveryName, kPhoneCaller.name);
                 till.type(customers::deliveryAddress, kPhoneCaller.address);
                 till.click(customers::deliverySave);
                 // The sale is typed only once the dialog has closed and the customer's details
                 // are taken.
                 till.waitGone(customers::deliveryDialog);
                 till.type(QStringLiteral("cashier.search"), QStringLiteral("Veg Biryani"));
                 till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
                 // The first line in the cart shows that the search has added the dish; printing
                 // before that could bill an empty cart.
                 till.waitFor(QStringLiteral("cashier.line.0"));
                 // Taken before the tap, so that mid(before) sees only later jobs: with 7 jobs so
                 // far it starts at the eighth, and an earlier receipt can't pass for this one.
                 const qsizetype before = run.printer().jobs().size();
                 QElapsedTimer tap;
                 tap.start();
                 till.click(QStringLiteral("cashier.printBill"));
                 Receipt printed;
                 if (!waitUntil(
                         [&] {
                             // Jobs are read again at each poll until one of the new ones yields a
                             // receipt; the first is copied out for the checks that follow.
                             const QList<Receipt> receipts = receiptsIn(run.printer().jobs().mid(before));
                             if (!receipts.isEmpty()) printed = receipts.first();
                             return !receipts.isEmpty();
                         },
                         Device::kWaitMs))
                     throw DriverError(QStringLiteral("the cash-on-delivery bill reached no printer"));
                 run.figure(QStringLiteral("cash on delivery: tap to printed bill %1 ms").arg(tap.elapsed()));
                 // Allows less than half a hundredth of difference: 146.996 passes as 147, 147.01
                 // doesn't.
                 if (std::abs(printed.total - kCodTotal) >= 0.005)
                     throw DriverError(QStringLiteral("the cash-on-delivery bill %1 printed %2, not %3")
                                           .arg(printed.number)
                                           .arg(printed.total)
                                           .arg(kCodTotal));
                 // Finds the bill by the number on the printed receipt, so it can be used only
                 // after printed is filled. An empty map means the bill isn't there, and the waits
                 // below build on that.
                 const auto codBill = [&](const CloudDocuments &bills) {
                     for (const auto &b : bills)
                         if (b.second.value(QStringLiteral("billNumber")).toString() == printed.number) return b.second;
                     return QVariantMap();
                 };
                 const QVariantMap bill = codBill(ownerDocumentsUntil(
                     run, QStringLiteral("bills"), [&](const CloudDocuments &bills) { return !codBill(bills).isEmpty(); }));
                 // The cancellation needs this id, so a bill without a kitchen order stops the
                 // step before the site is called.
                 const QString orderId = bill.value(QStringLiteral("kitchenOrderId")).toString();
                 if (bill.value(QStringLiteral("paymentMethod")).toString() != QLatin1String("COD") || orderId.isEmpty())
                     throw DriverError(QStringLiteral("bill %1 is paid by \"%2\" for kitchen order \"%3\", not COD for one")
                                           .arg(printed.number, bill.value(QStringLiteral("paymentMethod")).toString(),
                                                orderId));
                 // Added once the printed total and the payment method have been checked, and
                 // before the cancellation, so the day's list has the bill even if a later check
                 // throws.
                 run.day().bills.append({QStringLiteral("delivery called off by its customer"), printed.number, kCodTotal, true});

                 QElapsedTimer cancelled;
                 cancelled.start();
                 cancelOnTheSite(run, orderId, kPhoneCaller);
                 // A bill that isn't found gives an empty map, whose missing flag reads as false,
                 // so it counts as not voided yet.
                 const auto voided = [&](const CloudDocuments &bills) {
                     return codBill(bills).value(QStringLiteral("isCancelled")).toBool();
                 };
                 // The bill is looked up again in the newer documents, because the earlier copy
                 // was taken before the cancellation and doesn't change.
                 const QVariantMap after = codBill(ownerDocumentsUntil(run, QStringLiteral("bills"), voided));
                 if (!after.value(QStringLiteral("isCancelled")).toBool())
                     throw DriverError(QStringLiteral("the called-off delivery's bill %1 was not voided").arg(printed.number));
                 // Reported only after the void is confirmed. The time runs from the call to the
                 // site, through the till's own void, to the moment the cloud's bills show it.
                 run.figure(QStringLiteral("delivery called off on the site to its bill voided in the cloud %1 ms")
                                .arg(cancelled.elapsed()));
                 // The void takes the customer's name and reason from the order.
                 if (after.value(QStringLiteral("cancelledBy")).toString() != kPhoneCaller.name ||
                     after.value(QStringLiteral("cancelReason")).toString() != kPhoneCaller.reason)
                     throw DriverError(QStringLiteral("bill %1 is voided by \"%2\" for \"%3\", not by %4 for \"%5\"")
                                           .arg(printed.number, after.value(QStringLiteral("cancelledBy")).toString(),
                                                after.value(QStringLiteral("cancelReason")).toString(), kPhoneCaller.name,
                                                kPhoneCaller.reason));
                 // The void has already arrived by now, so the single read of the order comes
                 // after the till has acted on the cancellation.
                 orderCancelledBy(run, orderId, kPhoneCaller);
                 // The counter goes back to parcels for the next sale.
                 till.click(QStringLiteral("cashier.pill.parcel"));
             });
}

}  // namespace e2e
