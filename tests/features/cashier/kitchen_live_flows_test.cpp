// Cancelling and editing kitchen orders from the counter against an in-process engine shared by
// two devices: the checked writes, the later rounds, the audit records, the COD bill revision,
// and a slow or failing cloud.
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/state/provider_container.h"
#include "core/utils/result.h"
#include "features/cashier/billing/edit_order_save.h"
#include "features/cashier/order/cancel_flow.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include "features/cashier/billing/billing_fixture.h"

#include <gtest/gtest.h>

using namespace features::cashier;
using features::waiter::WaiterOrderService;

using billing_testing::kitchenLine;

namespace {

// Fixture with two devices on one engine: the till does the work, and the other one shows what
// reached the cloud or acts as a device that never read the order.
class KitchenFlows : public testing_support::EngineWorld {
protected:
    KitchenFlows() : EngineWorld(DateTime::local(2026, 3, 14, 12, 0).microsecondsSinceEpoch()) {
        till = device();
        other = device();
        use(till);
        // Hands out a pointer to a member of this fixture, so it must be taken back before the
        // fixture is destroyed.
        FirebaseService::setStore(&gateway);
    }
    ~KitchenFlows() override {
        // Lets pending work finish while the store is still set. Clearing the pointer first would
        // leave that work without a store, and not clearing it would leave it pointing at a
        // destroyed gateway.
        settle();
        FirebaseService::setStore(nullptr);
    }

    static QString orderPath(const QString &id) { return QStringLiteral("restaurants/u1/waiter_orders/") + id; }
    // Writes the order straight to the engine, past the order service, and returns the same order.
    // Tests use the returned copy as what the cashier's screen last saw, even after the stored one
    // has changed.
    WaiterOrder placed(const QString &id, std::vector<WaiterOrderItem> items, const QString &type = "Dining",
                       std::optional<QString> parent = std::nullopt) {
        WaiterOrder o;
        o.id = id;
        o.orderNumber = id.right(4).toUpper();
        o.status = OrderStatus::placed;
        o.orderType = type;
        o.items = std::move(items);
        o.parentOrderId = std::move(parent);
        o.createdAt = DateTime::now();
        put(orderPath(id), o.toMap());
        return o;
    }
    // Dereferences the stored document without checking it, so call it only for an order that was
    // put before.
    WaiterOrder storedOrder(const QString &id) { return WaiterOrder::fromMap(*stored(orderPath(id))); }
    // The audit records of the day, as the reports read them.
    std::vector<OrderEdit> auditOfToday() {
        std::vector<OrderEdit> latest;
        // The list arrives through the listener, so settle() has to run before it is returned. The
        // subscription is declared after the list it captures by reference, and so is destroyed
        // before it.
        auto sub = OrderEditService(cloud::Firestore::instance())
                       .streamRange(DateTime::now(), DateTime::now())
                       .listen([&](const std::vector<OrderEdit> &l) { latest = l; });
        settle();
        return latest;
    }
    // The order service of the device in use.
    static WaiterOrderService ordersInUse() {
        return features::waiter::deviceOrderService(cloud::Firestore::instance());
    }
    // Reads the order once on the till, so its copy is on the device.
    void cache(const QString &id) { run(ordersInUse().fetchOrder(id)); }

    testing_support::EngineDevice till;
    testing_support::EngineDevice other;
    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    state::ProviderContainer container;
};

}  // namespace

TEST_F(KitchenFlows, ACancelTakesTheLaterRoundsInOneBatchAndAuditsEachOrder) {
    const WaiterOrder root = placed("WO-1", {kitchenLine("Tea", 2, 40), kitchenLine("Bun", 1, 70)});
    const WaiterOrder r1 = placed("WO-2", {kitchenLine("Tea", 1, 40)}, "Dining", QStringLiteral("WO-1"));
    // A round without lines, to see what its audit record says when there are no items to list.
    const WaiterOrder r2 = placed("WO-3", {}, "Dining", QStringLiteral("WO-1"));
    // The later rounds are passed in by the caller, and the outcome holds the root and both
    // rounds.
    const utils::Result<Orders> outcome =
        run(cancelKitchenOrder(ordersInUse(), OrderEditService(cloud::Firestore::instance()), root, {r1, r2}, "Asha", "Customer left"));
    ASSERT_TRUE(outcome) << outcome.message().toStdString();
    EXPECT_EQ(outcome.value().size(), 3u);
    for (const QString id : {"WO-1", "WO-2", "WO-3"}) {
        const WaiterOrder o = storedOrder(id);
        EXPECT_EQ(o.status, OrderStatus::cancelled) << id.toStdString();
        EXPECT_EQ(o.cancelReason, QStringLiteral("Customer left"));
        EXPECT_EQ(o.cancelledBy, QStringLiteral("Asha"));
    }
    // The other device's active list no longer holds any of them.
    use(other);
    // Starts with the root in it, so an empty list at the end proves that the stream delivered one
    // and not merely that nothing arrived.
    std::vector<WaiterOrder> active{root};
    auto sub = ordersInUse().streamActive().listen([&](const std::vector<WaiterOrder> &l) { active = l; });
    settle();
    EXPECT_TRUE(active.empty());
    const auto audit = auditOfToday();
    ASSERT_EQ(audit.size(), 3u);
    QStringList items;
    for (const auto &e : audit) {
        EXPECT_EQ(e.action, QStringLiteral("cancelled"));
        items << e.itemName;
    }
    // Sorted so that the check does not depend on the order of the records. A record joins the
    // lines of its order, and the round without lines reads "Order cancelled".
    items.sort();
    EXPECT_EQ(items, (QStringList{"1x Tea", "2x Tea, 1x Bun", "Order cancelled"}));
}

