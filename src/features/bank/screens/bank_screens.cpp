// Payments & Bank (accounts of every kind, an overdrawn one, a removed one left out), the method
// sheet, the account editor, the remove question, Fund Transfer with today's transfers and the
// new-transfer sheet, for zerbano-screens.
#include "core/database/repositories/expenses_repository.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "features/accounts/accounts_repository.h"
#include "features/bank/account_editor_sheet.h"
#include "features/bank/fund_transfer_screen.h"
#include "features/bank/new_transfer_sheet.h"
#include "features/bank/object_names.h"
#include "features/bank/payments_bank_screen.h"
#include "features/dayclose/cash_session_providers.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace features::bank;

namespace {

using screens::settle;

// Keys into the named field of the open window, as a person types them.
void typeInto(QWidget *screen, const QString &name, const QString &keys) {
    // The search starts at the window, not at `screen`, so fields of a sheet opened over the
    // screen are found too. A name that matches nothing returns quietly and types nothing, so the
    // entry shows the untouched form.
    auto *field = screen->window()->findChild<AppTextField *>(name);
    if (!field) return;
    field->field()->setFocus();
    for (const QChar c : keys) {
        // Qt's key codes for Latin letters are the upper-case characters, while the text carries
        // what gets inserted: 'k' goes out as Qt::Key_K with the text "k", and '5' is the same in
        // both. Sending key presses instead of calling setText() takes the input through the line
        // edit's own key handling. sendEvent() delivers before it returns, so the event can live
        // on the stack.
        QKeyEvent press(QEvent::KeyPress, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field->field(), &press);
    }
    settle();
}

// Builds the part every fixture account shares. Bank name, last four digits, card brands and the
// active flag keep their defaults until the caller sets them.
MoneyAccount account(const FixtureRestaurant &r, const QString &id, const QString &name, const QString &type,
                     QStringList methods, double opening, int daysOld) {
    MoneyAccount a;
    a.id = id;
    a.name = name;
    a.type = type;
    a.methods = std::move(methods);
    a.openingBalance = opening;
    a.createdAt = FixtureRestaurant::now(r.country()).addDays(-daysOld);
    // The opening moment is the start of today whatever the account's age: the drawer, created 40
    // days ago, still opens with its 5000 today.
    a.openingAt = FixtureRestaurant::now(r.country()).startOfDay();
    return a;
}

// The order of the returned list is part of the contract: registerBankScreens() picks accounts by
// position, [2] for the bank account and [4] for the overdrawn one. Add new accounts at the end,
// or change those indexes along with the list.
std::vector<MoneyAccount> fixtureAccounts(const FixtureRestaurant &r) {
    const bool uae = r.country() == QLatin1String("AE");
    MoneyAccount drawer = account(r, "drawer", "Cash in hand", "cash", {"Cash"}, uae ? 800 : 5000, 40);
    MoneyAccount bank = account(r, "bank", uae ? "Emirates NBD Current" : "HDFC Current", "bank",
                                uae ? QStringList{"Card"} : QStringList{"Card", "UPI"}, uae ? 24500 : 185000, 39);
    bank.bankName = uae ? QStringLiteral("Emirates NBD") : QStringLiteral("HDFC Bank");
    bank.last4 = QStringLiteral("7598");
    bank.cardBrands = uae ? QStringList{"Visa", "Mastercard", "Amex"} : QStringList{"RuPay", "Visa"};
    // No payment method lands here and the opening balance is zero, which gives the tiles a case
    // with neither.
    MoneyAccount partner = account(r, "partner", "Ravi (partner)", "partner", {}, 0, 30);
    MoneyAccount overdrawn =
        account(r, "overdraft", "Overdraft account", "bank", {"Bank Transfer"}, uae ? -1200 : -15250, 20);
    overdrawn.bankName = QStringLiteral("ICICI");
    overdrawn.last4 = QStringLiteral("0041");
    MoneyAccount removed = account(r, "old", "Old savings", "bank", {"Cheque"}, 900, 60);
    // The only inactive account, and first in the list, so a screen that forgets to filter shows
    // it at once.
    removed.isActive = false;
    return {removed, drawer, bank, partner, overdrawn};
}

// Newest first: 20, 140 and 300 minutes ago. All three times count back from one `now`, so the
// gaps between them are exact. The empty description of t2 and the long one of t1 are there to
// show both extremes.
std::vector<FundTransfer> fixtureTransfers(const FixtureRestaurant &r) {
    const DateTime now = FixtureRestaurant::now(r.country());
    const bool uae = r.country() == QLatin1String("AE");
    auto transfer = [&](const QString &id, const QString &kind, const QString &from, const QString &to, double amount,
                        int minutesAgo, const QString &description) {
        FundTransfer t;
        t.id = id;
        t.type = kind;
        t.fromLabel = from;
        t.toLabel = to;
        t.amount = amount;
        // Minutes become negative seconds, so 140 moves the time back by 8400 seconds.
        t.at = now.addSeconds(-60 * minutesAgo);
        t.byName = QStringLiteral("Meera Nair");
        t.description = description;
        return t;
    };
    return {
        transfer("t3", "Bank Deposit", "Cash in hand", "HDFC Current · HDFC Bank 7598", uae ? 1500 : 12000, 20,
                 "Lunch takings"),
        transfer("t2", "ATM Withdrawal", "HDFC Current · HDFC Bank 7598", "Cash in hand", uae ? 300 : 2000, 140, ""),
        transfer("t1", "Partner Draw", "Cash in hand", "Ravi (partner)", uae ? 250 : 5000, 300,
                 "Weekly draw for the vegetable market run on Saturday")};
}

// `withAccounts` switches only the accounts and the transfers. Movements and purchases are empty
// in both cases, and the shift is always present, so the empty entries differ from the filled ones
// in nothing else. Each override is finished data, not a loading state.
std::vector<state::Override> bankData(FixtureRestaurant &r, bool withAccounts) {
    using Accounts = state::AsyncValue<std::vector<MoneyAccount>>;
    using Transfers = state::AsyncValue<std::vector<FundTransfer>>;
    using Current = state::AsyncValue<std::optional<CashSession>>;
    CashSession shift;
    shift.sessionId = QStringLiteral("shift-1");
    shift.cashierName = QStringLiteral("Meera Nair");
    return {
        features::accounts::moneyAccountsProvider.overrideWithValue(
            Accounts::data(withAccounts ? fixtureAccounts(r) : std::vector<MoneyAccount>{})),
        features::accounts::fundTransfersProvider.overrideWithValue(
            Transfers::data(withAccounts ? fixtureTransfers(r) : std::vector<FundTransfer>{})),
        features::accounts::accountMovementsProvider.overrideWithValue(
            state::AsyncValue<std::vector<AccountMovement>>::data({})),
        features::accounts::purchasesForBalanceProvider.overrideWithValue(
            state::AsyncValue<std::vector<PurchaseBill>>::data({})),
        features::dayclose::currentCashSessionProvider.overrideWithValue(Current::data(shift)),
    };
}

// Entries that only need the screen as built leave out `state`, and e.state is then an empty
// function.
screens::Entry entry(const QString &name, bool withAccounts, std::function<QWidget *(screens::Context &)> build,
                     std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    // The flag is captured by value because the lambda runs after entry() has returned. The
    // fixture data is built at sign-in, from the restaurant passed then, so amounts and bank names
    // follow its country.
    e.signIn = [withAccounts](FixtureRestaurant &r) { r.signIn(r.ownerSession(), bankData(r, withAccounts)); };
    e.build = std::move(build);
    e.state = std::move(state);
    return e;
}

// The screen is created without a parent, so whoever calls the builder takes it over.
QWidget *paymentsBank(screens::Context &c) {
    return new PaymentsBankScreen(c.restaurant.container());
}
QWidget *fundTransfer(screens::Context &c) {
    return new FundTransferScreen(c.restaurant.container());
}

}  // namespace

