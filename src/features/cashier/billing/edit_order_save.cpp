/*
 * Saves an edit in a fixed order: look up the linked bill, write the order under a check, revise
 * the bill, then log the removed lines. A refused or failed write returns before the bill or the
 * log is touched. The cloud copy of the bill and the audit records are started and not awaited, so
 * their failure does not change the result the caller gets.
 */
#include "features/cashier/billing/edit_order_save.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/auth/auth_providers.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;

std::optional<QString> blockingBillNumber(const WaiterOrder &order) {
    const auto bill = BillRepository().getByKitchenOrderId(order.id);
    // None has two meanings here: the order has no bill, or it has one that the save may revise.
    if (!bill || mayReviseBill(bill.get(), order)) return std::nullopt;
    return bill->billNumber;
}

QCoro::Task<> reviseLinkedBill(state::ProviderContainer &container, WaiterOrder order, Lines draft,
                               std::optional<double> oldTotal, QString by) {
    // The bill is read again rather than handed over, since it may have been settled or cancelled
    // while the order write was awaited.
    const BillRepository bills;
    const auto stored = bills.getByKitchenOrderId(order.id);
    // Also covers a missing bill, as the rule is false for null, so the dereference below has a
    // bill to work on.
    if (!mayReviseBill(stored.get(), order)) co_return;
    const auto &settings = container.read(settingsProvider);
    const Bill revised = revisedBill(*stored, draft, settings ? *settings : RestaurantSettings());
    auto saving = bills.save(revised);
    // The local save is awaited before the push starts, so the cloud is not sent a revision that
    // the device has yet to store.
    co_await std::move(saving);
    async::fireAndForget(FirebaseService::syncBill(revised), QStringLiteral("cashier"));
    if (oldTotal && totalMoved(*oldTotal, revised.total)) {
        QString actor = by;
        if (actor.isEmpty()) {
            const auto &session = container.read(authProvider);
            actor = session ? session->name : QStringLiteral("cashier");
        }
        OrderEditEntry entry;
        entry.orderId = order.id;
        entry.orderNumber = order.displayOrderNumber();
        entry.billNumber = revised.billNumber;
        entry.itemName = QStringLiteral("Bill revised after printing");
        entry.quantity = 1;
        // The signed change, not the new total: from 120 to 95 is recorded as -25.
        entry.price = revised.total - *oldTotal;
        entry.reason = revisionReason(*oldTotal, revised.total);
        entry.by = actor;
        entry.action = QStringLiteral("bill_revised");
        async::fireAndForget(container.read(orderEditServiceProvider).logRemoval(entry), QStringLiteral("cashier"));
    }
    // Comes after the save, so that figures worked out again read the revised bill.
    container.invalidate(features::dashboard::dashboardDataProvider);
    container.invalidate(features::reports::reportBillsProvider);
}

QCoro::Task<utils::Result<>> saveOrderEdit(state::ProviderContainer &container, OrderEditSave save) {
    const BillRepository bills;
    const auto linked = bills.getByKitchenOrderId(save.snapshot.id);
    const bool revisable = mayReviseBill(linked.get(), save.snapshot);
    // Taken before anything is written, because after the revision the stored bill holds only the
    // new total. Without a bill it stays empty and no revision record is made.
    const std::optional<double> oldTotal = linked ? std::optional<double>(linked->total) : std::nullopt;
    const WaiterOrder snapshot = save.snapshot;
    // The check runs against the stored order, not the copy on screen. It captures by value, so it
    // does not depend on this function's locals.
    auto writing =
        container.read(features::waiter::waiterOrderServiceProvider)
            .updateItemsChecked(snapshot.id, save.draft, save.note, [snapshot, revisable](const WaiterOrder &stored) {
                return storedRefusal(stored, snapshot, revisable);
            });
    const features::waiter::CheckedWrite written = co_await std::move(writing);
    if (!written.ok) {
        // A change found by the write itself wins over the refusal text. With neither, the text is
        // empty and the write counts as failed, not refused.
        const QString refusal = written.changed ? kChangedElsewhere : written.refusal;
        co_return utils::Failure{refusal.isEmpty() ? kSaveFailed : refusal,
                                 refusal.isEmpty() ? QStringLiteral("the write failed") : QStringLiteral("refused")};
    }
    auto revising = reviseLinkedBill(container, snapshot, save.draft, oldTotal, save.by);
    co_await std::move(revising);
    if (!save.diff.removed.empty()) {
        const QString billNumber = bills.billNumberForKitchenOrder(snapshot.id);
        // The quantity comes from the diff: a line cut from 3 to 1 is recorded as 2 removed, at
        // the unit price of the line.
        for (const auto &line : save.diff.removed) {
            OrderEditEntry entry;
            entry.orderId = snapshot.id;
            entry.orderNumber = snapshot.displayOrderNumber();
            entry.billNumber = billNumber;
            entry.itemName = line.name;
            entry.quantity = line.quantity;
            entry.price = line.price;
            entry.reason = save.reason;
            entry.by = save.by;
            async::fireAndForget(container.read(orderEditServiceProvider).logRemoval(entry), QStringLiteral("cashier"));
        }
    }
    co_return utils::Result<>();
}

}  // namespace features::cashier
