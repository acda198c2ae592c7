// The lists beside the cart: pending bills, fired unbilled parcels, and the business-scope reset.
#include "features/cashier/order/cart_fixture.h"

#include "core/billing/counter_series.h"
#include "core/database/repositories/bill_repository.h"
#include "features/cashier/cashier_business_scope.h"
#include "features/cashier/order/fired_parcels.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/waiter/live/live_order_providers.h"

namespace {

using namespace cart_testing;

// Builds a bill dated back from the real clock: 30 minutes becomes 30 * 60,000,000 microseconds
// taken off now, so a smaller minutesAgo means a newer bill. Without a kitchenOrderId the bill is
// tied to no order.
Bill bill(const QString &id, const QString &payment, int64_t minutesAgo, std::optional<QString> kitchenOrderId = {}) {
    Bill b;
    b.id = id;
    b.billNumber = id.toUpper();
    b.paymentMethod = payment;
    b.dateTime = DateTime::now().addMicroseconds(-minutesAgo * 60'000'000);
    b.kitchenOrderId = std::move(kitchenOrderId);
    return b;
}

// The defaults describe a parcel that should be listed: type Parcel, waiter id "cashier", no bill
// number and no parent. Tests then change one property at a time to see it drop out. A nullopt
// parent makes a primary, while a given one makes a child.
WaiterOrder counterParcel(const QString &id, int64_t hoursAgo, std::optional<QString> parent = {}) {
    WaiterOrder order = kitchenOrder(id, {kitchenLine("tea", 1)});
    order.orderType = "Parcel";
    order.waiterId = "cashier";
    order.createdAt = DateTime::now().addMicroseconds(-hoursAgo * 3'600'000'000LL);
    order.parentOrderId = std::move(parent);
    return order;
}

TEST_F(CartTest, PendingBillsAreRecomputedOnlyWhenInvalidated) {
    run(BillRepository().save(bill("b1", "Pending", 30)));
    run(BillRepository().save(bill("b2", "Cash", 20)));
    run(BillRepository().save(bill("b3", "Pending", 10)));
    // Reads the provider afresh on each call, so an unchanged answer after a save comes from the
    // provider's cached list and not from a copy kept here.
    auto ids = [&] {
        QStringList out;
        for (const auto &b : container.read(pendingBillsProvider)) out << b->id;
        return out;
    };
    // The cash bill b2 is left out and the newest comes first: b3 is 10 minutes old, b1 is 30.
    EXPECT_EQ(ids(), QStringList({"b3", "b1"}));
    run(BillRepository().save(bill("b4", "Pending", 1)));
    EXPECT_EQ(ids(), QStringList({"b3", "b1"}));
    // Saving alone does not refresh the list, so code that stores a pending bill has to invalidate
    // the provider before b4 can appear.
    container.invalidate(pendingBillsProvider);
    EXPECT_EQ(ids(), QStringList({"b4", "b3", "b1"}));
}

TEST(FiredUnbilledParcels, WhichCounterParcelsAreListed) {
    // A fixed now, passed in as an argument, keeps the age limit exact whatever the clock says.
    const DateTime now = DateTime::local(2026, 3, 14, 12);
    // Takes the order by value and replaces the createdAt set by counterParcel, which is why the
    // hoursAgo of 0 passed below has no effect.
    auto at = [&](WaiterOrder o, int64_t minutesAgo) {
        o.createdAt = now.addMicroseconds(-minutesAgo * 60'000'000);
        return o;
    };
    WaiterOrder byWaiter = at(counterParcel("waiter", 0), 5);
    byWaiter.waiterId = "w1";
    WaiterOrder awaiting = at(counterParcel("awaiting", 0), 5);
    awaiting.status = OrderStatus::awaitingPayment;
    WaiterOrder numbered = at(counterParcel("numbered", 0), 5);
    numbered.billNumber = "W0001";
    // An empty bill number counts as unbilled, so this parcel stays listed while "numbered" does
    // not.
    WaiterOrder emptyNumber = at(counterParcel("empty-number", 0), 50);
    emptyNumber.billNumber = "";
    // QString() gives an optional that holds an empty string, which is not the same as nullopt.
    // Such an order is not taken as a primary and is left out.
    WaiterOrder emptyParent = at(counterParcel("empty-parent", 0, QString()), 5);
    // Of these eleven orders only p1 and empty-number come out as primaries. "old" is 1441 minutes
    // old, one past 24 hours, and "orphan" names a parent that is not in the list, so it is
    // dropped rather than promoted.
    const std::vector<WaiterOrder> live{
        at(counterParcel("old", 0), 24 * 60 + 1),
        byWaiter,
        awaiting,
        numbered,
        emptyParent,
        at(counterParcel("child-b", 0, QString("p1")), 2),
        at(counterParcel("voided", 0), 5),
        at(counterParcel("p1", 0), 30),
        emptyNumber,
        at(counterParcel("child-a", 0, QString("p1")), 1),
        at(counterParcel("orphan", 0, QString("gone")), 1),
    };
    int reads = 0;
    // The callback supplies the ids of orders that already have a bill, here "voided". Counting
    // its calls shows the lookup is made once for the whole list, not once per parcel.
    const auto parcels = firedUnbilledParcels(live, now, [&] {
        ++reads;
        return QSet<QString>{"voided"};
    });
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(parcels.size(), 2u);
    EXPECT_EQ(parcels[0].primary.id, "p1");
    ASSERT_EQ(parcels[0].children.size(), 2u);
    // child-b precedes child-a as in the input, so children are not sorted by id.
    EXPECT_EQ(parcels[0].children[0].id, "child-b");
    EXPECT_EQ(parcels[1].primary.id, "empty-number");
    EXPECT_TRUE(parcels[1].children.empty());

    // Both orders fail the checks made before the lookup, one by its waiter and the other by its
    // status. The counter carries on from the call above, so staying at 1 means no second read.
    EXPECT_TRUE(firedUnbilledParcels({byWaiter, awaiting}, now, [&] {
                    ++reads;
                    return QSet<QString>();
                }).empty());
    EXPECT_EQ(reads, 1);  // no primary: the bills are not read
}

TEST_F(CartTest, FiredParcelsFollowTheLiveOrdersAndTheStoredBills) {
    auto parcel = counterParcel("WO-1", 1);
    parcel.restaurantId = "u1";
    put("restaurants/u1/waiter_orders/WO-1", parcel.toMap());
    // The listener does nothing but keeps the provider in use, so the live order stream stays
    // connected while settle() and flush() bring the order in.
    auto subscription = container.listen<std::vector<FiredParcel>>(
        firedUnbilledParcelsProvider, [](const std::vector<FiredParcel> *, const std::vector<FiredParcel> &) {});
    settle();
    container.flush();
    ASSERT_EQ(container.read(firedUnbilledParcelsProvider).size(), 1u);
    // A cancelled bill still counts as a bill for its order: once one is stored with WO-1 as its
    // kitchen order, the parcel leaves the list.
    Bill voided = bill("b1", "Cash", 1, QString("WO-1"));
    voided.isCancelled = true;
    run(BillRepository().save(voided));
    container.invalidate(firedUnbilledParcelsProvider);
    EXPECT_TRUE(container.read(firedUnbilledParcelsProvider).empty());
}

TEST_F(CartTest, ABusinessSwitchEmptiesTheCashierAndReloadsItsLists) {
    // Moving from seat 1 to seat 2 with tea in the cart parks the first seat's order, which gives
    // the reset both a current order and a parked one to clear.
    cart().selectTableAndSeat(2, 1);
    add(menuItem("tea", "Tea", 20));
    cart().selectTableAndSeat(2, 2);
    add(menuItem("cake", "Cake", 50));
    setSide(&OrderSide::linkedWaiterOrders, QStringList{"WO-1"});
    setSide(&OrderSide::kitchenSent, KitchenSent{{"cake|||", 1}});
    setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(ParcelDraft{}));
    setSide(cashierSearchProvider, QString("tea"));
    setSide(cashierCategoryProvider, std::optional<QString>("drinks"));
    setSide(cashierMealTimeProvider, std::optional<QString>("Lunch"));
    setSide(&OrderSide::creditInfo, std::optional<CreditInfo>(CreditInfo{"Ravi", "98"}));
    setSide(&OrderSide::settlingPendingBill, std::optional<QString>("b1"));
    // Guards the later check: if nothing had been parked, finding the parked state empty after the
    // reset would prove nothing.
    ASSERT_FALSE(parked().state().empty());

    using namespace features::dayclose;
    container.read(pendingParcelPaymentsProvider);
    container.read(lazyActiveOrdersProvider);
    container.read(todaysShiftsProvider);
    container.notifier(counterPickSkippedProvider).setState(true);
    // These two listeners hold the providers active across settle(), so both can finish loading
    // before the switch.
    auto shifts = container.listen<state::AsyncValue<std::vector<CashSession>>>(todaysShiftsProvider,
                                                                                [](const auto *, const auto &) {});
    auto payments = container.listen<state::AsyncValue<std::vector<WaiterOrder>>>(pendingParcelPaymentsProvider,
                                                                                  [](const auto *, const auto &) {});
    settle();
    container.flush();
    // Both lists must have loaded by now, because the isLoading checks after the reset show a
    // restart only if loading had ended before it.
    ASSERT_FALSE(container.read(pendingParcelPaymentsProvider).isLoading());
    ASSERT_FALSE(container.read(todaysShiftsProvider).isLoading());

    features::cashier::invalidateCashierBusinessScope(container);
    // The order must equal a default CurrentOrder, so the table and seat chosen above are gone
    // along with the lines.
    EXPECT_EQ(order(), CurrentOrder());
    EXPECT_TRUE(parked().state().empty());
    EXPECT_TRUE(side(orderSideProvider).linkedWaiterOrders.isEmpty());
    EXPECT_TRUE(side(orderSideProvider).kitchenSent.isEmpty());
    EXPECT_FALSE(side(orderSideProvider).parcelDraft);
    EXPECT_FALSE(container.read(counterPickSkippedProvider));
    // The lists start again, and the filters and customers stay.
    EXPECT_TRUE(container.read(pendingParcelPaymentsProvider).isLoading());
    EXPECT_TRUE(container.read(todaysShiftsProvider).isLoading());
    EXPECT_EQ(side(cashierSearchProvider), "tea");
    EXPECT_EQ(side(cashierCategoryProvider), "drinks");
    EXPECT_EQ(side(cashierMealTimeProvider), "Lunch");
    EXPECT_TRUE(side(orderSideProvider).creditInfo);
    EXPECT_FALSE(side(orderSideProvider).settlingPendingBill);  // a pending settle ends with the order
}

// Zero and one counter both give no id. With three, the result is compared with
// CounterSeries::active instead of a literal, so the two must agree on which counter this device
// is.
TEST(ActiveBillingCounter, NoneBelowTwoCountersElseThisDevicesCounter) {
    RestaurantSettings settings;
    for (int64_t counters : {0, 1}) {
        settings.billingCounters = counters;
        EXPECT_FALSE(activeBillingCounterId(settings));
    }
    settings.billingCounters = 3;
    EXPECT_EQ(activeBillingCounterId(settings), CounterSeries::active(settings).counterId);
}

}  // namespace
