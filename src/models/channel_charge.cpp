/*
 * Works out what a delivery channel charges on top of its commission and keeps the weekly
 * settlement record for that channel. A ChannelCharge travels as a map or as one JSON text;
 * decoding gives a charge only when it is complete, and filsFor then turns it into whole fils for
 * a week's figures. A ChannelSettlement holds the week's totals, with the other charges and the
 * variance derived again at each write instead of read back. The week functions share local
 * calendar time, and weekEndOf builds on weekStartOf, so an id and its bounds describe the same
 * Monday to Sunday week.
 */
#include "models/channel_charge.h"

#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"
#include "models/order_status.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <array>
#include <cmath>
#include <exception>

namespace {

// The bases fromId can recognise. A new basis must be added here as well as to the switches below,
// or its stored charges are dropped on reading.
constexpr std::array<ChargeBasis, 4> kBases = {ChargeBasis::percentOfGross, ChargeBasis::percentOfCommission,
                                               ChargeBasis::perOrder, ChargeBasis::flatPerWeek};

// A text as a JSON string literal, escaped the way the JSON writer escapes it.
QString jsonString(const QString &text) {
    // The text is wrapped in a one-element array to get Qt's escaping, then the two brackets are
    // cut off: Fee "A" becomes ["Fee \"A\""] and ends as "Fee \"A\"".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A stored date: a date-time value as it is, anything else through its text form.
std::optional<DateTime> storedDate(const MapReader &r, const QString &key) {
    const QVariant *v = r.find(key);
    if (v && v->metaType() == QMetaType::fromType<DateTime>()) return v->value<DateTime>();
    return loose::isoDate(r, key);
}

// Accepts two stored shapes: a list of name and fils pairs, which is what toMap writes and which
// keeps its order, and a map from name to fils, which comes out in key order. A missing value or
// another kind gives an empty breakdown.
KeyedAmounts<int64_t> readBreakdown(const MapReader &r, const QString &key) {
    KeyedAmounts<int64_t> out;
    const QVariant *v = r.find(key);
    if (!v) return out;
    if (v->typeId() == QMetaType::QVariantList) {
        for (const QVariant &e : v->toList()) {
            if (e.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap entry = e.toMap();
            const MapReader er(entry, QStringLiteral("settlement charge"));
            const QString name = loose::text(er, QStringLiteral("name"));
            const auto fils = loose::optionalInteger(er, QStringLiteral("fils"));
            // A nameless entry or one without a readable amount is skipped alone, and the rest
            // still load. A stored 0 is kept, since the test is for a missing amount.
            if (name.isEmpty() || !fils) continue;
            out.add(name, *fils);
        }
    } else if (v->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = v->toMap();
        const MapReader mr(map, QStringLiteral("settlement charges"));
        for (auto it = map.begin(); it != map.end(); ++it)
            if (auto fils = loose::optionalInteger(mr, it.key())) out.add(it.key(), *fils);
    }
    return out;
}

}  // namespace

namespace ChargeBasisX {

// These texts are the stored form, so changing one makes charges already saved under it
// unreadable.
QString id(ChargeBasis basis) {
    switch (basis) {
        case ChargeBasis::percentOfGross:
            return QStringLiteral("percentOfGross");
        case ChargeBasis::percentOfCommission:
            return QStringLiteral("percentOfCommission");
        case ChargeBasis::perOrder:
            return QStringLiteral("perOrder");
        case ChargeBasis::flatPerWeek:
            return QStringLiteral("flatPerWeek");
    }
    return {};
}

QString toString(ChargeBasis basis) {
    return QStringLiteral("ChargeBasis.") + id(basis);
}

// The match is exact and case-sensitive: "perOrder" is found, "perorder" gives none.
std::optional<ChargeBasis> fromId(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    for (ChargeBasis b : kBases)
        if (id(b) == *text) return b;
    return std::nullopt;
}

}  // namespace ChargeBasisX

// Gives a whole charge or none, never one with gaps filled in. Exceptions from reading a value are
// not caught here; decode does that for stored texts.
std::optional<ChannelCharge> ChannelCharge::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("channel charge"));
    const QVariant *basisValue = r.find(QStringLiteral("basis"));
    const auto basis = basisValue ? ChargeBasisX::fromId(textForm(*basisValue)) : std::nullopt;
    const QString channel = loose::text(r, QStringLiteral("channel")).trimmed();
    const QString name = loose::text(r, QStringLiteral("name")).trimmed();
    const double value = r.amount(QStringLiteral("value"));
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!basis || channel.isEmpty() || name.isEmpty() || !(value > 0)) return std::nullopt;
    return ChannelCharge{channel, name, *basis, value};
}

QVariantMap ChannelCharge::toMap() const {
    return {{QStringLiteral("channel"), channel},
            {QStringLiteral("name"), name},
            {QStringLiteral("basis"), ChargeBasisX::id(basis)},
            {QStringLiteral("value"), value}};
}

