#pragma once

// What the credit book and a party's ledger show, worked out without widgets.

#include "features/credit/parties_providers.h"
#include "models/money_account.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class RegionConfig;

namespace features::parties {

using credit::Parties;

// "get" above 0 (they owe the shop), "pay" below 0 (the shop owes them), settled at exactly 0.
enum class BalanceState { settled, get, pay };
BalanceState balanceState(double balance);
// Accent, red or the secondary text colour.
QColor stateColor(BalanceState state);

// ---- credit book ----------------------------------------------------------------------------

enum class Segment { toReceive, toPay };

struct CreditBookTotals {
    double toReceive = 0;  // the positive balances
    double toPay = 0;      // the magnitudes of the negative ones
};
CreditBookTotals creditBookTotals(const Parties &parties);

// "To Receive" holds every party at 0 or above (settled ones too), "To Pay" those below 0; in
// the state's order.
Parties partiesIn(const Parties &parties, Segment segment);

struct PartyTileView {
    QString badge;   // the name's first character in upper case, "?" without a name
    QString name;
    QString phone;   // empty: no second line
    QString amount;  // the balance's magnitude with the symbol
    QString label;   // "You'll get", "You'll pay", "Settled"
    QColor color;
};
PartyTileView partyTile(const Party &party, const RegionConfig &region);

// "Nobody owes you yet." / "You don't owe anyone yet."
QString emptySegmentText(Segment segment);

// ---- ledger ---------------------------------------------------------------------------------

struct BalanceCardView {
    QString label;  // "SETTLED", "YOU'LL GET", "YOU'LL PAY"
    QString amount;
    QColor color;
    bool canRemind = false;  // owed to the shop and a phone to write to
};
BalanceCardView balanceCard(const Party &party, const RegionConfig &region);

// The payment method of each posting's entry, by entry id; a later posting in the list wins.
QHash<QString, QString> methodsByEntry(const std::vector<AccountMovement> &movements);

// The bill a note names: "Bill #<number>" at its start, the number up to the first blank.
std::optional<QString> billNumberOf(const QString &note);

// One row of the history: a day's header or an entry. Only the numbers are kept; the texts
// are made when a row is drawn, so a ledger of thousands of entries opens at once.
struct LedgerRow {
    bool header = false;
    QDate day;
    double balance = 0;  // a header: the day's balance after its last entry; an entry: the running one
    PartyEntry entry;    // entries only
    QString method;      // entries only; empty when no posting names one
};

// Days in the order of their first entry, each header followed by its entries by time.
std::vector<LedgerRow> ledgerRows(const Party &party, const QHash<QString, QString> &methods);

// "Thu, 5 Jun 2025"
QString dayHeaderDate(const QDate &day);
// "You'll get ₹1250", "You'll pay AED 13", "Settled ₹0": whole units, no grouping.
QString dayHeaderBalance(double balance, const RegionConfig &region);
QString entryTitle(const PartyEntry &entry);  // "You Gave" / "You Got"
bool isGave(const PartyEntry &entry);
// "9:05 AM · Cash · Bill #W12"
QString entryDetail(const LedgerRow &row);
// "Settled", or "Bal ₹1,250"-style whole units with "↑" (they owe) or "↓" (the shop owes).
QString runningBalanceLabel(double running, const RegionConfig &region);
QColor runningBalanceColor(double running);

// "Vanakkam <name>, <shop> — ungalukku <balance> baki iruku. ..." ("our shop" without a name).
QString reminderText(const Party &party, const QString &restaurantName, const RegionConfig &region);
// "This removes the You Gave entry of ₹500. If it was recorded ..."
QString deleteEntryText(const PartyEntry &entry, const RegionConfig &region);

}  // namespace features::parties
