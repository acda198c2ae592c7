// The second morning's fund transfer on the till: two accounts, cash drawn from the bank into the
// office safe; each balance on screen and in the cloud is its opening plus what came in less what
// went out, computed here.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/bank/object_names.h"

#include <QHash>

#include <cmath>

namespace e2e {

namespace bank = features::bank::names;

namespace {

// Openings are typed without decimals, so they should be whole amounts: a fraction would be
// rounded on screen while the expected balance kept it.
struct Account {
    QString kind;  // the editor's chip: "bank", "cash"
    QString name;
    double opening;
};
const Account kBank{QStringLiteral("bank"), QStringLiteral("HDFC Current"), 5000};
const Account kSafe{QStringLiteral("cash"), QStringLiteral("Office Safe"), 1000};
// Chosen below the bank's opening. The bank goes from 5000 to 3500 and the safe from 1000 to 2500,
// so all four balances differ and a swapped direction would show.
constexpr double kTransfer = 1500;

// A whole amount under a lakh as the screens show it: "₹3,500".
QString money(double amount) {
    QString digits = QString::number(amount, 'f', 0);
    // Puts in a single comma, three digits from the right: 3500 has four digits, so it goes in at
    // position 1 and gives "3,500". An amount such as 500 stays as it is.
    if (digits.size() > 3) digits.insert(digits.size() - 3, QLatin1Char(','));
    return QStringLiteral("₹") + digits;
}

QStringList accountIds(Device &till) {
    QStringList ids;
    // What follows the prefix in a control's name is the account's id. Only accounts shown at the
    // moment are listed, so the Payments & Bank page must be open.
    for (const Control &c : till.shownStartingWith(QStringLiteral("paymentsBank.balance.")))
        ids << c.name.mid(QStringLiteral("paymentsBank.balance.").size());
    return ids;
}

void addAccount(Device &till, const Account &account) {
    // The count is compared with itself plus one, so the check works whatever accounts the page
    // already lists.
    const qsizetype before = accountIds(till).size();
    till.click(bank::paymentsBankNewAccount);
    till.click(bank::accountEditorKind(account.kind));
    till.type(bank::accountEditorName, account.name);
    till.type(QStringLiteral("accountEditor.balance"), QString::number(account.opening, 'f', 0));
    // The last account's message sits over the sheet's foot for a while: a person waits for it.
    if (till.isShown(QStringLiteral("snackBar.text"))) till.waitGone(QStringLiteral("snackBar.text"));
    till.click(QStringLiteral("accountEditor.save"));
    // The editor closing does not yet prove that the account was added, hence the wait for one
    // more balance on the page.
    till.waitGone(bank::accountEditor);
    if (!waitUntil([&] { return accountIds(till).size() == before + 1; }, Device::kWaitMs))
        throw DriverError(QStringLiteral("the account %1 did not join Payments & Bank").arg(account.name));
}

}  // namespace

void morningFundTransfer(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: two accounts and a fund transfer from the bank to the office safe; each balance is "
                            "its opening and its movements"),
             [&] {
                 openSettingsPage(till, QStringLiteral("/settings/payments-bank"));
                 addAccount(till, kBank);
                 addAccount(till, kSafe);
                 till.click(bank::paymentsBankTransfers);
                 till.click(bank::fundTransferNew);
                 till.type(bank::newTransferAmount, QString::number(kTransfer, 'f', 0));
                 // The account pickers are lists a keyboard steps through: the bank first, the safe next.
                 till.key(QStringLiteral("Down"), bank::newTransferFrom);
                 // Each picker's text is confirmed before the next key, so a step that landed on
                 // another account fails here and not later as a wrong balance.
                 till.waitForText(bank::newTransferFrom, kBank.name);
                 till.key(QStringLiteral("Down"), bank::newTransferTo);
                 till.waitForText(bank::newTransferTo, kSafe.name);
                 till.type(bank::newTransferDescription, QStringLiteral("Cash for the safe"));
                 till.click(bank::newTransferConfirm);
                 till.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Transfer recorded"));
                 till.waitForText(bank::fundTransferTotal, money(kTransfer));

                 // The balances from the cloud's own records: opening + in − out.
                 const CloudReader cloud = ownerCloud(run);
                 // The transfer may reach the cloud after the till has reported it. Exactly one is
                 // awaited, so this step needs a cloud without earlier transfers.
                 const CloudDocuments transfers = ownerDocumentsUntil(
                     run, QStringLiteral("fund_transfers"), [](const CloudDocuments &docs) { return docs.size() == 1; });
                 // The wait hands back documents, not a verdict, so their number has to be tested
                 // again.
                 if (transfers.size() != 1)
                     throw DriverError(QStringLiteral("the cloud holds %1 fund transfers, not 1").arg(transfers.size()));
                 QHash<QString, double> balance;
                 QHash<QString, QString> names;
                 // Balances and names are both keyed by account id, because a transfer names its
                 // two accounts by id.
                 for (const auto &doc : cloud.documents(QStringLiteral("money_accounts"))) {
                     balance[doc.first] = doc.second.value(QStringLiteral("openingBalance")).toDouble();
                     names[doc.first] = doc.second.value(QStringLiteral("name")).toString();
                 }
                 // Applied to the openings, the one transfer of 1500 makes 5000 - 1500 = 3500 for
                 // the bank and 1000 + 1500 = 2500 for the safe.
                 for (const auto &doc : transfers) {
                     const double amount = doc.second.value(QStringLiteral("amount")).toDouble();
                     balance[doc.second.value(QStringLiteral("fromAccountId")).toString()] -= amount;
                     balance[doc.second.value(QStringLiteral("toAccountId")).toString()] += amount;
                 }
                 // Keyed by name, since the test knows the names it typed but not the ids given to
                 // the accounts. The names map links the two.
                 const QHash<QString, double> expected{{kBank.name, kBank.opening - kTransfer},
                                                       {kSafe.name, kSafe.opening + kTransfer}};
                 // The till is still on the transfers view, so the page with the balances is
                 // opened again before they are read.
                 openSettingsPage(till, QStringLiteral("/settings/payments-bank"));
                 for (auto it = names.cbegin(); it != names.cend(); ++it) {
                     // Accounts this step did not create have no expected balance and are left
                     // out.
                     if (!expected.contains(it.value())) continue;
                     const double want = expected.value(it.value());
                     // The cloud's sum is tested before the screen, so an error tells whether the
                     // records or the display are off. The screen must then show the same amount,
                     // "₹3,500" for the bank.
                     if (std::abs(balance.value(it.key()) - want) >= 0.005)
                         throw DriverError(QStringLiteral("%1's movements in the cloud add up to %2, not %3")
                                               .arg(it.value())
                                               .arg(balance.value(it.key()))
                                               .arg(want));
                     till.waitForText(bank::accountBalance(it.key()), money(want));
                 }
             });
}

}  // namespace e2e
