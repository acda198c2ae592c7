// A day at the restaurant, then Payments & Bank on two devices: every balance equals its opening
// plus its own records after the anchor, summed here by hand.
#include "features/bank/bank_providers.h"
#include "features/bank/fund_transfers.h"
#include "features/bank/object_names.h"
#include "features/bank/payments_bank_screen.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/state/provider_container.h"
#include "features/accounts/accounts_repository.h"
#include "features/expenses/expenses_providers.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <QLabel>

using namespace features::bank;

namespace {

// Two devices work on one restaurant. The till records the day, and the office then has to reach
// the same balances from what was shared. The world starts at 21:00, so every record made through
// at() lies in the past.
class BooksAgreeTest : public testing_support::EngineWorld {
protected:
    BooksAgreeTest() : EngineWorld(DateTime::local(2026, 3, 10, 21).microsecondsSinceEpoch()) {
        till = device();
        office = device();
        use(till);
        FirebaseService::setStore(&gateway);
    }
    // The screen goes first, then pending work is settled, and the global store pointer is cleared
    // last, before the gateway member it points to is destroyed.
    ~BooksAgreeTest() override {
        screen.reset();
        settle();
        FirebaseService::setStore(nullptr);
    }

    static DateTime at(int hour, int minute = 0) { return DateTime::local(2026, 3, 10, hour, minute); }

    // Every account is anchored at 9:00, whatever its creation minute; that minute just sets the
    // age order. A failed ASSERT in here leaves this helper but not the test that called it.
    void account(const QString &id, QStringList methods, double opening, int createdMinute) {
        MoneyAccount a;
        a.id = id;
        a.name = id;
        a.type = id == QLatin1String("drawer") ? QStringLiteral("cash") : QStringLiteral("bank");
        a.methods = std::move(methods);
        a.openingBalance = opening;
        a.createdAt = at(8, createdMinute);
        a.openingAt = at(9);
        ASSERT_TRUE(features::accounts::AccountsRepository(cloud::Firestore::instance()).saveAccount(a));
    }
    void bill(const QString &id, const QString &method, double total, const DateTime &when, double splitCash = 0,
              double splitCard = 0, double tip = 0) {
        Bill b;
        b.id = id;
        b.billNumber = id;
        b.paymentMethod = method;
        b.total = total;
        b.splitCash = splitCash;
        b.splitCard = splitCard;
        // Whatever a split bill does not cover in cash or by card is credit. For the 300 bill with
        // 100 and 150 that is 50, which reaches no account.
        b.splitCredit = method == QLatin1String("Split") ? total - splitCash - splitCard : 0;
        b.tipAmount = tip;
        b.dateTime = when;
        run(BillRepository().save(b));
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
    testing_support::EngineDevice office;
    std::unique_ptr<QWidget> screen;
};

TEST_F(BooksAgreeTest, EveryBalanceIsItsOpeningPlusItsRecordsAfterTheAnchor) {
    account("drawer", {"Cash"}, 1000, 0);
    account("bank", {"Card", "UPI"}, 5000, 1);
    account("partner", {}, 0, 2);
    settle();

    // Paid at 8:30, before the 9:00 anchor, so the 999 must not appear in the drawer: the opening
    // balance is taken to contain it.
    bill("before-anchor", "Cash", 999, at(8, 30));
    bill("cash", "Cash", 300, at(10));
    // The tip of 20 follows the card payment, so the bank receives 520.
    bill("card", "Card", 500, at(11), 0, 0, 20);
    bill("split", "Split", 300, at(12), 100, 150, 10);
    bill("upi", "UPI", 250, at(13));
    // A credit bill brings in no money, so its 400 belongs to neither sum below.
    bill("credit", "Credit", 400, at(14));
    state::ProviderContainer tillDevice;
    Expense tillExpense;
    tillExpense.id = QStringLiteral("milk");
    tillExpense.title = QStringLiteral("Milk");
    tillExpense.amount = 120;
    tillExpense.category = QStringLiteral("Ingredients");
    tillExpense.paymentMethod = QStringLiteral("Cash");
    tillExpense.dateTime = at(15);
    tillExpense.tillSessionId = QStringLiteral("s1");
    run(tillDevice.notifier(features::expenses::expensesProvider).add(tillExpense));
    PurchaseBill purchase;
    purchase.id = QStringLiteral("p1");
    purchase.paymentType = QStringLiteral("Cash");
    purchase.grandTotal = 700;
    purchase.createdAt = at(16);
    // The purchase goes in as a cloud document, while the expense above is added through its
    // provider, so the balances have to combine records that arrive by different routes.
    put(QStringLiteral("restaurants/u1/purchase_bills/p1"), purchase.toMap());
    FundTransfer transfer;
    transfer.id = QStringLiteral("t1");
    transfer.fromAccountId = QStringLiteral("bank");
    transfer.toAccountId = QStringLiteral("drawer");
    transfer.amount = 2000;
    transfer.at = at(17);
    // The two flags say whether From and To are the drawer. Here only To is, yet the balances move
    // on both sides, 2,000 out of the bank and into the drawer.
    EXPECT_TRUE(run(recordTransfer(FundTransferRepository(cloud::Firestore::instance()),
                                   shiftMirror(features::dayclose::CashSessionService(cloud::Firestore::instance())),
                                   transfer, false, true))
                    .saved);
    // A movement posted directly to an account, with no bill or transfer behind it; direction "in"
    // adds its 350.
    AccountMovement posting;
    posting.id = QStringLiteral("m1");
    posting.accountId = QStringLiteral("bank");
    posting.amount = 350;
    posting.direction = QStringLiteral("in");
    posting.at = at(18);
    EXPECT_TRUE(features::accounts::AccountsRepository(cloud::Firestore::instance()).saveMovement(posting));
    settle();

    // The drawer comes to 2,580: opening 1,000, cash bill 300, the split's cash 100, less the
    // expense of 120 and the purchase of 700, plus the transfer. The bank comes to 4,280: opening
    // 5,000, then 520, 160 and 250 from bills, less the transfer of 2,000, plus the posting of
    // 350.
    const double drawer = 1000 + 300 + 100 - 120 - 700 + 2000;
    const double bank = 5000 + (500 + 20) + (150 + 10) + 250 - 2000 + 350;
    const AccountBalances expected = {{"drawer", drawer}, {"bank", bank}, {"partner", 0}};

    // The returned handle keeps the balances listened to while settle() lets the records arrive;
    // the listener itself has nothing to do.
    auto keep = tillDevice.listen(accountBalancesProvider, state::Listener<AccountBalances>([](auto *, auto &) {}));
    settle();
    EXPECT_EQ(tillDevice.read(accountBalancesProvider), expected) << "the till";

    // The switch comes before the new container and screen are made, so that they start out on the
    // office device.
    use(office);
    state::ProviderContainer officeDevice;
    screen.reset(new PaymentsBankScreen(officeDevice));
    screen->show();
    settle();
    EXPECT_EQ(officeDevice.read(accountBalancesProvider), expected) << "the office";
    EXPECT_EQ(screen->findChild<QLabel *>(names::accountBalance("drawer"))->text(), QStringLiteral("₹2,580"));
    EXPECT_EQ(screen->findChild<QLabel *>(names::accountBalance("bank"))->text(), QStringLiteral("₹4,280"));
    EXPECT_EQ(screen->findChild<QLabel *>(names::accountBalance("partner"))->text(), QStringLiteral("₹0"));
    // The screen is a fixture member but uses the container local to this test, so it has to be
    // destroyed before the test body ends.
    screen.reset();
}

}  // namespace
