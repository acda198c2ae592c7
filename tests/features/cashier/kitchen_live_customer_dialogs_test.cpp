// The delivery and credit customer dialogs driven headless over scripted lookups.
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "features/cashier/customers/credit_customer_dialog.h"
#include "features/cashier/customers/customer_entries.h"
#include "features/cashier/customers/customer_picker_sheet.h"
#include "features/cashier/customers/customer_providers.h"
#include "features/cashier/customers/delivery_details_dialog.h"
#include "features/cashier/customers/object_names.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace features::cashier;
namespace names = features::cashier::customer_names;
using testing_support::drainEvents;

namespace {

// Shared state for the dialog tests. The lookups read these tables when they are called, so a test
// can fill them after the container is built. Members are destroyed in reverse order: the window
// goes first with its child dialogs, while the container and the tables they use still exist.
struct Dialogs : ::testing::Test {
    ScopedManualClock clock;
    QStringList asked;
    std::map<QString, SavedCustomer> saved;
    std::map<QString, std::shared_ptr<testing_support::Gate>> held;
    std::map<QString, double> balances;
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;

    Dialogs() {
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{customerLookupsProvider.overrideWith([this](state::Ref &) {
                CustomerLookups l;
                l.getByPhone = [this](QString key) -> QCoro::Task<std::optional<SavedCustomer>> {
                    // Logged before any waiting, so the list shows which lookups were started, not
                    // which were answered.
                    asked << key;
                    // Indexing adds a null gate for an unknown key, and a null gate means no wait.
                    // A test that wants a late answer has to place its gate before typing the
                    // number.
                    if (auto gate = held[key]) co_await gate->wait();
                    // The customer is looked up after the gate opens, so the answer reflects the
                    // table at release time.
                    auto it = saved.find(key);
                    if (it == saved.end()) co_return std::nullopt;
                    co_return it->second;
                };
                l.getAll = [this]() -> QCoro::Task<std::vector<SavedCustomer>> {
                    // The rows come out in the order of the map's keys. This call is not logged in
                    // asked, so opening the picker leaves that list untouched.
                    std::vector<SavedCustomer> all;
                    for (const auto &[k, c] : saved) all.push_back(c);
                    co_return all;
                };
                // Answers directly instead of through a coroutine, and gives 0 for a number
                // without a balance.
                l.balanceFor = [this](QString key) { return balances.count(key) ? balances[key] : 0.0; };
                return l;
            })});
        window.resize(1000, 700);
        window.show();
    }

    template <typename T = QWidget>
    T *find(QWidget *root, const QString &name) {
        return root->findChild<T *>(name);
    }
    // Sends real key presses and does not clear the field, so successive calls extend the text.
    // The assertion inside leaves just this helper, not the calling test.
    void type(QWidget *dialog, const QString &field, const QString &text) {
        auto *edit = find<QLineEdit>(dialog, field + QStringLiteral(".input"));
        ASSERT_TRUE(edit) << field.toStdString();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        drainEvents();
    }
};

}  // namespace

TEST_F(Dialogs, DeliveryFillsOnlyEmptyFieldsOncePerKeyAndSavesTheTypedMobile) {
    saved["98765432"] = SavedCustomer{"98765432", "Ravi", "12 MG Road", 3, std::nullopt};
    auto answer = std::make_shared<std::optional<DeliveryInfo>>();
    // Set after the dialog has returned, because an empty answer alone could mean either still
    // open or closed without details.
    auto done = std::make_shared<bool>(false);
    [](QWidget *from, state::ProviderContainer &container, auto out, auto flag) -> QCoro::Task<> {
        *out = co_await showDeliveryDetailsDialog(from, container,
                                                  DeliveryInfo{QString(), QStringLiteral("Meera"), QString()});
        *flag = true;
    }(&window, *container, answer, done);
    drainEvents();
    auto *dialog = window.findChild<DeliveryDetailsDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(asked.isEmpty()) << "initial values start no lookup";
    EXPECT_FALSE(dialog->canSave());

    // Holds six digits once the blanks and the dash are dropped, and no lookup starts. The next
    // call completes 98765432, which is the sole key in the log, so the shorter numbers passed on
    // the way were not looked up either.
    type(dialog, names::deliveryPhone, QStringLiteral(" 98-76 54"));
    EXPECT_TRUE(asked.isEmpty());
    type(dialog, names::deliveryPhone, QStringLiteral("32 "));
    EXPECT_EQ(asked, QStringList{"98765432"});
    EXPECT_EQ(find<QLineEdit>(dialog, names::deliveryName + ".input")->text(), QStringLiteral("Meera"))
        << "typed name stays";
    EXPECT_EQ(find<QPlainTextEdit>(dialog, names::deliveryAddress)->toPlainText(), QStringLiteral("12 MG Road"));
    EXPECT_TRUE(dialog->returning());
    EXPECT_TRUE(find(dialog, names::deliveryReturning)->isVisibleTo(dialog));

    auto *phone = find<QLineEdit>(dialog, names::deliveryPhone + ".input");
    // The two presses remove the trailing blank and the last digit, and typing them again restores
    // the same key. The log must stay at one entry even though the number was incomplete in
    // between.
    QTest::keyClick(phone, Qt::Key_Backspace);
    QTest::keyClick(phone, Qt::Key_Backspace);
    QTest::keyClicks(phone, QStringLiteral("2 "));
    drainEvents();
    EXPECT_EQ(asked.size(), 1) << "the same key is not looked up again";

    QTest::mouseClick(find<AppButton>(dialog, names::deliverySave), Qt::LeftButton);
    drainEvents();
    drainEvents();
    ASSERT_TRUE(*done);
    ASSERT_TRUE(*answer);
    // The stored phone is the typed text with its outer blanks removed; the dash and the inner
    // blank stay. The digits-only form serves as the lookup key.
    EXPECT_EQ((*answer)->phone, QStringLiteral("98-76 5432"));
    EXPECT_EQ((*answer)->name, QStringLiteral("Meera"));
    EXPECT_EQ((*answer)->address, QStringLiteral("12 MG Road"));
}

