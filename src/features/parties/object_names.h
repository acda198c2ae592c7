/*
 * Holds the strings that the credit book's widgets carry as Qt object names, so the code that
 * names a widget and the code that looks it up share one constant. The detail screen relies on
 * this at run time: it makes its two entry buttons under `gave` and `got`, then finds them again
 * by those names to connect their clicks. A lookup that spells the text out itself has to follow
 * when a string here changes.
 */
#pragma once

#include <QString>

// The credit book's controls, "<screen>.<control>".
namespace features::parties::names {

// Qt compares object names whole, so the dots build no hierarchy: a lookup for "creditBook" does
// not match "creditBook.back".
inline const QString creditBook = QStringLiteral("creditBook");
inline const QString back = QStringLiteral("creditBook.back");
inline const QString toReceive = QStringLiteral("creditBook.toReceive");
inline const QString toPay = QStringLiteral("creditBook.toPay");
inline const QString segment = QStringLiteral("creditBook.segment");
inline const QString list = QStringLiteral("creditBook.list");
inline const QString empty = QStringLiteral("creditBook.empty");
inline const QString addParty = QStringLiteral("creditBook.addParty");

inline const QString partyForm = QStringLiteral("partyForm");
inline const QString partyName = QStringLiteral("partyForm.name");
inline const QString partyPhone = QStringLiteral("partyForm.phone");
inline const QString partyNote = QStringLiteral("partyForm.note");
inline const QString partySave = QStringLiteral("partyForm.save");
inline const QString partyError = QStringLiteral("partyForm.error");

// Used twice by the detail screen, as its own object name and as the name handed to its page bar.
inline const QString ledger = QStringLiteral("ledger");
inline const QString ledgerBack = QStringLiteral("ledger.back");
inline const QString ledgerTitle = QStringLiteral("ledger.title");
inline const QString ledgerEdit = QStringLiteral("ledger.edit");
inline const QString ledgerDelete = QStringLiteral("ledger.delete");
inline const QString ledgerNotFound = QStringLiteral("ledger.notFound");
inline const QString balanceLabel = QStringLiteral("ledger.balanceLabel");
inline const QString balanceAmount = QStringLiteral("ledger.balanceAmount");
inline const QString balancePhone = QStringLiteral("ledger.phone");
inline const QString remind = QStringLiteral("ledger.remind");
inline const QString note = QStringLiteral("ledger.note");
inline const QString history = QStringLiteral("ledger.history");
inline const QString noEntries = QStringLiteral("ledger.noEntries");
inline const QString gave = QStringLiteral("ledger.gave");
inline const QString got = QStringLiteral("ledger.got");

inline const QString entryForm = QStringLiteral("entryForm");
inline const QString entryAmount = QStringLiteral("entryForm.amount");
inline const QString entryDate = QStringLiteral("entryForm.date");
// "entryForm.method.Cash", ".UPI", ".Card"
inline QString entryMethod(const QString &method) {
    // The text is appended as it comes, so its case and spelling are part of the name.
    return QStringLiteral("entryForm.method.") + method;
}
inline const QString entryAccount = QStringLiteral("entryForm.account");
inline const QString entryNote = QStringLiteral("entryForm.note");
inline const QString entrySave = QStringLiteral("entryForm.save");

}  // namespace features::parties::names
