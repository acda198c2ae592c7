#include "models/money_account.h"

#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

namespace {

const DateTime kEpoch = DateTime::fromMillisecondsSinceEpoch(0);

// A list whose elements are taken in their text form; anything but a list fails the read.
QStringList textsOf(const MapReader &r, const QString &key) {
    QStringList out;
    for (const QVariant &e : r.list(key)) out << textForm(e);
    return out;
}

QStringList nonEmptyTrimmed(const QString &a, const QString &b) {
    QStringList parts;
    for (const QString &p : {a.trimmed(), b.trimmed()})
        if (!p.isEmpty()) parts << p;
    return parts;
}

}  // namespace

MoneyAccount MoneyAccount::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("money account ") + textForm(map.value(QStringLiteral("id"))));
    MoneyAccount a;
    a.id = loose::text(r, QStringLiteral("id"));
    a.name = loose::text(r, QStringLiteral("name"));
    a.type = loose::text(r, QStringLiteral("type"), a.type);
    a.bankName = loose::text(r, QStringLiteral("bankName"));
    a.last4 = loose::text(r, QStringLiteral("last4"));
    a.openingBalance = r.amount(QStringLiteral("openingBalance"));
    const auto created = r.timestamp(QStringLiteral("createdAt"));
    a.openingAt = r.timestamp(QStringLiteral("openingAt")).value_or(created.value_or(kEpoch));
    a.createdAt = created.value_or(DateTime::now());
    a.methods = textsOf(r, QStringLiteral("methods"));
    a.cardBrands = textsOf(r, QStringLiteral("cardBrands"));
    a.isActive = r.flag(QStringLiteral("isActive"), true);
    return a;
}

QVariantMap MoneyAccount::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), type},
        {QStringLiteral("bankName"), bankName},
        {QStringLiteral("last4"), last4},
        {QStringLiteral("openingBalance"), openingBalance},
        {QStringLiteral("openingAt"), mapval::timestamp(openingAt)},
        {QStringLiteral("methods"), QVariant(methods).toList()},
        {QStringLiteral("cardBrands"), QVariant(cardBrands).toList()},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("createdAt"), mapval::timestamp(createdAt)},
    };
}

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

QString MoneyAccount::subtitle() const {
    const QStringList details = nonEmptyTrimmed(bankName, last4);
    if (!details.isEmpty()) return details.join(QLatin1Char(' '));
    if (type == QLatin1String("cash")) return QStringLiteral("Cash in hand");
    if (type == QLatin1String("partner")) return QStringLiteral("Partner account");
    return QStringLiteral("Bank account");
}

AccountMovement AccountMovement::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("account movement ") + textForm(map.value(QStringLiteral("id"))));
    AccountMovement m;
    m.id = loose::text(r, QStringLiteral("id"));
    m.accountId = loose::text(r, QStringLiteral("accountId"));
    m.amount = r.amount(QStringLiteral("amount"));
    m.direction = loose::text(r, QStringLiteral("direction"), m.direction);
    m.source = loose::text(r, QStringLiteral("source"), m.source);
    m.refId = loose::text(r, QStringLiteral("refId"));
    m.tillSessionId = loose::text(r, QStringLiteral("tillSessionId"));
    m.note = loose::text(r, QStringLiteral("note"));
    m.at = r.timestamp(QStringLiteral("at")).value_or(kEpoch);
    m.byName = loose::text(r, QStringLiteral("byName"));
    m.method = loose::text(r, QStringLiteral("method"));
    return m;
}

QVariantMap AccountMovement::toMap() const {
    QVariantMap map{
        {QStringLiteral("id"), id},
        {QStringLiteral("accountId"), accountId},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("direction"), direction},
        {QStringLiteral("source"), source},
        {QStringLiteral("refId"), refId},
        {QStringLiteral("tillSessionId"), tillSessionId},
        {QStringLiteral("note"), note},
        {QStringLiteral("at"), mapval::timestamp(at)},
        {QStringLiteral("byName"), byName},
    };
    if (!method.isEmpty()) map.insert(QStringLiteral("method"), method);
    return map;
}

FundTransfer FundTransfer::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("fund transfer ") + textForm(map.value(QStringLiteral("id"))));
    FundTransfer t;
    t.id = loose::text(r, QStringLiteral("id"));
    t.fromAccountId = loose::text(r, QStringLiteral("fromAccountId"));
    t.toAccountId = loose::text(r, QStringLiteral("toAccountId"));
    t.amount = r.amount(QStringLiteral("amount"));
    t.type = loose::text(r, QStringLiteral("type"), t.type);
    t.description = loose::text(r, QStringLiteral("description"));
    t.at = r.timestamp(QStringLiteral("at")).value_or(kEpoch);
    t.byName = loose::text(r, QStringLiteral("byName"));
    t.sessionId = loose::text(r, QStringLiteral("sessionId"));
    t.fromLabel = loose::text(r, QStringLiteral("fromLabel"));
    t.toLabel = loose::text(r, QStringLiteral("toLabel"));
    return t;
}

QVariantMap FundTransfer::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("fromAccountId"), fromAccountId},
        {QStringLiteral("toAccountId"), toAccountId},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("type"), type},
        {QStringLiteral("description"), description},
        {QStringLiteral("at"), mapval::timestamp(at)},
        {QStringLiteral("byName"), byName},
        {QStringLiteral("sessionId"), sessionId},
        {QStringLiteral("fromLabel"), fromLabel},
        {QStringLiteral("toLabel"), toLabel},
    };
}
