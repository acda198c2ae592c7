// The bank screens headless over restaurant "u1" on an in-process engine: what they show from the
// live account lists, and what their taps write.
#include "features/bank/fund_transfer_screen.h"
#include "features/bank/new_transfer_sheet.h"
#include "features/bank/object_names.h"
#include "features/bank/payments_bank_screen.h"

#include "core/firebase/client_cloud_store.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/route.h"
#include "features/accounts/accounts_repository.h"
#include "features/dayclose/cash_session_providers.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace features::bank;

namespace {

// Gives each test a device on the engine, a window and an empty set of local boxes. Tests seed
// documents straight into the store, act through the screen, call settle() so that pending work
// finishes, and then read the stored documents back.
class BankScreensTest : public testing_support::EngineWorld, public testing_support::ScreenHarness {
protected:
    BankScreensTest()
        : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()), ScreenHarness(QSize(1366, 768)) {
        till = device();
        use(till);
        // The store is registered globally as a pointer to a member, so the destructor has to
        // unregister it.
        FirebaseService::setStore(&gateway);
    }
    // Members are destroyed before the base classes, so the window that the harness holds would
    // outlive the container its screen watches. It is therefore closed here, the remaining work is
    // settled while the store still exists, and only then is the global pointer cleared.
    ~BankScreensTest() override {
        if (window_) OverlayHost::of(window_.get());
        closeWindow();
        settle();
        FirebaseService::setStore(nullptr);
    }

    // Writes the account document directly instead of going through the repository. A larger
    // minutesOld means an earlier createdAt, which fixes the age order of the accounts, and the
    // balance is anchored at that same moment.
    void putAccount(const QString &id, const QString &type, QStringList methods, double opening, int minutesOld,
                    bool active = true) {
        MoneyAccount a;
        a.id = id;
        a.name = id;
        a.type = type;
        a.methods = std::move(methods);
        a.openingBalance = opening;
        a.createdAt = DateTime::now().addSeconds(-60 * minutesOld);
        a.openingAt = a.createdAt;
        a.isActive = active;
        put(QStringLiteral("restaurants/u1/money_accounts/") + id, a.toMap());
    }
    // The document must exist, because the stored value is dereferenced without a check.
    MoneyAccount storedAccount(const QString &id) {
        return MoneyAccount::fromMap(*stored(QStringLiteral("restaurants/u1/money_accounts/") + id));
    }

    using EngineWorld::settle;

    // Declared first so that it is destroyed last, after the container and the device.
    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
    state::ProviderContainer container;
};

TEST_F(BankScreensTest, PaymentsAndBankPointsAMethodInOneWriteAndRemovesByDeactivating) {
    // Card starts on both the drawer and the bank, with the drawer the older of the two, and the
    // removed account holds UPI. This lets one flow show a double claim being cleared and an
    // inactive account being left alone.
    putAccount("drawer", "cash", {"Cash", "Card"}, 500, 60);
    putAccount("bank", "bank", {"Card"}, -80, 30);
    putAccount("gone", "bank", {"UPI"}, 0, 90, false);
    auto *screen = show(new PaymentsBankScreen(container));
    EXPECT_TRUE(find(names::accountTile("drawer")));
    EXPECT_FALSE(find(names::accountTile("gone"))) << "a removed account leaves the list";
    // A balance below zero is painted in the red checked here.
    EXPECT_TRUE(find<QLabel>(names::accountBalance("bank"))->styleSheet().contains("#ff4444"));
    EXPECT_TRUE(find<QLabel>(names::accountBalance("drawer"))->text().contains("500"));
    EXPECT_TRUE(find(names::paymentsBankCards)->isVisibleTo(screen));
    EXPECT_TRUE(find(names::methodRow("UPI"))) << "India offers UPI";

    // Choosing the bank takes Card off the drawer and leaves the bank's own list as it was, since
    // it held Card already.
    screen->pickAccountForMethod(QStringLiteral("Card"));
    settle();
    ASSERT_TRUE(find(names::methodSheetAccount("bank")));
    find<QAbstractButton>(names::methodSheetAccount("bank"))->click();
    settle();
    EXPECT_EQ(storedAccount("drawer").methods, QStringList{"Cash"});
    EXPECT_EQ(storedAccount("bank").methods, QStringList{"Card"});

    // Closing the sheet without a choice is itself an answer: Cash ends up on no account, which
    // empties the drawer's list.
    screen->pickAccountForMethod(QStringLiteral("Cash"));
    settle();
    OverlayHost::of(screen)->pop();  // dismissed: "Not tracked"
    settle();
    EXPECT_TRUE(storedAccount("drawer").methods.isEmpty());
    EXPECT_EQ(storedAccount("gone").methods, QStringList{"UPI"}) << "removed accounts are never changed";

    // The schemes are saved on the account that holds Card, which is the bank since the step
    // above, and keep the order in which they were ticked.
    screen->toggleCardBrand(QStringLiteral("Visa"));
    settle();
    screen->toggleCardBrand(QStringLiteral("RuPay"));
    settle();
    EXPECT_EQ(storedAccount("bank").cardBrands, (QStringList{"Visa", "RuPay"}));

    // This call opens the dialog; the account is deactivated after its confirm button is clicked.
    // The document and its methods remain, and just isActive changes.
    screen->confirmRemove(storedAccount("bank"));
    settle();
    find<QAbstractButton>(QStringLiteral("confirmDialog.confirm"))->click();
    settle();
    EXPECT_FALSE(storedAccount("bank").isActive);
    EXPECT_EQ(storedAccount("bank").methods, QStringList{"Card"}) << "its methods stay stored";
    EXPECT_EQ(snackText(), QStringLiteral("bank removed"));
    EXPECT_FALSE(find(names::accountTile("bank")));
}

