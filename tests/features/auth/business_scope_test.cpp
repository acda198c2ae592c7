/*
 * Checks what happens to business-bound state when the active business changes. Steps and declared
 * providers are registered against slots, and an invalidation goes through them in slot order;
 * reloads of local data have a second list with its own slots. The registrations last for the
 * whole process, so the tests share them along with the current root, the build counter and the
 * recorded lists. A test therefore clears a list before using it and puts the root back when it is
 * done.
 */
#include "features/auth/business_scope.h"

#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using business_scope::ReloadSlot;
using business_scope::ScopedSlot;

// The root document the test's providers read.
QString &currentRoot() {
    // A plain variable that no provider watches. Changing it alone leaves the built values as they
    // are; the new root shows only after the providers are invalidated and built again.
    static QString root = QStringLiteral("restaurants/owner-1");
    return root;
}

// Counts the real builds, which tells a value built again from a cached one that happens to be
// equal.
int reportBuilds = 0;
const auto reportBillsProvider = state::Provider<QString>(QStringLiteral("reportBills"), [](state::Ref &) {
    ++reportBuilds;
    return currentRoot() + QStringLiteral("/bills");
});
const auto billLiveSyncProvider = state::Provider<QString>(
    QStringLiteral("billLiveSync"), [](state::Ref &) { return currentRoot() + QStringLiteral("/live"); });
const auto seatHistoryProvider = state::Provider<QString>(
    QStringLiteral("tableSeatHistory"), [](state::Ref &) { return currentRoot() + QStringLiteral("/seats"); });
// Declared the way an area declares its own, out of order on purpose.
ZERBANO_BUSINESS_SCOPED(seatHistoryProvider, state::ScopedSlot::tableSeatHistory);
ZERBANO_BUSINESS_SCOPED(reportBillsProvider, state::ScopedSlot::reportBills);
ZERBANO_BUSINESS_SCOPED(billLiveSyncProvider, state::ScopedSlot::billLiveSync);

// Steps are added once for the life of the program, as at start-up, so the test's own steps are
// added once too and record into lists that outlive every test (another test's refresh runs them).
QStringList &ranSteps() {
    static QStringList ran;
    return ran;
}
QStringList &reloadedSteps() {
    static QStringList reloaded;
    return reloaded;
}
void addTheTestsStepsOnce() {
    // The initialiser of a local static runs once per process, so further calls add nothing.
    // Adding the steps again would put their names in the list twice and make each of them run
    // twice.
    static const bool added = [] {
        // The step captures the name by value because it is kept and run long after this function
        // has returned.
        const auto record = [](const QString &name) {
            return [name](state::ProviderContainer &) { ranSteps() << name; };
        };
        // The order of these calls differs from that of the slots on purpose: waiter cart is added
        // first and must still come out last.
        business_scope::addBusinessScoped(ScopedSlot::waiterCart, QStringLiteral("waiter cart"), record("waiter cart"));
        business_scope::addBusinessScoped(ScopedSlot::tableSeatHistory, QStringLiteral("seat history"),
                                          record("seat history"));
        business_scope::addBusinessScoped(ScopedSlot::cashierBusinessScope, QStringLiteral("cashier"),
                                          record("cashier"));
        business_scope::addBusinessScoped(ScopedSlot::menuLiveSync, QStringLiteral("menu live sync"),
                                          record("menu live sync"));
        business_scope::addBusinessScoped(ScopedSlot::kotAutoPrint, QStringLiteral("kot auto print"),
                                          record("kot auto print"));
        // Shares its slot with the cashier step above. Within one slot the order of adding
        // decides, so this one runs second.
        business_scope::addBusinessScoped(ScopedSlot::cashierBusinessScope, QStringLiteral("cashier, second"),
                                          record("cashier, second"));
        business_scope::addLocalDataReload(ReloadSlot::salaryPayments, QStringLiteral("salary payments"),
                                           [](state::ProviderContainer &) { reloadedSteps() << "salary payments"; });
        business_scope::addLocalDataReload(ReloadSlot::stockItems, QStringLiteral("stock items"),
                                           [](state::ProviderContainer &) { reloadedSteps() << "stock items"; });
        // Throws on purpose. Its slot lies between stock items and salary payments, so salary
        // payments being recorded later proves that a failing step does not stop the ones after
        // it.
        business_scope::addLocalDataReload(ReloadSlot::menuItems, QStringLiteral("menu items"),
                                           [](state::ProviderContainer &) { throw std::runtime_error("box closed"); });
        return true;
    }();
    (void)added;
}

