// Two tills of one restaurant on zerbano-cloud over loopback, each signed in as a cashier with its
// own cloud client and providers, and the customer site as a third client: a bill's join link is
// claimed with a phone, both tills hear the claim, the bill takes the phone (stored and in the
// cloud bill every device mirrors), and the member's details show on the members list.
#include "support/loopback_world.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "features/auth/auth_providers.h"
#include "features/auth/session_fakes.h"
#include "features/loyalty/loyalty_claims.h"
#include "features/loyalty/loyalty_customer_repository.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/loyalty/members_model.h"
#include "support/local_boxes.h"
#include "support/test_support.h"
#include "tools/customer_site/join_link.h"

#include <QElapsedTimer>

using namespace features::loyalty;
using server_testing::waitUntil;

namespace {

class JoinClaimLoopbackTest : public testing_support::LoopbackWorld {
protected:
    struct Till {
        std::shared_ptr<FakeCloud> account = std::make_shared<FakeCloud>();
        std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
        std::unique_ptr<state::ProviderContainer> container;
    };

    // Signs the till in as a cashier and starts its claim sync over its own cloud client.
    void open(Till &till, server_testing::NetDevice &net) {
        cloud::Firestore::setInstance(net.db);
        till.container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            sessionServicesProvider.overrideWithValue(SessionServices{till.account, till.account, till.device})});
        testing_support::runTask(till.container->notifier(authProvider)
                                     .loginAsStaff(std::nullopt, QString(), QStringLiteral("u1"),
                                                   QStringLiteral("cashier"), QStringLiteral("s1"),
                                                   QStringLiteral("Ravi"), QStringLiteral("91")));
        EXPECT_TRUE(till.container->read(loyaltyClaimSyncProvider));
        cloud::Firestore::setInstance(first.db);
    }
    static bool heard(Till &till, const QString &billId) {
        const auto &claims = till.container->read(loyaltyClaimsStreamProvider);
        if (!claims.valueOrNull()) return false;
        for (const LoyaltyClaim &c : *claims.valueOrNull())
            if (c.billId == billId) return true;
        return false;
    }

    JoinClaimLoopbackTest() { FirebaseService::setStore(&gateway); }
    ~JoinClaimLoopbackTest() override {
        FirebaseService::setStore(nullptr);
        for (Till *t : {&till1, &till2}) {
            t->account->never.release();  // the stored session's load, held so the sign-in stays
            t->container.reset();
        }
    }

    testing_support::LocalBoxes boxes;
    Till till1;
    Till till2;
    server_testing::NetDevice site = world.device(world.tokens->issue("u1"));
    // The bill pushes go through the first till's client.
    firebase::ClientCloudStore gateway{first.db, []() -> std::optional<QString> { return QStringLiteral("u1"); }};
};

TEST_F(JoinClaimLoopbackTest, AClaimedJoinLinkPutsThePhoneOnTheBillOfBothTillsAndTheMemberShowsWithDetails) {
    RestaurantSettings settings{.restaurantName = "Spice"};
    settings.loyaltyStampsNeeded = 6;
    settings.loyaltyEarnItemIds = {"m1"};
    settings.loyaltyRewardItemId = "m2";
    Bill bill;
    bill.id = QStringLiteral("bill-7");
    bill.billNumber = QStringLiteral("W0007");
    bill.dateTime = DateTime::now();
    bill.total = 240;
    bill.paymentMethod = QStringLiteral("Cash");
    testing_support::runTask(BillRepository().save(bill));

    open(till1, first);
    open(till2, second);
    // The link the receipt's join QR carries.
    const std::optional<QString> link = loyaltyJoinUrlFor(bill, settings);
    ASSERT_TRUE(link);
    const QString claimed = link->section(QStringLiteral("/j/"), 1).section(QLatin1Char('?'), 0, 0);
    EXPECT_EQ(claimed, bill.id) << link->toStdString();

    QElapsedTimer took;
    took.start();
    testing_support::runTask(customer_site::placeClaim(site.db, QStringLiteral("restaurants/u1"), claimed,
                                                       QStringLiteral("0501234567")));
    ASSERT_TRUE(waitUntil([&] {
        const auto stored = BillRepository().getById(bill.id);
        return heard(till1, bill.id) && heard(till2, bill.id) && stored && stored->loyaltyPhone;
    }));
    std::printf("claimed phone on the stored bill after %lld ms\n", static_cast<long long>(took.elapsed()));
    EXPECT_EQ(BillRepository().getById(bill.id)->loyaltyPhone, QStringLiteral("0501234567"));
    ASSERT_TRUE(waitUntil([&] {
        const auto cloudBill = world.stored(QStringLiteral("restaurants/u1/bills/") + bill.id);
        return cloudBill && cloudBill->value(QStringLiteral("loyaltyPhone")) == QStringLiteral("0501234567");
    })) << "the cloud bill every other till mirrors";
    std::printf("claimed phone on the cloud bill after %lld ms\n", static_cast<long long>(took.elapsed()));
    const cloud::DocumentSnapshot onTill2 =
        testing_support::runTask(second.db.doc(QStringLiteral("restaurants/u1/bills/") + bill.id).get());
    EXPECT_EQ(onTill2.data().value(QStringLiteral("loyaltyPhone")), QStringLiteral("0501234567")) << "read by till 2";

    // The member's details from the join page, read on till 2 and merged into the members list.
    testing_support::runTask(customer_site::placeMember(
        site.db, QStringLiteral("restaurants/u1"),
        customer_site::JoinMember{QStringLiteral("0501234567"), QStringLiteral("Asha"), QStringLiteral("1990-07-15"),
                                  QStringLiteral("12 Lake Road")}));
    cloud::Firestore::setInstance(second.db);
    const std::vector<LoyaltyCustomer> details =
        testing_support::runTask(LoyaltyCustomerRepository(second.db).getAll());
    cloud::Firestore::setInstance(first.db);
    const std::vector<Member> members =
        mergeMembers(details, {}, settings.loyaltyHeadStart, RegionConfig::fromCountry(settings.country));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].displayName(), QStringLiteral("Asha"));
    ASSERT_TRUE(members[0].details);
    EXPECT_EQ(members[0].details->dob, QStringLiteral("1990-07-15"));
    EXPECT_EQ(members[0].details->address, QStringLiteral("12 Lake Road"));
    EXPECT_TRUE(memberInfoLine(members[0]).contains(QStringLiteral("Address saved")))
        << memberInfoLine(members[0]).toStdString();
}

}  // namespace