// Each state step casts the widget to the class its entry's builder creates. static_cast checks
// nothing at run time, so a changed builder needs its cast changed too.
void registerBankScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("bank.paymentsBank"), true, paymentsBank));
    registry.add(entry(QStringLiteral("bank.paymentsBankEmpty"), false, paymentsBank));
    registry.add(entry(QStringLiteral("bank.methodSheet"), true, paymentsBank, [](screens::Context &, QWidget *screen) {
        settle();
        // "Card" belongs to the bank account in every country's fixture, so the sheet opens with a
        // method that already has an account.
        static_cast<PaymentsBankScreen *>(screen)->pickAccountForMethod(QStringLiteral("Card"));
        settle();
    }));
    registry.add(
        entry(QStringLiteral("bank.removeAccount"), true, paymentsBank, [](screens::Context &c, QWidget *screen) {
            settle();
            // Position 2 is the bank account. The list is built anew here and matches the one on
            // screen by its ids; it lasts only until the end of this statement.
            static_cast<PaymentsBankScreen *>(screen)->confirmRemove(fixtureAccounts(c.restaurant)[2]);
            settle();
        }));
    registry.add(
        entry(QStringLiteral("bank.accountEditorNew"), true, paymentsBank, [](screens::Context &c, QWidget *screen) {
            // The returned value is held by name until the step ends, so it outlives settle()
            // instead of being dropped at once.
            auto showing = showAccountEditor(screen, c.restaurant.container());
            Q_UNUSED(showing);
            settle();
        }));
    registry.add(entry(QStringLiteral("bank.accountEditorMistyped"), true, paymentsBank,
                       [](screens::Context &c, QWidget *screen) {
                           auto showing = showAccountEditor(screen, c.restaurant.container());
                           Q_UNUSED(showing);
                           settle();
                           typeInto(screen, names::accountEditorName, QStringLiteral("Cash box"));
                           // "5k" ends in a letter, so it is not a plain number.
                           typeInto(screen, names::accountEditorBalance, QStringLiteral("5k"));
                       }));
    registry.add(
        entry(QStringLiteral("bank.accountEditorEdit"), true, paymentsBank, [](screens::Context &c, QWidget *screen) {
            // Position 4 is the overdrawn account. The balance is passed separately from the
            // account, and -15250.5 brings a minus sign and a fraction into the editor together.
            auto showing =
                showAccountEditor(screen, c.restaurant.container(), fixtureAccounts(c.restaurant)[4], -15250.5);
            Q_UNUSED(showing);
            settle();
        }));
    registry.add(entry(QStringLiteral("bank.fundTransfer"), true, fundTransfer));
    registry.add(entry(QStringLiteral("bank.fundTransferNeedAccounts"), false, fundTransfer));
    registry.add(entry(QStringLiteral("bank.newTransfer"), true, fundTransfer, [](screens::Context &, QWidget *screen) {
        auto *transfers = static_cast<FundTransferScreen *>(screen);
        transfers->openSheet();
        settle();
        if (NewTransferSheet *sheet = transfers->sheet()) {
            // Both picks are positions in the lists, not account ids. The settle() between them
            // lets whatever follows from the first choice finish before the second is made.
            sheet->findChild<QComboBox *>(names::newTransferFrom)->setCurrentIndex(1);
            settle();
            sheet->findChild<QComboBox *>(names::newTransferTo)->setCurrentIndex(0);
            // Searched by type alone, so another line edit added to the sheet could receive the
            // amount instead.
            sheet->findChild<QLineEdit *>()->setText(QStringLiteral("2000"));
        }
        settle();
    }));
}