TEST_F(KitchenFlows, ACancelIsRefusedOnceTheStoredOrderMovedOn) {
    struct Case {
        OrderStatus status;
        std::optional<QString> bill;
        QString refusal;
    } cases[] = {{OrderStatus::preparing, std::nullopt, "Cooking already started — cannot cancel now"},
                 {OrderStatus::placed, QString("ZRBW0003"), "Bill ZRBW0003 is already settled — cannot cancel now"}};
    for (const auto &c : cases) {
        // Puts the order back to placed and unbilled at the start of each case, under the same id.
        WaiterOrder o = placed("WO-9", {kitchenLine("Tea", 1, 40)});
        WaiterOrder moved = o;
        moved.status = c.status;
        moved.billNumber = c.bill;
        put(orderPath(o.id), moved.toMap());
        // Passes the old copy, which is still placed and has no bill. The refusal can therefore
        // only come from checking the stored order again.
        const utils::Result<Orders> outcome = run(cancelKitchenOrder(ordersInUse(), OrderEditService(cloud::Firestore::instance()), o, {}, "Asha", "Wrong order"));
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.message(), c.refusal);
        EXPECT_EQ(storedOrder(o.id).status, c.status);
    }
    // A refused cancel must leave no audit record, or the day's report would list a cancellation
    // that never happened.
    EXPECT_TRUE(auditOfToday().empty());
}