TEST_F(BankScreensTest, ATransferIntoTheDrawerReachesTheOpenShift) {
    putAccount("drawer", "cash", {"Cash"}, 500, 60);
    putAccount("bank", "bank", {"Card"}, 5000, 30);
    CashSession shift;
    shift.sessionId = QStringLiteral("s1");
    shift.status = QStringLiteral("open");
    shift.cashierName = QStringLiteral("Asha");
    shift.openedAt = DateTime::now();
    // The shift is needed twice: as a stored document, which receives the movement, and as the
    // provider's value below, from which the screen learns that a shift is open.
    put(QStringLiteral("restaurants/u1/cash_sessions/s1"), shift.toMap());
    using Current = state::AsyncValue<std::optional<CashSession>>;
    // The override is a fixed value and does not follow the document, so the result has to be read
    // from the store later. The container is local to the test and ends before the fixture's
    // destructor runs.
    state::ProviderContainer withShift(
        {features::dayclose::currentCashSessionProvider.overrideWithValue(Current::data(shift))});
    auto *screen = show(new FundTransferScreen(withShift));
    EXPECT_TRUE(find(names::fundTransferEmpty)->isVisibleTo(screen));

    screen->openSheet();
    settle();
    NewTransferSheet *sheet = screen->sheet();
    ASSERT_TRUE(sheet);
    auto *from = sheet->findChild<QComboBox *>(names::newTransferFrom);
    auto *to = sheet->findChild<QComboBox *>(names::newTransferTo);
    // From is chosen first because the choice rebuilds the To list: two accounts less the chosen
    // one leave a single entry.
    from->setCurrentIndex(from->findData("bank"));
    settle();
    EXPECT_EQ(to->count(), 1) << "To leaves out the From account";
    to->setCurrentIndex(to->findData("drawer"));
    settle();
    EXPECT_EQ(sheet->findChild<QLabel *>(names::newTransferFromBalance)->text(), QStringLiteral("₹5,000"));
    EXPECT_TRUE(sheet->findChild<QLabel *>(names::newTransferNote)->text().startsWith("Cash arrives"));
    auto *amount = sheet->findChild<AppTextField *>(names::newTransferAmount);
    // Confirming without an amount must not start a save, and the same sheet is used again below.
    sheet->confirm();
    settle();
    EXPECT_FALSE(sheet->isSaving()) << "no amount: \"Enter an amount\"";
    // Taken from the shift as it was seeded, so the later comparison isolates the 2,000 that the
    // transfer adds.
    const double expectedBefore = shift.expectedCashNow(0, 0);
    QTest::keyClicks(amount->field(), "2000");
    // The second confirm comes before settle(), while the first save is still under way, and must
    // be ignored. Otherwise the shift would be paid 2,000 twice.
    sheet->confirm();
    sheet->confirm();
    settle();
    const auto shiftNow = CashSession::fromMap(*stored("restaurants/u1/cash_sessions/s1"));
    ASSERT_EQ(shiftNow.paidIn.size(), 1u) << "one confirmation, one movement";
    // The test picks no type, so "ATM Withdrawal" is what the sheet itself arrived at for a bank
    // to drawer transfer. The last part names the side that is not the drawer.
    EXPECT_EQ(shiftNow.paidIn[0].reason, QStringLiteral("Transfer in - ATM Withdrawal - bank"));
    EXPECT_EQ(shiftNow.expectedCashNow(0, 0), expectedBefore + 2000) << "the shift's expected cash moves by it";
    EXPECT_EQ(snackText(), QStringLiteral("Transfer recorded"));
    EXPECT_FALSE(screen->sheet()) << "the sheet closed";
    EXPECT_TRUE(find(names::transferTile(0)));
    EXPECT_TRUE(find<QLabel>(names::fundTransferTotal)->text().contains("2,000"));
    closeWindow();  // before the container it watches
}

// A transfer needs two different accounts, so with a single one openSheet() creates no sheet and
// the snack bar tells the user what to do.
TEST_F(BankScreensTest, WithOneAccountTheButtonOnlyExplains) {
    putAccount("drawer", "cash", {"Cash"}, 500, 60);
    auto *screen = show(new FundTransferScreen(container));
    EXPECT_TRUE(find(names::fundTransferNeedAccounts)->isVisibleTo(screen));
    screen->openSheet();
    settle();
    EXPECT_FALSE(screen->sheet());
    EXPECT_EQ(snackText(), QStringLiteral("Add two accounts in Payments & Bank first"));
}

}  // namespace