TEST_F(Dialogs, ALateAnswerForANumberNoLongerTypedFillsNothing) {
    saved["11112222"] = SavedCustomer{"11112222", "Old", "Old Street", 1, std::nullopt};
    held["11112222"] = std::make_shared<testing_support::Gate>();
    auto *dialog = openCustomerDetails<DeliveryDetailsDialog>(&window, *container, std::nullopt);
    drainEvents();
    type(dialog, names::deliveryPhone, QStringLiteral("11112222"));
    // The ninth digit changes the number to 111122223 while the answer for 11112222 is still held
    // back. Once released, that answer no longer matches the field and must not fill the address
    // or mark the customer as returning.
    type(dialog, names::deliveryPhone, QStringLiteral("3"));
    held["11112222"]->release();
    drainEvents();
    EXPECT_EQ(find<QPlainTextEdit>(dialog, names::deliveryAddress)->toPlainText(), QString());
    EXPECT_FALSE(dialog->returning());
    // The phone is filled in, so the empty address is what keeps the dialog open here.
    QTest::mouseClick(find<AppButton>(dialog, names::deliverySave), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(dialog->isFinished()) << "SAVE is inert without an address";
}

TEST_F(Dialogs, PickingACustomerReplacesEveryFieldAndNeedsAnAddressAgain) {
    // The stored phone differs from the table's key on purpose: the dialog shows the customer's
    // own number reduced to digits, 97155501234. The empty address is there to overwrite the typed
    // one.
    saved["55501234"] = SavedCustomer{"+971 55 501234", "Abdul", "", 2, std::nullopt};
    // The fields are address, name and phone in that order. An address and a phone are enough to
    // save; the name may be empty.
    auto *dialog =
        openCustomerDetails<DeliveryDetailsDialog>(&window, *container, DeliveryInfo{"Typed address", "", "99999999"});
    drainEvents();
    EXPECT_TRUE(dialog->canSave());
    QTest::mouseClick(find<AppButton>(dialog, names::deliverySearch), Qt::LeftButton);
    drainEvents();
    auto *picker = window.findChild<CustomerPickerSheet *>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->rowCount(), 1);
    QWidget *row = find(picker, names::pickerRowPrefix + "0");
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    drainEvents();
    drainEvents();
    EXPECT_EQ(find<QLineEdit>(dialog, names::deliveryPhone + ".input")->text(), QStringLiteral("97155501234"));
    EXPECT_EQ(find<QLineEdit>(dialog, names::deliveryName + ".input")->text(), QStringLiteral("Abdul"));
    // Unlike a lookup, which fills just the gaps, a pick replaces even a typed address with an
    // empty one. That is why saving is blocked again below.
    EXPECT_EQ(find<QPlainTextEdit>(dialog, names::deliveryAddress)->toPlainText(), QString());
    EXPECT_TRUE(dialog->returning());
    EXPECT_FALSE(dialog->canSave());
    EXPECT_TRUE(asked.isEmpty()) << "a picked number is not looked up";
}

