/*
 * Makes bills from kitchen orders instead of the counter's cart: one for all rounds of a seat
 * closed together, and one for a single delivery or pickup order. Both paths check the amounts,
 * draw a number, compute the totals, find the shift and counter, and then save and push. The seat
 * path merges the lines of its rounds and takes the shared details from the oldest one. The
 * delivery path can also start a credit book entry once its bill is saved.
 */
#include "core/billing/bill_totals.h"
#include "core/database/repositories/settings_repository.h"
#include "core/utils/async.h"
#include "core/utils/ids.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_log.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/billing/billing_steps.h"
#include "features/cashier/billing/order_amounts.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/current_order.h"
#include "features/waiter/order/bill_line.h"
#include "models/order_status.h"
#include "models/settings_rules.h"
#include "models/waiter_order.h"

#include <QSet>

#include <algorithm>

namespace features::cashier {

using namespace detail;

namespace {

// The rounds' order numbers, trimmed, blanks and repeats dropped, oldest round first.
QString orderNumbersOf(const std::vector<WaiterOrder> &oldestFirst) {
    // Rounds numbered "12", " 12 " and "15" give "12, 15". The linear search for repeats is enough
    // for the few rounds of one seat.
    QStringList numbers;
    for (const WaiterOrder &round : oldestFirst) {
        const QString number = round.displayOrderNumber().trimmed();
        if (!number.isEmpty() && !numbers.contains(number)) numbers << number;
    }
    return numbers.join(QStringLiteral(", "));
}

// A "Split" bill's parts: the cash part within 0..total, the card the rest.
void splitOnCash(Bill &bill, double cash) {
    // With a total of 80, cash of 100 is cut to 80 and the card part is 0; cash of 30 leaves 50 on
    // the card. The total must be set before this is called.
    bill.splitCash = std::clamp(cash, 0.0, std::max(0.0, bill.total));
    bill.splitCard = bill.total - bill.splitCash;
}

}  // namespace

QCoro::Task<utils::Result<Bill>> BillingService::generateBillFromClosedOrders(std::vector<WaiterOrder> orders,
                                                                              std::optional<Zone> zone) const {
    return utils::attempt(mintBillFromClosedOrders(std::move(orders), std::move(zone)), kBillFailed, billingLog,
                          QStringLiteral("generateBillFromClosedOrders"));
}

QCoro::Task<Bill> BillingService::mintBillFromClosedOrders(std::vector<WaiterOrder> orders,
                                                           std::optional<Zone> zone) const {
    // Both checks come before the number is drawn, so a batch they refuse uses none up.
    if (orders.empty()) throw std::invalid_argument("a close batch without orders");
    for (const WaiterOrder &round : orders) requireFiniteAmounts(round);
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    auto numbering = nextBillNumber();
    const QString billNumber = co_await numbering;

    // Sorts oldest first, and rounds created at the same moment keep their given order. The first
    // round then supplies the payment method, table, seat and order type, and the reverse walk
    // below relies on this order too.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    const WaiterOrder &first = orders.front();
    // Newest round first, so a repeated dish keeps the price of its latest round.
    std::vector<const WaiterOrderItem *> lines;
    // The pointers refer to items inside the orders vector, so it must not be changed or sorted
    // again before the lines are merged.
    for (auto round = orders.rbegin(); round != orders.rend(); ++round)
        for (const WaiterOrderItem &line : round->items) lines.push_back(&line);

    Bill bill;
    bill.items = mergedKitchenLines(lines);
    bill.subtotal = sumOf(bill.items);
    // No discount on this path: the zone's percentage applies to the subtotal itself.
    bill.zoneCharge = zoneChargeOf(zone, bill.subtotal);
    waiter::applyTotals(bill, billing::billTotalsFor(*settings, {.subtotal = bill.subtotal, .zoneCharge = bill.zoneCharge}));
    const QString method = first.paymentMethod.value_or(QString()).trimmed();
    // A batch with a blank payment method is billed as cash.
    bill.paymentMethod = method.isEmpty() ? QStringLiteral("Cash") : method;
    if (bill.paymentMethod == QLatin1String("Split")) splitOnCash(bill, first.splitCash);
    // The bill is dated by the latest update among the rounds, not by the time of minting: rounds
    // updated at 12:40 and 12:55 give 12:55, even if the bill is made later.
    DateTime closedAt = first.updatedAt;
    for (const WaiterOrder &round : orders)
        if (round.updatedAt.isAfter(closedAt)) closedAt = round.updatedAt;

    auto resolving = resolveUnattendedShift(*settings);
    const UnattendedShift shift = co_await resolving;

    bill.id = ids::newUuid();
    bill.billNumber = billNumber;
    bill.dateTime = closedAt;
    bill.orderType = first.isCounterParcel() ? QStringLiteral("Parcel") : QStringLiteral("Dining");
    if (first.tableNumber != 0) bill.tableNumber = first.tableNumber;
    if (first.seatNumber != 0) bill.seatNumber = first.seatNumber;
    if (bill.zoneCharge > 0 && zone) bill.zoneName = zone->name;
    // Stores the batch id, or the oldest round's id when the batch id is blank. The check for an
    // existing bill in the closed-seat listener looks for these ids, so changing what is stored
    // here could let a batch be billed twice.
    bill.kitchenOrderId = trimmedOrNone(first.closeBatchId) ? first.closeBatchId : std::optional<QString>(first.id);
    bill.orderId = nonEmpty(orderNumbersOf(orders));
    bill.sessionId = shift.sessionId;
    bill.counterId = shift.counterId;
    bill.staffName = staffName();

    auto saving = saveAndPush(std::move(bill));
    co_return co_await saving;
}

// Unlike the seat path, this one is not wrapped in a Result, so a failure reaches the caller as an
// exception.
QCoro::Task<Bill> BillingService::generateDeliveryBillFromOrder(WaiterOrder order, DeliveryBillOptions options) const {
    requireFiniteAmounts(order);
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    auto numbering = nextBillNumber();
    const QString billNumber = co_await numbering;

    UnattendedShift shift;
    // An unattended bill may borrow another counter's open shift. An attended one stays with this
    // counter and just waits a limited time for its shift to load.
    if (options.unattended) {
        auto resolving = resolveUnattendedShift(*settings);
        shift = co_await resolving;
    } else {
        shift.counterId = activeBillingCounterId(*settings);
        auto resolving = resolveSessionId();
        shift.sessionId = co_await resolving;
    }

    Bill bill = waiter::deliveryBillOf(
        order, billing::billTotalsFor(*settings, {.subtotal = order.subtotal(),
                                                  .deliveryCharge = order.deliveryCharge,
                                                  .channel = order.channel}));
    const bool partner = OrderChannel::isAggregator(order.channel);
    QString method;
    // An aggregator order takes its channel's settlement method, whatever the caller or the order
    // says. Otherwise the caller's override comes before the order's own method.
    if (partner)
        method = OrderChannel::settlementMethod(order.channel->trimmed());
    else if (options.methodOverride)
        method = options.methodOverride->trimmed();
    else
        method = order.paymentMethod.value_or(QString()).trimmed();
    // The order's own cash part counts only when the caller gave neither a method nor a cash
    // amount above 0. If the caller overrides the method to "Split" with cash 0, the whole total
    // goes to the card, even if the order carries a cash part of 40.
    const double cashPart = !options.methodOverride && !(options.splitCash > 0) ? order.splitCash : options.splitCash;
    if (method == QLatin1String("Split")) splitOnCash(bill, cashPart);

    bill.id = ids::newUuid();
    bill.billNumber = billNumber;
    bill.paymentMethod = method.isEmpty() ? QStringLiteral("COD") : method;
    bill.kitchenOrderId = order.id;
    bill.orderId = nonEmpty(order.displayOrderNumber().trimmed());
    bill.sessionId = shift.sessionId;
    bill.counterId = shift.counterId;
    bill.staffName = staffName();
    bill.isPickup = order.isPickup;
    if (partner) {
        const double rate = commissionFor(*settings, order.channel->trimmed());
        if (rate > 0) bill.commissionRate = rate;
    }

    auto saving = saveAndPush(std::move(bill));
    const Bill saved = co_await saving;
    // The credit entry waits for the save, so a bill that could not be stored leaves no debt
    // behind. It reads the saved copy because the local bill has been moved from. The entry itself
    // isn't awaited, so its failure doesn't undo the bill.
    if (method == QLatin1String("Credit") && options.creditCustomer && saved.total > 0) {
        // An empty function means there is no credit book to write to, and that is logged.
        if (const AddCreditForCustomer &addCredit = container_->read(addCreditForCustomerProvider)) {
            async::fireAndForget(addCredit(options.creditCustomer->name, options.creditCustomer->phone,
                                           QStringLiteral("Pickup #%1").arg(order.displayOrderNumber()), saved.total),
                                 QStringLiteral("addCreditForCustomer"));
        } else {
            billingLog(QStringLiteral("no credit book to record %1 for %2")
                           .arg(saved.billNumber, options.creditCustomer->name));
        }
    }
    co_return saved;
}

}  // namespace features::cashier
