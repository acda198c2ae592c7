/*
 * Turns parties, their entries and account movements into the texts, colours and rows that the
 * credit book and ledger show. The sign of a balance decides nearly everything: balanceState()
 * reads it once, and labels and colours follow from the state, while amounts are printed without
 * their sign. For a ledger, methodsByEntry() runs first, and its result goes into ledgerRows(),
 * which sorts the entries and works out the running balances. The row texts are made later from
 * single rows. Nothing here changes a party or keeps state between calls.
 */
#include "features/parties/credit_book_model.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace features::parties {

namespace {

// A fixed locale keeps day and month names in English whatever language the system uses.
QLocale english() {
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

// The size of a balance in whole units, its side said by the words beside it: "₹1,250", "AED 13".
QString wholeUnits(double amount, const RegionConfig &region) {
    return region.wholeMoney(std::abs(amount));
}

}  // namespace

// Any type other than exactly "gave" counts as money received, in the sums as well as in the
// titles.
bool isGave(const PartyEntry &e) {
    return e.type == QLatin1String("gave");
}

// Compares the unrounded number, so a balance of 0.01 is not settled.
BalanceState balanceState(double balance) {
    if (balance > 0) return BalanceState::get;
    if (balance < 0) return BalanceState::pay;
    return BalanceState::settled;
}

QColor stateColor(BalanceState state) {
    switch (state) {
    case BalanceState::get:
        return AppColors::neonGreen();
    case BalanceState::pay:
        return AppColors::error();
    // Leaves the switch for the return below, which also gives a value outside the enum a colour.
    case BalanceState::settled:
        break;
    }
    return AppColors::textSecondary();
}

// The two sides are summed apart and never offset each other: balances of 500, -200 and 0 give 500
// to receive and 200 to pay.
CreditBookTotals creditBookTotals(const Parties &parties) {
    CreditBookTotals t;
    for (const auto &p : parties) {
        const double b = p->balance();
        if (b > 0) t.toReceive += b;
        if (b < 0) t.toPay += -b;
    }
    return t;
}

// Keeps a party when "below zero" and "To Pay was asked for" are both true or both false, so each
// party lands in exactly one segment.
Parties partiesIn(const Parties &parties, Segment segment) {
    Parties shown;
    for (const auto &p : parties)
        if ((p->balance() < 0) == (segment == Segment::toPay)) shown.push_back(p);
    return shown;
}

PartyTileView partyTile(const Party &party, const RegionConfig &region) {
    const double balance = party.balance();
    const BalanceState state = balanceState(balance);
    PartyTileView v;
    const QString name = party.name;
    v.badge = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    v.name = name;
    v.phone = party.phone;
    // The sign is dropped here, so the label and colour below have to tell which side owes.
    v.amount = region.money(std::abs(balance));
    v.label = state == BalanceState::get   ? QStringLiteral("You'll get")
              : state == BalanceState::pay ? QStringLiteral("You'll pay")
                                           : QStringLiteral("Settled");
    v.color = stateColor(state);
    return v;
}

QString emptySegmentText(Segment segment) {
    return segment == Segment::toReceive ? QStringLiteral("Nobody owes you yet.")
                                         : QStringLiteral("You don't owe anyone yet.");
}

BalanceCardView balanceCard(const Party &party, const RegionConfig &region) {
    const double balance = party.balance();
    const BalanceState state = balanceState(balance);
    BalanceCardView v;
    v.label = state == BalanceState::get   ? QStringLiteral("YOU'LL GET")
              : state == BalanceState::pay ? QStringLiteral("YOU'LL PAY")
                                           : QStringLiteral("SETTLED");
    v.amount = region.money(std::abs(balance));
    v.color = stateColor(state);
    // Tests the balance itself, so a settled party or one the shop owes gets no reminder even with
    // a phone number.
    v.canRemind = balance > 0 && !party.phone.isEmpty();
    return v;
}

// Movements without a method are skipped, so they cannot wipe out one found earlier: "Cash"
// followed by an empty method for the same entry stays "Cash".
QHash<QString, QString> methodsByEntry(const std::vector<AccountMovement> &movements) {
    QHash<QString, QString> methods;
    for (const AccountMovement &m : movements)
        if (!m.method.isEmpty()) methods.insert(m.refId, m.method);
    return methods;
}

// Trimming lets a note begin with blanks. "Bill #W12 lunch" gives "W12", while "Bill #" with
// nothing after it and "Paid Bill #W12" give none. The match is case-sensitive.
std::optional<QString> billNumberOf(const QString &note) {
    static const QRegularExpression pattern(QStringLiteral("^Bill #(\\S+)"));
    const QRegularExpressionMatch match = pattern.match(note.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

// Sorts pointers instead of copying entries, which works because the party is not changed
// meanwhile. The rows then hold their own copies and do not depend on the party afterwards.
std::vector<LedgerRow> ledgerRows(const Party &party, const QHash<QString, QString> &methods) {
    std::vector<const PartyEntry *> entries;
    entries.reserve(party.entries.size());
    for (const PartyEntry &e : party.entries) entries.push_back(&e);
    // Stable, so entries with the same time keep their order in the party, and with it their
    // running balances.
    std::stable_sort(entries.begin(), entries.end(), [](const PartyEntry *a, const PartyEntry *b) {
        return a->dateTime.microsecondsSinceEpoch() < b->dateTime.microsecondsSinceEpoch();
    });
    std::vector<LedgerRow> rows;
    // Allows for 64 day headers on top of the entries; more days only cost a reallocation.
    rows.reserve(entries.size() + 64);
    // An index rather than a pointer, because push_back may move the rows to new memory.
    std::size_t header = 0;
    double running = 0;
    for (const PartyEntry *e : entries) {
        // Giving raises what the party owes and getting lowers it: gave 500, then got 200, runs
        // 500 and then 300.
        running += isGave(*e) ? e->amount : -e->amount;
        // The day is taken in local time, so an entry close to midnight falls under the date the
        // user saw.
        const DateTime at = e->dateTime.toLocal();
        const QDate day(at.year(), at.month(), at.day());
        // Sorted by time, so a day's entries follow one another.
        if (rows.empty() || rows[header].day != day) {
            header = rows.size();
            rows.push_back(LedgerRow{true, day, 0, {}, {}});
        }
        // Overwritten by each entry of the day, so the header ends with the balance after the last
        // one. For 500 given and 200 received on one day it ends at 300.
        rows[header].balance = running;
        // An entry without a known method gets an empty string, which entryDetail() leaves out.
        rows.push_back(LedgerRow{false, day, running, *e, methods.value(e->id)});
    }
    return rows;
}

QString dayHeaderDate(const QDate &day) {
    return english().toString(day, QStringLiteral("ddd, d MMM yyyy"));
}

// The words come from the exact balance and the figure from whole units, so a small remainder
// still reads as owed and not as "Settled".
QString dayHeaderBalance(double balance, const RegionConfig &region) {
    const BalanceState state = balanceState(balance);
    const QString label = state == BalanceState::get   ? QStringLiteral("You'll get")
                          : state == BalanceState::pay ? QStringLiteral("You'll pay")
                                                       : QStringLiteral("Settled");
    return label + QLatin1Char(' ') + wholeUnits(balance, region);
}

QString entryTitle(const PartyEntry &entry) {
    return isGave(entry) ? QStringLiteral("You Gave") : QStringLiteral("You Got");
}

// Time first, then method and note, each with its separator only when it is not empty, so no stray
// dot is left behind.
QString entryDetail(const LedgerRow &row) {
    const DateTime at = row.entry.dateTime.toLocal();
    QString detail = english().toString(QTime(at.hour(), at.minute()), QStringLiteral("h:mm AP"));
    if (!row.method.isEmpty()) detail += QStringLiteral(" · ") + row.method;
    if (!row.entry.note.isEmpty()) detail += QStringLiteral(" · ") + row.entry.note;
    return detail;
}

// Settled returns early, which leaves the arrow a choice between two sides.
QString runningBalanceLabel(double running, const RegionConfig &region) {
    const BalanceState state = balanceState(running);
    if (state == BalanceState::settled) return QStringLiteral("Settled");
    return QStringLiteral("Bal ") + wholeUnits(running, region) +
           (state == BalanceState::get ? QStringLiteral(" ↑") : QStringLiteral(" ↓"));
}

// A settled running balance is muted here, unlike the secondary colour that stateColor() gives.
QColor runningBalanceColor(double running) {
    const BalanceState state = balanceState(running);
    return state == BalanceState::settled ? AppColors::textMuted() : stateColor(state);
}

// The amount loses its sign, so the text reads the same whichever side owes. The canRemind flag of
// balanceCard() tells when the shop is the one owed.
QString reminderText(const Party &party, const QString &restaurantName, const RegionConfig &region) {
    const QString shop = restaurantName.isEmpty() ? QStringLiteral("our shop") : restaurantName;
    return QStringLiteral("Vanakkam ") + party.name + QStringLiteral(", ") + shop + QStringLiteral(" — ungalukku ") +
           region.money(std::abs(party.balance())) +
           QStringLiteral(" baki iruku. Thayavusey settle pannunga. Nandri!");
}

// The amount is printed as stored, and the words before it give the direction.
QString deleteEntryText(const PartyEntry &entry, const RegionConfig &region) {
    return QStringLiteral("This removes the ") + (isGave(entry) ? QStringLiteral("You Gave") : QStringLiteral("You Got")) +
           QStringLiteral(" entry of ") + region.money(entry.amount) +
           QStringLiteral(". If it was recorded against a cash or bank account, that balance changes too.");
}

}  // namespace features::parties