TEST_F(Dialogs, CreditShowsTheBookBalanceFillsAnEmptyNameAndSavesOnlyWhenAllowed) {
    saved["98765432"] = SavedCustomer{"98765432", "Ravi", "", 1, std::nullopt};
    balances["98765432"] = 250;
    auto *dialog = openCustomerDetails<CreditCustomerDialog>(&window, *container, std::nullopt);
    drainEvents();
    // Seven digits are not enough for the balance to appear, and the name is still empty, so the
    // Return key that follows has to be ignored.
    type(dialog, names::creditPhone, QStringLiteral("9876543"));
    EXPECT_FALSE(find(dialog, names::creditBalance)->isVisibleTo(dialog));
    auto *name = find<QLineEdit>(dialog, names::creditName + ".input");
    QTest::keyClick(name, Qt::Key_Return);
    drainEvents();
    EXPECT_FALSE(dialog->isFinished()) << "the done key saves only when allowed";
    // The eighth digit completes the key. The balance, the name and the returning mark all follow
    // from this one key press.
    type(dialog, names::creditPhone, QStringLiteral("2"));
    EXPECT_TRUE(find(dialog, names::creditBalance)->isVisibleTo(dialog));
    EXPECT_DOUBLE_EQ(dialog->balance(), 250);
    EXPECT_EQ(name->text(), QStringLiteral("Ravi"));
    EXPECT_TRUE(dialog->returning());
    // Collects the text of every label in the dialog, so the wording can be checked without
    // knowing which label holds it.
    const QStringList texts = [&] {
        QStringList t;
        for (auto *l : dialog->findChildren<QLabel *>()) t << l->text();
        return t;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Already owes")));
    // The same key press that did nothing earlier now closes the dialog, since a phone and a name
    // are both present.
    QTest::keyClick(name, Qt::Key_Return);
    drainEvents();
    EXPECT_TRUE(dialog->isFinished());
}

TEST_F(Dialogs, TheCounterEntriesStoreAConfirmedCustomerAndKeepTheOldOneOnCancel) {
    // Puts a customer into the cart before the dialog opens; it serves both as the opening values
    // and as what a cancel must leave untouched.
    setOrderSide(container->notifier(orderSideProvider), &OrderSide::creditInfo,
                 CreditInfo{QStringLiteral("Old"), QStringLiteral("11111111")});
    // Three states: empty while the question is open, false after a cancel and true after a
    // confirmed customer. The assertion on the outer value therefore checks that the coroutine has
    // finished.
    auto stored = std::make_shared<std::optional<bool>>();
    [](QWidget *from, state::ProviderContainer *c, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        auto asking = askCreditCustomer(from, *c);
        const std::optional<CreditInfo> answer = co_await asking;
        *out = answer.has_value();
    }(&window, container.get(), stored);
    drainEvents();
    auto *dialog = window.findChild<CreditCustomerDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(find<QLineEdit>(dialog, names::creditName + ".input")->text(), QStringLiteral("Old"))
        << "opened with the cart's customer";
    find<AppButton>(dialog, names::creditCancel)->click();
    drainEvents();
    drainEvents();
    ASSERT_TRUE(*stored);
    EXPECT_FALSE(**stored);
    EXPECT_EQ(container->read(orderSideProvider).creditInfo->name, QStringLiteral("Old"));

    auto delivered = std::make_shared<std::optional<bool>>();
    [](QWidget *from, state::ProviderContainer *c, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        auto asking = askDeliveryDetails(from, *c);
        const std::optional<DeliveryInfo> answer = co_await asking;
        *out = answer.has_value();
    }(&window, container.get(), delivered);
    drainEvents();
    auto *delivery = window.findChild<DeliveryDetailsDialog *>();
    ASSERT_TRUE(delivery);
    type(delivery, names::deliveryPhone, QStringLiteral("98765432"));
    // The blanks around the address check that it is trimmed before it reaches the cart. No
    // customer is saved for this number, so the lookup fills nothing, and the details are
    // confirmed without a name.
    find<QPlainTextEdit>(delivery, names::deliveryAddress)->setPlainText(QStringLiteral(" 4 Lake Road "));
    delivery->save();
    drainEvents();
    drainEvents();
    ASSERT_TRUE(*delivered);
    EXPECT_TRUE(**delivered);
    // Read from the cart's provider and not from the returned answer, which proves that the entry
    // function itself stored the details.
    const auto info = container->read(orderSideProvider).deliveryInfo;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->address, QStringLiteral("4 Lake Road"));
    EXPECT_EQ(info->phone, QStringLiteral("98765432"));
}
