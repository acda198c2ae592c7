/*
 * Converts money accounts, postings and transfers to and from key-value maps, and builds the texts
 * that describe an account. One field table per record drives both directions: the readers fill a
 * new record through it and the writers walk the same table, so a key or default is stated once.
 * The account reader adds a step of its own after the table, because its opening time can depend
 * on another key. The two text builders share one helper that drops blank bank details.
 */
#include "models/money_account.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/record_fields.h"

namespace {

using namespace record_fields;

// A fixed default for posting and transfer times: an undated record reads back with the same time
// on each load, which DateTime::now() would not give.
const DateTime kEpoch = DateTime::fromMillisecondsSinceEpoch(0);

// Keeps the order of the arguments and skips blank ones, so a join over the result never leaves a
// stray space: "  " and "1234" give just ["1234"].
QStringList nonEmptyTrimmed(const QString &a, const QString &b) {
    QStringList parts;
    for (const QString &p : {a.trimmed(), b.trimmed()})
        if (!p.isEmpty()) parts << p;
    return parts;
}

// Method and brand lists take each element's text form; anything but a list fails the read.
constexpr auto accountFields = [](auto &a, auto &&field) {
    field({"id", looseForm}, a.id);
    field({"name", looseForm}, a.name);
    field({"type", looseForm}, a.type, "bank");
    field({"bankName", looseForm}, a.bankName);
    field({"last4", looseForm}, a.last4);
    field({"openingBalance"}, a.openingBalance);
    field({"openingAt", stamp}, a.openingAt);
    field({"methods", looseForm}, a.methods);
    field({"cardBrands", looseForm}, a.cardBrands);
    field({"isActive"}, a.isActive, true);
    // The default here is the time of reading, so an account stored without this key gets a new
    // creation time on each load.
    field({"createdAt", stamp}, a.createdAt, DateTime::now());
};

constexpr auto movementFields = [](auto &m, auto &&field) {
    field({"id", looseForm}, m.id);
    field({"accountId", looseForm}, m.accountId);
    field({"amount"}, m.amount);
    field({"direction", looseForm}, m.direction, "in");
    field({"source", looseForm}, m.source, "credit_book");
    field({"refId", looseForm}, m.refId);
    field({"tillSessionId", looseForm}, m.tillSessionId);
    field({"note", looseForm}, m.note);
    field({"at", stamp}, m.at, kEpoch);
    field({"byName", looseForm}, m.byName);
    // Left out of the map when unset, unlike the other fields of this table.
    field({"method", omitUnset | looseForm}, m.method);
};

constexpr auto transferFields = [](auto &t, auto &&field) {
    field({"id", looseForm}, t.id);
    field({"fromAccountId", looseForm}, t.fromAccountId);
    field({"toAccountId", looseForm}, t.toAccountId);
    field({"amount"}, t.amount);
    field({"type", looseForm}, t.type, "Transfer");
    field({"description", looseForm}, t.description);
    field({"at", stamp}, t.at, kEpoch);
    field({"byName", looseForm}, t.byName);
    field({"sessionId", looseForm}, t.sessionId);
    field({"fromLabel", looseForm}, t.fromLabel);
    field({"toLabel", looseForm}, t.toLabel);
};

}  // namespace

MoneyAccount MoneyAccount::fromMap(const QVariantMap &map) {
    // The reader is built here rather than inside readMapNamed because the opening-time fallback
    // below queries it again; its label carries the record's id.
    const MapReader r(map, QStringLiteral("money account ") + textForm(map.value(QStringLiteral("id"))));
    MoneyAccount a;
    record_fields::readMap(a, accountFields, r);
    // An account stored without an opening time opened when it was made.
    if (!r.timestamp(QStringLiteral("openingAt")))
        a.openingAt = r.timestamp(QStringLiteral("createdAt")).value_or(kEpoch);
    // The fallback asks the reader for the stored creation time, not a.createdAt, which the table
    // may already have filled with the current time. With neither key stored, createdAt is now but
    // openingAt is the epoch.
    return a;
}

QVariantMap MoneyAccount::toMap() const {
    return record_fields::toMap(*this, accountFields);
}

// An unset change keeps the present value, while a set but empty text clears it. The id and
// creation time cannot be changed this way.
MoneyAccount MoneyAccount::copyWith(const Changes &c) const {
    MoneyAccount n = *this;
    if (c.name) n.name = *c.name;
    if (c.type) n.type = *c.type;
    if (c.bankName) n.bankName = *c.bankName;
    if (c.last4) n.last4 = *c.last4;
    if (c.openingBalance) n.openingBalance = *c.openingBalance;
    if (c.openingAt) n.openingAt = *c.openingAt;
    if (c.methods) n.methods = *c.methods;
    if (c.cardBrands) n.cardBrands = *c.cardBrands;
    if (c.isActive) n.isActive = *c.isActive;
    return n;
}

QString MoneyAccount::label() const {
    const QStringList details = nonEmptyTrimmed(bankName, last4);
    if (details.isEmpty()) return name;
    return name + QStringLiteral(" \u00B7 ") + details.join(QLatin1Char(' '));
}

// Bank details win over the type, so a "cash" account with a bank name shows the bank. A type
// other than "cash" or "partner", even an unknown one, ends as "Bank account".
QString MoneyAccount::subtitle() const {
    const QStringList details = nonEmptyTrimmed(bankName, last4);
    if (!details.isEmpty()) return details.join(QLatin1Char(' '));
    if (type == QLatin1String("cash")) return QStringLiteral("Cash in hand");
    if (type == QLatin1String("partner")) return QStringLiteral("Partner account");
    return QStringLiteral("Bank account");
}

AccountMovement AccountMovement::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<AccountMovement>(movementFields, map, QStringLiteral("account movement"));
}

QVariantMap AccountMovement::toMap() const {
    return record_fields::toMap(*this, movementFields);
}

FundTransfer FundTransfer::fromMap(const QVariantMap &map) {
    return record_fields::readMapNamed<FundTransfer>(transferFields, map, QStringLiteral("fund transfer"));
}

QVariantMap FundTransfer::toMap() const {
    return record_fields::toMap(*this, transferFields);
}
