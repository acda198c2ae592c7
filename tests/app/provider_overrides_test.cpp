/*
 * Builds containers from the application's own override list and checks that the links between
 * features are really made. The first test puts fake session services behind the list, signs a
 * staff member in and sees the live sync session follow. The next two check that hooks, entries
 * and flows are filled, without calling them, and that a bare container leaves them empty. The
 * last feeds the purchases list through a stream and reads it back through the day close provider.
 */
#include "app/wiring/provider_overrides.h"

#include "core/sync/back_office_mirrors.h"
#include "core/utils/clock.h"
#include "features/auth/auth_providers.h"
#include "features/auth/session_fakes.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/dayclose/purchase_bills_provider.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/purchases/purchases_providers.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

TEST(ProviderOverridesTest, LiveMirrorsFollowTheSignedInSession) {
    ScopedManualClock clock;
    auto cloud = std::make_shared<FakeCloud>();
    auto device = std::make_shared<FakeDevice>();
    std::vector<state::Override> overrides = app_wiring::providerOverrides();
    // The same fake cloud fills two places of SessionServices, so both sides of the session see
    // one state. It is added behind the application's list, which stays otherwise untouched.
    overrides.push_back(sessionServicesProvider.overrideWithValue(SessionServices{cloud, cloud, device}));
    state::ProviderContainer container(std::move(overrides));

    // No stored session has loaded yet, so there is nobody to sync for.
    EXPECT_EQ(container.read(livesync::liveSyncSessionProvider), std::nullopt);
    clock->advance(AuthNotifier::kAuthStateWaitMs);  // the stored session (none) has loaded
    container.flush();
    // The business is biz-1 and the role is cashier. The optional first argument is left out, and
    // the role is what the check on the synced session looks for.
    runTask(container.notifier(authProvider)
                .loginAsStaff(std::nullopt, QStringLiteral("biz-1"), QStringLiteral("owner-1"),
                              QStringLiteral("cashier"), QStringLiteral("staff-3"), QStringLiteral("Ravi"),
                              QStringLiteral("91")));
    container.flush();
    const auto session = container.read(livesync::liveSyncSessionProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->role, QStringLiteral("cashier"));
    // Compares the whole session, not just the role, so a link that copied a few fields would fail
    // here.
    EXPECT_EQ(session, container.read(authProvider));
    cloud->never.release();
}

TEST(ProviderOverridesTest, TheKitchenDisplayCanRequestStock) {
    state::ProviderContainer container(app_wiring::providerOverrides());
    EXPECT_TRUE(container.read(features::kitchen::kitchenHooksProvider).requestStock);
}

// Every control of the counter screen has its entry: none is hidden for want of wiring.
TEST(ProviderOverridesTest, TheCounterScreenFindsEveryEntryAndFlow) {
    state::ProviderContainer container(app_wiring::providerOverrides());
    const features::cashier::CounterEntries &e = container.read(features::cashier::counterEntriesProvider);
    // Each entry is reduced to whether it holds a function, paired with its name so that a failure
    // says which one is empty. A new entry in CounterEntries has to be added here by hand to be
    // covered.
    const std::vector<std::pair<const char *, bool>> filled = {
        {"billPanel", bool(e.billPanel)},
        {"openTableSelector", bool(e.openTableSelector)},
        {"openOnlineOrder", bool(e.openOnlineOrder)},
        {"openParcelPayments", bool(e.openParcelPayments)},
        {"openKitchenLive", bool(e.openKitchenLive)},
        {"openDeliveryDetails", bool(e.openDeliveryDetails)},
        {"openPendingBills", bool(e.openPendingBills)},
        {"openDeliveryOrders", bool(e.openDeliveryOrders)},
        {"openCompanyBuyer", bool(e.openCompanyBuyer)},
        {"openCreditCustomer", bool(e.openCreditCustomer)},
        {"openSplitBill", bool(e.openSplitBill)},
        {"showSuccessOverlay", bool(e.showSuccessOverlay)},
        {"showUpiDialog", bool(e.showUpiDialog)},
        {"askCreditCustomer", bool(e.askCreditCustomer)},
        {"askDeliveryDetails", bool(e.askDeliveryDetails)},
        {"upsertCustomer", bool(e.upsertCustomer)},
        {"cardBrandForBill", bool(e.cardBrandForBill)},
    };
    // EXPECT rather than ASSERT: the loop goes on after a failure, so one run names every empty
    // entry.
    for (const auto &[name, isFilled] : filled) EXPECT_TRUE(isFilled) << name;
    const features::cashier::CounterFlows &flows = container.read(features::cashier::counterFlowsProvider);
    EXPECT_TRUE(flows.sendKot && flows.printBill && flows.quickBill);

    // A container without the application's wiring has none: its controls hide.
    state::ProviderContainer bare;
    EXPECT_FALSE(bare.read(features::cashier::counterEntriesProvider).billPanel);
    EXPECT_FALSE(bare.read(features::cashier::counterFlowsProvider).sendKot);
}

TEST(ProviderOverridesTest, ShiftFiguresCountThePurchasesOfTheLiveList) {
    // Shared between the override and the test: the override hands out its stream, and the test
    // pushes lists into it later.
    auto bills = std::make_shared<state::StreamEmitter<std::vector<PurchaseBill>>>();
    std::vector<state::Override> overrides = app_wiring::providerOverrides();
    // Only the purchases side is replaced. The day close provider read below still comes from the
    // application's wiring, and that link is what is being tested.
    overrides.push_back(features::purchases::purchaseBillsProvider.overrideWith([bills](state::Ref &) { return bills->stream(); }));
    state::ProviderContainer container(std::move(overrides));
    // The listener ignores what it gets. It is there to keep the provider in use, so that lists
    // added later arrive between the reads.
    auto watching = container.listen(features::dayclose::purchaseBillsProvider,
                                     state::Listener<state::AsyncValue<std::vector<PurchaseBill>>>([](auto *, const auto &) {}));
    container.flush();
    // No list has been added yet. An empty list here would look like a shift without purchases and
    // give wrong figures.
    EXPECT_TRUE(container.read(features::dayclose::purchaseBillsProvider).isLoading()) << "not an empty list while loading";

    PurchaseBill paidFromDrawer;
    paidFromDrawer.number = QStringLiteral("PI-0001");
    paidFromDrawer.tillSessionId = QStringLiteral("shift-1");
    paidFromDrawer.grandTotal = 420;
    bills->add({paidFromDrawer});
    container.flush();
    // A reference into the container, used only until the next list is added; after that the
    // provider is read again.
    const auto &seen = container.read(features::dayclose::purchaseBillsProvider);
    ASSERT_TRUE(seen.hasValue());
    ASSERT_EQ(seen.value().size(), 1u);
    EXPECT_EQ(seen.value().front().number, QStringLiteral("PI-0001"));

    // An empty list is a value too: it replaces the one bill, so the count goes from 1 to 0
    // instead of keeping the last purchase.
    bills->add({});
    container.flush();
    EXPECT_TRUE(container.read(features::dayclose::purchaseBillsProvider).value().empty());
}

}  // namespace
