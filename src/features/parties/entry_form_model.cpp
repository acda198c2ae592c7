/*
 * Turns what was chosen on the form into records to store. validAmount() parses the typed figure,
 * entryFor() builds the party entry, and movementFor() builds the money posting from that entry,
 * so the entry has to be made first for the posting to carry its id. The other functions supply
 * wording, chips and account lookups; no function here keeps state between calls.
 */
#include "features/parties/entry_form_model.h"

#include "core/region/figure_bounds.h"
#include "core/region/region_config.h"

#include <QUuid>

#include <cmath>

namespace features::parties {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

const QString kCash = QStringLiteral("Cash");

}  // namespace

EntryWords entryWords(const QString &type) {
    // Only "gave" is tested; any other type gets the "got" wording and the direction "in".
    if (type == QLatin1String("gave"))
        return {QStringLiteral("Paid by (optional)"), QStringLiteral("Paid from"),
                QStringLiteral("Pick an account only when money actually went out — leave it as goods for anything "
                               "given on credit."),
                QStringLiteral("out")};
    return {QStringLiteral("Received by (optional)"), QStringLiteral("Received into"),
            QStringLiteral("Pick an account only when money actually came in — leave it as goods for anything "
                           "taken on credit."),
            QStringLiteral("in")};
}

QStringList methodChips(const RegionConfig &region) {
    QStringList chips{kCash};
    if (region.upiEnabled) chips << QStringLiteral("UPI");
    chips << QStringLiteral("Card");
    return chips;
}

std::optional<QString> accountForMethod(const std::vector<MoneyAccount> &active, const QString &method) {
    for (const MoneyAccount &a : active)
        if (a.methods.contains(method)) return a.id;
    return std::nullopt;
}

bool isCashAccount(const std::vector<MoneyAccount> &all, const QString &accountId) {
    for (const MoneyAccount &a : all)
        if (a.id == accountId) return a.methods.contains(kCash);
    return false;
}

DateTime withDay(const DateTime &formTime, const QDate &day) {
    const DateTime local = formTime.toLocal();
    // Seconds are dropped: a form opened at 14:35:20 local time gives 14:35:00 on the picked day.
    return DateTime::local(day.year(), day.month(), day.day(), local.hour(), local.minute());
}

PartyEntry entryFor(const EntryChoice &choice) {
    PartyEntry e;
    e.id = newId();
    e.amount = choice.amount;
    e.type = choice.type;
    e.dateTime = choice.at;
    e.note = choice.note;
    return e;
}

std::optional<AccountMovement> movementFor(const PartyEntry &entry, const EntryChoice &choice,
                                           const std::vector<MoneyAccount> &allAccounts,
                                           const std::optional<QString> &openShiftId) {
    if (!choice.accountId && choice.method.isEmpty()) return std::nullopt;
    // The account outranks the method: "Card" with an account that takes cash still counts as cash
    // and gets the open shift.
    const bool cash = choice.accountId ? isCashAccount(allAccounts, *choice.accountId) : choice.method == kCash;
    AccountMovement m;
    m.id = newId();
    // Stays empty when only a method was chosen and no account goes with it.
    m.accountId = choice.accountId.value_or(QString());
    m.amount = entry.amount;
    m.direction = entryWords(entry.type).direction;
    m.source = QStringLiteral("credit_book");
    m.refId = entry.id;
    m.tillSessionId = cash ? openShiftId.value_or(QString()) : QString();
    m.note = entry.note;
    m.at = entry.dateTime;
    m.method = choice.method;
    return m;
}

std::optional<double> validAmount(const QString &typed) {
    bool ok = false;
    const double amount = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount) || !(amount > 0) || !bounds::isAmountWithin(amount)) return std::nullopt;
    return amount;
}

}  // namespace features::parties
