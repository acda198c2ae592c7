/*
 * Checks how the kitchen's active orders are narrowed to the signed-in member's scope, first
 * through the plain filter function and then through the provider built on it. In the second test
 * a replaced order stream and a fixed staff member feed the filtered provider, and its loading,
 * error and data states are compared with the source's.
 */
#include "core/state/provider_container.h"
#include "features/kitchen/kitchen_providers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace features::kitchen;

namespace {

WaiterOrder order(const QString &id, const QString &type) {
    WaiterOrder o;
    o.id = id;
    o.orderType = type;
    return o;
}

const Orders kMixed{order("d", "Dining"), order("p", "Parcel"), order("v", "Delivery")};

QStringList ids(const Orders &orders) {
    QStringList out;
    for (const WaiterOrder &o : orders) out << o.id;
    return out;
}

}  // namespace

TEST(KitchenProviders, ScopeNarrowsTheActiveList) {
    EXPECT_EQ(ids(ordersInKitchenScope(kMixed, KitchenScope::all)), (QStringList{"d", "p", "v"}));
    // A delivery order belongs to the dining scope: parcel is the one type here that dining leaves
    // out.
    EXPECT_EQ(ids(ordersInKitchenScope(kMixed, KitchenScope::dining)), (QStringList{"d", "v"}));
    EXPECT_EQ(ids(ordersInKitchenScope(kMixed, KitchenScope::parcel)), (QStringList{"p"}));
}

TEST(KitchenProviders, FilteredOrdersPassLoadingAndErrorsThrough) {
    struct Case {
        const char *name;
        std::function<state::Stream<Orders>()> active;
        bool loading, error;
        QStringList shown;
    } cases[] = {
        {"data", [] { return state::Stream<Orders>::value(kMixed); }, false, false, {"p"}},
        {"loading",
         [] { return state::Stream<Orders>([](auto, auto) { return state::Subscription(); }); },
         true,
         false,
         {}},
        {"error",
         [] { return state::Stream<Orders>::error(std::make_exception_ptr(std::runtime_error("offline"))); },
         false,
         true,
         {}},
    };
    for (const Case &c : cases) {
        StaffMember packer;
        packer.kitchenScope = KitchenScope::parcel;
        state::ProviderContainer container(
            {activeOrdersStreamProvider.overrideWith([&c](state::Ref &) { return c.active(); }),
             currentKitchenStaffProvider.overrideWithValue(packer)});
        // The first read starts the provider and its stream. Events must then be drained before
        // the second read can see the value or error.
        container.read(kitchenFilteredOrdersProvider);
        testing_support::drainEvents();
        const state::AsyncValue<Orders> &now = container.read(kitchenFilteredOrdersProvider);
        EXPECT_EQ(now.isLoading(), c.loading) << c.name;
        EXPECT_EQ(now.hasError(), c.error) << c.name;
        EXPECT_EQ(container.read(activeOrdersErrorProvider).has_value(), c.error) << c.name;
        // While loading or after an error there is no value, so the expected ids are compared for
        // the data case alone: of d, p and v, the parcel member sees p.
        if (const Orders *data = now.valueOrNull()) EXPECT_EQ(ids(*data), c.shown) << c.name;
    }
}