// Written by hand to keep the keys in this order, which a QJsonObject would sort. The four texts
// go in through a single arg call, so a "%1" inside a name is not taken for a placeholder.
QString ChannelCharge::encode() const {
    return QStringLiteral("{\"channel\":%1,\"name\":%2,\"basis\":%3,\"value\":%4}")
        .arg(jsonString(channel), jsonString(name), jsonString(ChargeBasisX::id(basis)),
             std::isfinite(value) ? numberText(value) : QStringLiteral("0"));
}

// Broken JSON, a top level that is no object, an incomplete charge and a value that throws while
// being read end alike as none.
std::optional<ChannelCharge> ChannelCharge::decode(const QString &text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    try {
        return fromMap(doc.object().toVariantMap());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Unreadable texts are left out, so the result can be shorter than the input and its positions
// need not match.
std::vector<ChannelCharge> ChannelCharge::decodeAll(const QStringList &texts) {
    std::vector<ChannelCharge> out;
    for (const QString &t : texts)
        if (auto charge = decode(t)) out.push_back(*charge);
    return out;
}

// Percent bases take a share of the fils passed in: 2.5 on a gross of 10000 gives 250. A flat
// weekly charge ignores the three arguments, so it is due even in a week without orders.
int64_t ChannelCharge::filsFor(int64_t commissionFils, int64_t grossFils, int64_t orders) const {
    if (!(value > 0)) return 0;
    switch (basis) {
        case ChargeBasis::percentOfGross:
            return money::roundBinary(static_cast<double>(grossFils) * value / 100);
        case ChargeBasis::percentOfCommission:
            return money::roundBinary(static_cast<double>(commissionFils) * value / 100);
        case ChargeBasis::perOrder:
            // The fee is rounded to whole fils before it is multiplied: 0.333 per order becomes 33
            // fils, and ten orders cost 330, not 333.
            return orders * money::roundBinary(value * 100);
        case ChargeBasis::flatPerWeek:
            return money::roundBinary(value * 100);
    }
    return 0;
}

QString ChannelCharge::describe(const QString &currencyCode) const {
    // A whole percentage loses its decimals (5 gives "5% of sales"), others use the fewest digits
    // that still give back the same number, such as 2.5. Money forms below use two fixed decimals
    // instead.
    const QString valueText = std::trunc(value) == value ? QString::number(value, 'f', 0)
                                                         : QString::number(value, 'g', QLocale::FloatingPointShortest);
    switch (basis) {
        case ChargeBasis::percentOfGross:
            return valueText + QStringLiteral("% of sales");
        case ChargeBasis::percentOfCommission:
            return valueText + QStringLiteral("% of commission");
        case ChargeBasis::perOrder:
            return currencyCode + ' ' + fmt::fixed(value, 2) + QStringLiteral(" per order");
        case ChargeBasis::flatPerWeek:
            return currencyCode + ' ' + fmt::fixed(value, 2) + QStringLiteral(" per week");
    }
    return valueText;
}

// The stored otherChargesFils and varianceFils are not read, because toMap derives them from the
// other fields. A missing actualReceivedFils stays none, which keeps "not yet entered" apart from
// a payout of 0.
ChannelSettlement ChannelSettlement::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("settlement ") + textForm(map.value(QStringLiteral("weekId"))));
    ChannelSettlement s;
    s.channel = r.text(QStringLiteral("channel"));
    s.weekId = r.text(QStringLiteral("weekId"));
    s.note = r.optionalText(QStringLiteral("note"));
    s.reconciledBy = r.optionalText(QStringLiteral("reconciledBy"));
    s.weekStart = storedDate(r, QStringLiteral("weekStart")).value_or(DateTime::now());
    // Needs weekStart already set, since a missing end is taken from that week.
    s.weekEnd = storedDate(r, QStringLiteral("weekEnd")).value_or(weekEndOf(s.weekStart));
    s.reconciledAt = storedDate(r, QStringLiteral("reconciledAt"));
    s.ordersCount = loose::integer(r, QStringLiteral("ordersCount"));
    s.grossFils = loose::integer(r, QStringLiteral("grossFils"));
    s.commissionFils = loose::integer(r, QStringLiteral("commissionFils"));
    s.expectedPayoutFils = loose::integer(r, QStringLiteral("expectedPayoutFils"));
    s.actualReceivedFils = loose::optionalInteger(r, QStringLiteral("actualReceivedFils"));
    s.chargeBreakdown = readBreakdown(r, QStringLiteral("chargeBreakdown"));
    return s;
}