TEST(BusinessScopeTest, StepsRunInTheirSlotsOrderWhateverOrderTheyWereAdded) {
    addTheTestsStepsOnce();
    const QStringList expected{"menu live sync", "cashier",      "cashier, second",
                               "kot auto print", "seat history", "waiter cart"};
    const QStringList names = business_scope::businessScopedNames();
    EXPECT_EQ(names.first(), QStringLiteral("local day close"));
    QStringList added;
    // The list also holds names this test did not add, such as the local day close, so just the
    // test's own steps are picked out. Their relative order is compared, not their exact
    // positions.
    for (const QString &name : names)
        if (expected.contains(name)) added << name;
    EXPECT_EQ(added, expected);
    // The declared providers sit among the steps at their places.
    EXPECT_LT(names.indexOf(QStringLiteral("cashier, second")), names.indexOf(QStringLiteral("billLiveSync")));
    EXPECT_LT(names.indexOf(QStringLiteral("billLiveSync")), names.indexOf(QStringLiteral("reportBills")));
    EXPECT_LT(names.indexOf(QStringLiteral("reportBills")), names.indexOf(QStringLiteral("kot auto print")));
    EXPECT_LT(names.indexOf(QStringLiteral("kot auto print")), names.indexOf(QStringLiteral("tableSeatHistory")));
    // Within one place a step comes before a declared provider.
    EXPECT_LT(names.indexOf(QStringLiteral("seat history")), names.indexOf(QStringLiteral("tableSeatHistory")));
    EXPECT_EQ(names.last(), QStringLiteral("waiter cart"));

    state::ProviderContainer container;
    // The list outlives each test and another test's invalidation also writes to it, so it is
    // emptied to leave the steps of this one run.
    ranSteps().clear();
    invalidateBusinessScopedProviders(container);
    EXPECT_EQ(ranSteps(), expected);

    const QStringList reloads = business_scope::localDataReloadNames();
    EXPECT_EQ(reloads.first(), QStringLiteral("settings"));  // the settings notifier declares itself first
    // The names include the step that will throw, since registering it succeeds; it is missing
    // from the recorded list further down because it throws before recording anything.
    EXPECT_LT(reloads.indexOf(QStringLiteral("stock items")), reloads.indexOf(QStringLiteral("menu items")));
    EXPECT_LT(reloads.indexOf(QStringLiteral("menu items")), reloads.indexOf(QStringLiteral("salary payments")));
    reloadedSteps().clear();
    reloadLocalDataProviders(container);  // the settings step and the menu items fail, logged; the rest run
    EXPECT_EQ(reloadedSteps(), (QStringList{"stock items", "salary payments"}));
}

TEST(BusinessScopeTest, DeclaredProvidersBuildUnderTheNewRootAndTwiceEqualsOnce) {
    state::ProviderContainer container;
    QStringList live;
    // Holding the subscription keeps this provider alive, which makes it differ from the two that
    // are merely read. It also reports the value it has at the start, so live begins with the old
    // root's path.
    auto kept =
        container.listen(billLiveSyncProvider,
                         state::Listener<QString>([&](const QString *, const QString &next) { live << next; }), true);
    EXPECT_EQ(container.read(reportBillsProvider), QStringLiteral("restaurants/owner-1/bills"));
    EXPECT_EQ(container.read(seatHistoryProvider), QStringLiteral("restaurants/owner-1/seats"));

    // The root must change before the invalidation. In the other order the live provider could be
    // built again from the old path, with nothing to make it build once more.
    currentRoot() = QStringLiteral("restaurants/owner-1/businesses/b2");
    invalidateBusinessScopedProviders(container);
    container.flush();
    // The one kept alive is built again at once; the others on their next read.
    EXPECT_EQ(live, (QStringList{"restaurants/owner-1/live", "restaurants/owner-1/businesses/b2/live"}));
    EXPECT_EQ(container.read(reportBillsProvider), QStringLiteral("restaurants/owner-1/businesses/b2/bills"));
    EXPECT_EQ(container.read(seatHistoryProvider), QStringLiteral("restaurants/owner-1/businesses/b2/seats"));
    const int buildsAfterOnce = reportBuilds;

    // Twice in a row: the same values, one more build of each, nothing else.
    invalidateBusinessScopedProviders(container);
    // Nothing reads reportBills between the two calls, so both merely mark it as out of date. The
    // single read below builds it once, which is why the counter rises by one and not by two.
    invalidateBusinessScopedProviders(container);
    container.flush();
    EXPECT_EQ(container.read(reportBillsProvider), QStringLiteral("restaurants/owner-1/businesses/b2/bills"));
    EXPECT_EQ(reportBuilds, buildsAfterOnce + 1);
    EXPECT_EQ(live.back(), QStringLiteral("restaurants/owner-1/businesses/b2/live"));
    // The root is static, so it is put back for whichever test runs next in the same process.
    currentRoot() = QStringLiteral("restaurants/owner-1");
}

}  // namespace
