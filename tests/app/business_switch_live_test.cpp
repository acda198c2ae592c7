// An owner's till and a second device on one engine, wired as the application wires them: after
// the till switches from business A to B, what the second device creates in B reaches the till's
// kitchen list, top bar, Pending, staff list and accounts within a second, and nothing of A
// stays; the same after a restore.
#include "features/accounts/accounts_repository.h"
#include "features/auth/business_scope.h"
#include "features/businesses/business_switch.h"
#include "features/businesses/businesses_providers.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/cashier_screen_providers.h"
#include "features/staff/staff_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "two_tills_world.h"

namespace {

using features::businesses::BusinessGateway;

const QString kRootA = QStringLiteral("restaurants/u1");
const QString kRootB = QStringLiteral("restaurants/u1/businesses/b");

class BusinessSwitchLiveTest : public TwoTillsWorld {
protected:
    BusinessSwitchLiveTest() {
        openTill(QStringLiteral("admin"));
        // The device's own steps, but the session's business is this test's and B has nothing to
        // restore yet.
        BusinessGateway steps = features::businesses::deviceBusinessGateway();
        steps.beginRestoreGuard = [] {};
        steps.endRestoreGuard = [] {};
        steps.setActiveBusiness = [this](state::ProviderContainer &, QString id) -> QCoro::Task<> {
            if (id.isEmpty())
                deviceSession.session.remove(QStringLiteral("activeBusinessId"));
            else
                deviceSession.session.insert(QStringLiteral("activeBusinessId"), id);
            co_return;
        };
        steps.restoreAllData = [](RestoreOptions) -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
        container->notifier(features::businesses::businessGatewayProvider).setState(steps);
        keep(features::waiter::activeOrdersStreamProvider);
        keep(features::cashier::topBarCountsProvider);
        keep(features::cashier::pendingBillsProvider);
        keep(features::staff::staffListProvider);
        keep(features::accounts::moneyAccountsProvider);
        settle();
    }

    // What the second device creates in a business: an order, a pay-later bill, a staff member
    // and an account, each named by `tag`.
    void createOn(const QString &root, const QString &tag) {
        use(other);
        WaiterOrder order;
        order.id = "order-" + tag;
        order.orderNumber = QStringLiteral("5");
        order.status = OrderStatus::placed;
        order.tableNumber = 3;
        order.createdAt = DateTime::now();
        order.updatedAt = order.createdAt;
        WaiterOrderItem tea;
        tea.name = QStringLiteral("Tea");
        tea.price = 30;
        order.items = {tea};
        run(other.db.doc(root + "/waiter_orders/" + order.id).set(order.toMap()));

        Bill bill;
        bill.id = "bill-" + tag;
        bill.billNumber = "ZRB-" + tag;
        bill.dateTime = DateTime::now();
        bill.orderType = QStringLiteral("Parcel");
        bill.paymentMethod = QStringLiteral("Pending");
        bill.subtotal = 120;
        bill.total = 120;
        run(other.db.doc(root + "/bills/" + bill.id).set(testing_support::billDocument(bill)));

        run(other.db.doc(root + "/staff/staff-" + tag)
                .set({{"id", "staff-" + tag},
                      {"name", "Staff " + tag},
                      {"mobile", "98000000" + QString::number(tag.size() % 10) + "1"},
                      {"role", "cashier"},
                      {"isActive", true},
                      {"createdAt", qint64(1'700'000'000'000)}}));
        run(other.db.doc(root + "/money_accounts/acct-" + tag)
                .set({{"id", "acct-" + tag},
                      {"name", "Account " + tag},
                      {"type", "bank"},
                      {"openingBalance", 0},
                      {"createdAt", QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::now()))}}));
        use(till);
    }

    // Every tag the till shows in each list, as "<list>:<tag>".
    QStringList shown() {
        QStringList out;
        const auto add = [&out](const QString &list, const QString &id) { out << list + ':' + id.section('-', 1); };
        if (const auto *orders = container->read(features::waiter::activeOrdersStreamProvider).valueOrNull())
            for (const WaiterOrder &o : *orders) add("order", o.id);
        for (const auto &bill : container->read(features::cashier::pendingBillsProvider)) add("pending", bill->id);
        if (const auto *staff = container->read(features::staff::staffListProvider).valueOrNull())
            for (const StaffMember &s : *staff) add("staff", s.id);
        if (const auto *accounts = container->read(features::accounts::moneyAccountsProvider).valueOrNull())
            for (const MoneyAccount &a : *accounts) add("account", a.id);
        out << QStringLiteral("count:%1").arg(container->read(features::cashier::topBarCountsProvider).pending);
        out.sort();
        return out;
    }
    static QStringList everything(const QStringList &tags) {
        QStringList out;
        for (const QString &tag : tags)
            for (const char *list : {"account", "order", "pending", "staff"}) out << QString::fromLatin1(list) + ':' + tag;
        out << QStringLiteral("count:%1").arg(tags.size());
        out.sort();
        return out;
    }

};

TEST_F(BusinessSwitchLiveTest, AfterASwitchToBTheTillFollowsBLiveAndShowsNothingOfA) {
    createOn(kRootA, "a");
    ASSERT_GE(msUntil([&] { return shown() == everything({"a"}); }), 0) << shown().join(' ').toStdString();

    ASSERT_TRUE(run(features::businesses::switchBusiness(*container, QStringLiteral("b"))));
    ASSERT_GE(msUntil([&] { return shown() == everything({}); }), 0) << shown().join(' ').toStdString();

    createOn(kRootB, "b");
    const int64_t took = msUntil([&] { return shown() == everything({"b"}); });
    EXPECT_GE(took, 0) << shown().join(' ').toStdString();
    EXPECT_LE(took, 1'000);
    createOn(kRootA, "a2");  // A goes on without the till
    advance(1'000);
    EXPECT_EQ(shown(), everything({"b"}));

    // A restore of B: the lists are made again and still follow B.
    applyRestored(*container);
    createOn(kRootB, "b2");
    const int64_t afterRestore = msUntil([&] { return shown() == everything({"b", "b2"}); });
    EXPECT_GE(afterRestore, 0) << shown().join(' ').toStdString();
    EXPECT_LE(afterRestore, 1'000);
}

}  // namespace