// Kept by hand in step with toMap, whose QVariantMap sorts its keys and so cannot supply this
// order. The two derived keys are listed too.
const QStringList &ChannelSettlement::mapKeys() {
    static const QStringList keys = {"channel",
                                     "weekId",
                                     "weekStart",
                                     "weekEnd",
                                     "ordersCount",
                                     "grossFils",
                                     "commissionFils",
                                     "chargeBreakdown",
                                     "otherChargesFils",
                                     "expectedPayoutFils",
                                     "actualReceivedFils",
                                     "varianceFils",
                                     "note",
                                     "reconciledBy",
                                     "reconciledAt"};
    return keys;
}

QVariantMap ChannelSettlement::toMap() const {
    QVariantList breakdown;
    // Stored as a list because a map would lose the order of the charges.
    for (const auto &[name, fils] : chargeBreakdown.entries)
        breakdown << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("fils"), mapval::whole(fils)}};
    // The variance is received minus expected, so 79500 against 80000 gives -500. It is also 0
    // while nothing has been entered, and only a null actualReceivedFils tells that apart from an
    // exact payout.
    return {
        {QStringLiteral("channel"), channel},
        {QStringLiteral("weekId"), weekId},
        {QStringLiteral("weekStart"), mapval::iso(weekStart)},
        {QStringLiteral("weekEnd"), mapval::iso(weekEnd)},
        {QStringLiteral("ordersCount"), mapval::whole(ordersCount)},
        {QStringLiteral("grossFils"), mapval::whole(grossFils)},
        {QStringLiteral("commissionFils"), mapval::whole(commissionFils)},
        {QStringLiteral("chargeBreakdown"), breakdown},
        {QStringLiteral("otherChargesFils"), mapval::whole(otherChargesFils())},
        {QStringLiteral("expectedPayoutFils"), mapval::whole(expectedPayoutFils)},
        {QStringLiteral("actualReceivedFils"), mapval::orNull(actualReceivedFils)},
        {QStringLiteral("varianceFils"),
         mapval::whole(actualReceivedFils ? *actualReceivedFils - expectedPayoutFils : 0)},
        {QStringLiteral("note"), mapval::orNull(note)},
        {QStringLiteral("reconciledBy"), mapval::orNull(reconciledBy)},
        {QStringLiteral("reconciledAt"), mapval::orNull(reconciledAt)},
    };
}

// Nothing is recomputed: a new grossFils leaves commission, breakdown and expected payout as they
// were. The variance follows a new received amount at the next toMap.
ChannelSettlement ChannelSettlement::copyWith(const Changes &c) const {
    ChannelSettlement n = *this;
    if (c.ordersCount) n.ordersCount = *c.ordersCount;
    if (c.grossFils) n.grossFils = *c.grossFils;
    if (c.actualReceivedFils) n.actualReceivedFils = *c.actualReceivedFils;
    if (c.note) n.note = *c.note;
    if (c.reconciledBy) n.reconciledBy = *c.reconciledBy;
    if (c.reconciledAt) n.reconciledAt = *c.reconciledAt;
    return n;
}

QString ChannelSettlement::channelLabel() const {
    return OrderChannel::label(channel);
}

// The week belongs to the year its Thursday falls in, which can differ from the year of the date.
// Friday 1 January 2027 has its Thursday on 31 December 2026, 364 days after 1 January, so it
// gives 1 + 52 and "2026-W53". Padding to two digits keeps the ids of successive weeks in text
// order.
QString ChannelSettlement::weekIdOf(const DateTime &date) {
    // The local day decides: 21:00 UTC on a Sunday is already Monday, and so the next week, at
    // UTC+4.
    const DateTime local = date.toLocal();
    const QDate day(local.year(), local.month(), local.day());
    const QDate thursday = day.addDays(4 - day.dayOfWeek());
    const int week = 1 + static_cast<int>(QDate(thursday.year(), 1, 1).daysTo(thursday) / 7);
    return QString::number(thursday.year()) + QStringLiteral("-W") + QString::number(week).rightJustified(2, '0');
}

DateTime ChannelSettlement::weekStartOf(const DateTime &date) {
    const DateTime local = date.toLocal();
    // The day can drop to zero or below and relies on DateTime::local to carry into the month
    // before: Thursday 1 January 2026 gives day -2, which is Monday 29 December 2025.
    return DateTime::local(local.year(), local.month(), local.day() - (local.weekday() - 1));
}

DateTime ChannelSettlement::weekEndOf(const DateTime &date) {
    const DateTime monday = weekStartOf(date);
    // Adding 6 to the calendar day, not a span of hours, keeps the end at 23:59:59 across a clock
    // change. The day may pass the month's end and is carried over in the same way.
    return DateTime::local(monday.year(), monday.month(), monday.day() + 6, 23, 59, 59);
}

int64_t ChannelSettlement::filsOf(double amount) {
    // Rounding matters because 19.99 * 100 falls just under 1999 in binary, and a plain cast would
    // lose one fils.
    return money::roundBinary(amount * 100);
}
