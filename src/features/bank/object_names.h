/*
 * Gives the widgets of the bank screens their object names, so that one definition serves both the
 * code that sets a name and whatever looks it up. Fixed controls are constants, while repeated
 * ones get a function that appends an index, id or name to a fixed prefix. The values are plain
 * strings matched at run time, so changing one breaks lookups that spell it out without any
 * compile error.
 */
#pragma once

// The controls of the bank screens that tests and people drive, as "<screen>.<control>".

#include <QString>

namespace features::bank::names {

inline const QString fundTransfer = QStringLiteral("fundTransfer");
inline const QString fundTransferNew = QStringLiteral("fundTransfer.newTransfer");
inline const QString fundTransferTotal = QStringLiteral("fundTransfer.total");
inline const QString fundTransferEmpty = QStringLiteral("fundTransfer.empty");
inline const QString fundTransferNeedAccounts = QStringLiteral("fundTransfer.needAccounts");
// Numbered by position and not by transfer id: index 0 gives "fundTransfer.transfer.0", so a name
// can stand for a different transfer once the list changes.
inline QString transferTile(int index) {
    return QStringLiteral("fundTransfer.transfer.%1").arg(index);
}

// The sheet has a prefix of its own; "fundTransfer.newTransfer" above belongs to the screen's set
// of names.
inline const QString newTransfer = QStringLiteral("newTransfer");
inline const QString newTransferAmount = QStringLiteral("newTransfer.amount");
inline const QString newTransferKind = QStringLiteral("newTransfer.kind");
inline const QString newTransferFrom = QStringLiteral("newTransfer.from");
inline const QString newTransferTo = QStringLiteral("newTransfer.to");
inline const QString newTransferFromBalance = QStringLiteral("newTransfer.fromBalance");
inline const QString newTransferToBalance = QStringLiteral("newTransfer.toBalance");
inline const QString newTransferDescription = QStringLiteral("newTransfer.description");
inline const QString newTransferNote = QStringLiteral("newTransfer.note");
inline const QString newTransferConfirm = QStringLiteral("newTransfer.confirm");
inline const QString newTransferClose = QStringLiteral("newTransfer.close");

inline const QString paymentsBank = QStringLiteral("paymentsBank");
inline const QString paymentsBankEmpty = QStringLiteral("paymentsBank.empty");
inline const QString paymentsBankNewAccount = QStringLiteral("paymentsBank.newAccount");
inline const QString paymentsBankTransfers = QStringLiteral("paymentsBank.fundTransfers");
inline const QString paymentsBankCardHelp = QStringLiteral("paymentsBank.cardHelp");
inline const QString paymentsBankCards = QStringLiteral("paymentsBank.cards");
// The id is appended as it stands, so "a1" gives "paymentsBank.account.a1". The name stays with
// the account when the order of the tiles changes, and is as unique as the id.
inline QString accountTile(const QString &id) {
    return QStringLiteral("paymentsBank.account.") + id;
}
inline QString accountBalance(const QString &id) {
    return QStringLiteral("paymentsBank.balance.") + id;
}
inline QString accountRemove(const QString &id) {
    return QStringLiteral("paymentsBank.remove.") + id;
}
// Keyed by the method's own text, with its case and blanks kept: "UPI" gives
// "paymentsBank.method.UPI". A renamed custom method therefore gets a new name.
inline QString methodRow(const QString &method) {
    return QStringLiteral("paymentsBank.method.") + method;
}
inline QString cardBrandTile(const QString &id) {
    return QStringLiteral("paymentsBank.cardBrand.") + id;
}

// A separate prefix from accountTile(), because the sheet opens over the screen and both can show
// the same account at once.
inline QString methodSheetAccount(const QString &id) {
    return QStringLiteral("methodSheet.account.") + id;
}
inline const QString methodSheetNotTracked = QStringLiteral("methodSheet.notTracked");

inline const QString accountEditor = QStringLiteral("accountEditor");
inline const QString accountEditorTitle = QStringLiteral("accountEditor.title");
inline const QString accountEditorClose = QStringLiteral("accountEditor.close");
inline QString accountEditorKind(const QString &type) {
    return QStringLiteral("accountEditor.kind.") + type;
}
inline const QString accountEditorName = QStringLiteral("accountEditor.name");
inline const QString accountEditorBank = QStringLiteral("accountEditor.bankName");
inline const QString accountEditorLast4 = QStringLiteral("accountEditor.last4");
inline const QString accountEditorBalance = QStringLiteral("accountEditor.balance");
inline const QString accountEditorSave = QStringLiteral("accountEditor.save");

}  // namespace features::bank::names