TEST_F(KitchenFlows, ASlowCloudCountsAsQueuedAndAFailingOneAsFailed) {
    const WaiterOrder o = placed("WO-5", {kitchenLine("Tea", 1, 40)});
    // Without this read the device would have no copy to check once the slow read gives up, and
    // the cancel could not go through.
    cache(o.id);
    // Longer than the two waits below together, so neither the read nor the write is answered
    // within its bound.
    till.link->setLatencyMs(30'000);
    // Started and not run to the end, so the test can move the clock itself. The first dereference
    // of the handle tells whether it has finished, the second gives its result.
    auto slow = start(cancelKitchenOrder(ordersInUse(), OrderEditService(cloud::Firestore::instance()), o, {}, "Asha", "Customer left"));
    advance(5'000);  // the read gives up; the device's copy is checked instead
    advance(3'000);  // the write's bound
    ASSERT_TRUE(*slow) << "no sheet stays busy past the bound";
    EXPECT_TRUE(**slow);
    // Goes past the latency, so the write that was reported as done while still queued reaches the
    // engine.
    advance(60'000);
    EXPECT_EQ(storedOrder(o.id).status, OrderStatus::cancelled) << "the queued write lands";

    const WaiterOrder never = placed("WO-6", {kitchenLine("Tea", 1, 40)});
    // This device has never read WO-6 and is now offline. With neither the cloud nor a copy of its
    // own to check, the cancel fails and is not queued.
    use(other);
    other.link->setOnline(false);
    const utils::Result<Orders> failed = run(cancelKitchenOrder(ordersInUse(), OrderEditService(cloud::Firestore::instance()), never, {}, "Asha", "Customer left"));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.message(), QStringLiteral("Cancel failed — try again"));
}

TEST_F(KitchenFlows, ASaveWritesTheLinesRevisesTheCodBillAndLogsEachRemovedLine) {
    // A delivery, because a cash-on-delivery bill is revised only for that order type.
    const WaiterOrder o = placed("WO-7", {kitchenLine("Tea", 2, 40), kitchenLine("Bun", 1, 70)}, "Delivery");
    Bill bill;
    bill.id = QStringLiteral("b1");
    bill.billNumber = QStringLiteral("ZRBW0011");
    bill.kitchenOrderId = o.id;
    bill.paymentMethod = QStringLiteral("COD");
    bill.subtotal = 150;
    bill.total = 150;
    // Below the old subtotal of 150 but above the new one of 40 + 90 = 130, so the save has to cut
    // it to 130.
    bill.discountAmount = 140;
    run(BillRepository().save(bill));

    OrderEditSave edit;
    edit.snapshot = o;
    edit.draft = {kitchenLine("Tea", 1, 40), kitchenLine("Cake", 1, 90)};
    // Gives one tea and the bun as removed and the cake as added. The records checked at the end
    // name the removed lines; the added cake gets none.
    edit.diff = lineDiff(o.items, edit.draft);
    edit.by = QStringLiteral("Asha");
    edit.reason = QStringLiteral("Item unavailable");
    const utils::Result<> outcome = run(saveOrderEdit(container, edit));
    ASSERT_TRUE(outcome) << outcome.message().toStdString();
    settle();

    // Reads through the other device, so the new lines must have reached the shared engine and not
    // just the till's own copy.
    use(other);
    const auto seen = run(ordersInUse().fetchOrder(o.id));
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->items.size(), 2u);
    EXPECT_EQ(seen->items[1].name, QStringLiteral("Cake"));

    const auto revised = BillRepository().getByKitchenOrderId(o.id);
    ASSERT_TRUE(revised);
    EXPECT_DOUBLE_EQ(revised->subtotal, 130);
    EXPECT_DOUBLE_EQ(revised->discountAmount, 130);
    EXPECT_EQ(revised->items.size(), 2u);
    EXPECT_EQ(revised->billNumber, QStringLiteral("ZRBW0011"));

    // The price of the bill record is the change in the total: it was 150, and a discount equal to
    // the new subtotal leaves 0, hence -150.
    QStringList records;
    for (const auto &e : auditOfToday())
        records << QStringLiteral("%1 %2x%3 %4").arg(e.action).arg(e.quantity).arg(e.itemName).arg(e.price);
    records.sort();
    EXPECT_EQ(records,
              (QStringList{"bill_revised 1xBill revised after printing -150", "removed 1xBun 70", "removed 1xTea 40"}));
}

TEST_F(KitchenFlows, ASaveIsRefusedWhenTheOrderChangedSinceTheSheetOpened) {
    const WaiterOrder o = placed("WO-8", {kitchenLine("Tea", 2, 40)});
    WaiterOrder ticked = o;
    ticked.items.front().isDone = true;
    // Changes the stored order after the sheet took its snapshot. Only the tick differs, and that
    // must be enough to refuse the save.
    put(orderPath(o.id), ticked.toMap());
    OrderEditSave edit;
    edit.snapshot = o;
    edit.draft = {kitchenLine("Tea", 3, 40)};
    edit.diff = lineDiff(o.items, edit.draft);
    const utils::Result<> outcome = run(saveOrderEdit(container, edit));
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.message(), kChangedElsewhere);
    // The draft asked for 3, so a stored 2 shows that nothing of the refused edit was written.
    EXPECT_EQ(storedOrder(o.id).items.front().quantity, 2) << "the kitchen's tick is not overwritten";
}

TEST_F(KitchenFlows, ASlowSaveIsQueuedAndAFailingOneSaysSo) {
    const WaiterOrder o = placed("WO-4", {kitchenLine("Tea", 2, 40)});
    // Puts a copy on the till, which the save checks against when the slow cloud does not answer
    // the read.
    cache(o.id);
    till.link->setLatencyMs(30'000);
    OrderEditSave edit;
    edit.snapshot = o;
    edit.draft = {kitchenLine("Tea", 3, 40)};
    edit.diff = lineDiff(o.items, edit.draft);
    auto slow = start(saveOrderEdit(container, edit));
    // Covers the same two bounds as the slow cancel, 5,000 for the read and 3,000 for the write,
    // in one step.
    advance(8'000);
    ASSERT_TRUE(*slow);
    EXPECT_TRUE(**slow);
    advance(60'000);
    // Checked only after the latency has passed, since the success reported above meant queued and
    // not yet stored.
    EXPECT_EQ(storedOrder(o.id).items.front().quantity, 3);

    // Being signed out is a failure and not a delay: the same edit now reports that the save
    // failed and does not count as queued.
    signedIn = false;
    const utils::Result<> none = run(saveOrderEdit(container, edit));
    EXPECT_FALSE(none);
    EXPECT_EQ(none.message(), kSaveFailed);
}
