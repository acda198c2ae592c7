#pragma once

// The "You Gave" / "You Got" form without widgets: its words by type, the method chips by
// region, the account a method points to, and the entry with its posting on a money account.

#include "core/utils/date_time.h"
#include "models/money_account.h"
#include "models/party.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class RegionConfig;

namespace features::parties {

struct EntryWords {
    QString methodLabel;   // "Paid by (optional)" / "Received by (optional)"
    QString accountLabel;  // "Paid from" / "Received into"
    QString accountHint;
    QString direction;     // "out" / "in"
};
EntryWords entryWords(const QString &type);

inline const QString kGoodsOnly = QStringLiteral("No cash moved (goods only)");

// "Cash", "UPI" (where the region takes it) and "Card".
QStringList methodChips(const RegionConfig &region);
// The first active account (oldest first) that receives `method`.
std::optional<QString> accountForMethod(const std::vector<MoneyAccount> &active, const QString &method);
// Whether the account of that id (inactive ones too) receives cash; false when unknown.
bool isCashAccount(const std::vector<MoneyAccount> &all, const QString &accountId);

// The form's date-time after a day is picked: that day at the form's hour and minute.
DateTime withDay(const DateTime &formTime, const QDate &day);

struct EntryChoice {
    QString type;                      // "gave" or "got"
    double amount = 0;
    DateTime at;
    QString note;                      // trimmed
    QString method;                    // empty: none
    std::optional<QString> accountId;  // none: goods only
};

// The posting of an entry, when money moved (an account or a method chosen); the chosen account
// decides whether it went through the drawer, else the method; a drawer posting carries the
// open shift (empty without one).
std::optional<AccountMovement> movementFor(const PartyEntry &entry, const EntryChoice &choice,
                                           const std::vector<MoneyAccount> &allAccounts,
                                           const std::optional<QString> &openShiftId);

// A new entry with its own id.
PartyEntry entryFor(const EntryChoice &choice);

// "Enter a valid amount" for nothing above 0.
std::optional<double> validAmount(const QString &typed);

}  // namespace features::parties
