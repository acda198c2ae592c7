/*
 * Runs the desk's longer actions on an order: settling it, printing its receipt, editing its
 * customer and verifying a handler's cash. The first three look up the bill stored under the
 * order's id, and what they find decides the path taken. Writes to the order go through the calls
 * table and are awaited; the outcome comes back as a message or a count of failures for the caller
 * to show.
 */
#include "features/delivery/desk_flows.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/printer/printer_providers.h"
#include "core/utils/async.h"
#include "features/delivery/delivery_log.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/orders_sheet_model.h"
#include "features/settings/settings_notifier.h"

namespace features::delivery {

bool hasLiveBill(const QString &orderId) {
    return bool(BillRepository().getByKitchenOrderId(orderId));
}

QCoro::Task<> settleOrder(state::ProviderContainer &container, SettleUi ui, WaiterOrder order, double amount) {
    // An order that already has a bill is settled against it; one without goes through
    // collectPickup. The lookup must come before the branches, since both move the order away.
    if (hasLiveBill(order.id)) {
        auto settling = settleSelfHandled(container, std::move(ui), std::move(order), amount);
        co_await settling;
    } else {
        auto billing = collectPickup(container, std::move(ui), std::move(order), amount);
        co_await billing;
    }
}

QCoro::Task<QString> printDeliveryReceipt(state::ProviderContainer &container, WaiterOrder order) {
    state::ProviderContainer *c = &container;
    const std::shared_ptr<const RestaurantSettings> settings = c->read(settingsProvider);
    if (!c->read(printerServiceProvider).hasAnyPrinter()) co_return QStringLiteral("Connect a printer first (Settings → Printer).");
    const BillRepository::BillPtr stored = BillRepository().getByKitchenOrderId(order.id);
    const bool fromStore = bool(stored);
    // Without a stored bill the receipt is built from the order just for this print, and nothing
    // here saves it. The last two print arguments tell the printer which of the two it got.
    const Bill bill = fromStore ? *stored : deliveryReceiptBill(order, *settings);
    auto printing = c->notifier(printerServiceProvider)
                        .printBill(bill, *settings, {}, std::nullopt, std::nullopt, false, fromStore, !fromStore);
    const utils::Result<> printed = co_await printing;
    co_return printed ? QStringLiteral("Delivery receipt printed") : QStringLiteral("Print failed");
}

QCoro::Task<QString> saveDeliveryCustomer(state::ProviderContainer &container, WaiterOrder order,
                                          std::array<QString, 3> answer) {
    const bool accepted = order.status != OrderStatus::awaitingAcceptance;
    const QString address = answer[0].trimmed();
    const QString name = answer[1].trimmed();
    const QString phone = answer[2].trimmed();
    // Both sides are trimmed and a missing address counts as empty, so " 12 High St " against "12
    // High St" is no change and brings no reprint warning.
    const bool addressChanged = address != order.deliveryAddress.value_or(QString()).trimmed();
    const DeliveryOrderCalls calls = container.read(deliveryOrderCallsProvider);
    auto saving = calls.updateCustomer(order.id, answer[0], answer[1], answer[2]);
    const QString result = co_await saving;
    // The stored bill is touched only once the order write has succeeded, so a refused edit leaves
    // the two in agreement.
    if (result == QLatin1String("ok")) {
        const BillRepository bills;
        if (const BillRepository::BillPtr stored = bills.getByKitchenOrderId(order.id)) {
            Bill bill = *stored;
            // A blank name keeps the one on the bill, whereas a blank phone or address clears what
            // was there.
            if (!name.isEmpty()) bill.customerName = name;
            bill.customerPhone = phone;
            bill.deliveryAddress = address;
            auto storing = bills.save(bill);
            co_await storing;
            // The local save is finished before the sync starts, and the answer does not wait for
            // the sync.
            async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("syncBill"));
        }
        if (addressChanged && accepted)
            co_return QStringLiteral("Saved. The kitchen ticket already printed the old address — tell whoever is "
                                     "delivering, or reprint the receipt (it now carries the new one).");
        co_return QStringLiteral("Customer details updated.");
    }
    if (result == QLatin1String("finished")) co_return QStringLiteral("This order is already finished.");
    if (result == QLatin1String("not_delivery"))
        co_return QStringLiteral("Only a delivery order has customer details to edit.");
    // Any other result ends here, including "gone".
    co_return QStringLiteral("Could not save — check your connection and try again.");
}

// Writes run one after another and a failure does not stop the rest: with five orders and two
// failed writes the result is 2, and the other three stay verified. Zero means that no write
// failed, which is also the answer when there was nothing to verify.
QCoro::Task<int> verifyHandlerCash(state::ProviderContainer &container, DeliveryBoyToday row) {
    const DeliveryOrderCalls calls = container.read(deliveryOrderCallsProvider);
    int failed = 0;
    for (const WaiterOrder &order : ordersToVerify(row)) {
        auto marking = calls.setCollectionVerified(order.id, true);
        if (!co_await marking) ++failed;
    }
    if (failed > 0) deliveryDeskLog(QStringLiteral("verify cash for %1: %2 write(s) failed").arg(row.name).arg(failed));
    co_return failed;
}

}  // namespace features::delivery
