#include "models/day_close.h"

#include "core/utils/money.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

#include <array>

namespace {

struct Figure {
    const char *key;
    double DayClose::*day;
    double CashSession::*shift;  // the shift's figure of the same meaning; nullptr when derived
};

// The day's money figures; all but the paid-in and paid-out totals are plain sums of the
// shifts' figures of the same name.
const std::array<Figure, 23> kFigures = {{
    {"cashSales", &DayClose::cashSales, &CashSession::cashSales},
    {"cardSales", &DayClose::cardSales, &CashSession::cardSales},
    {"upiSales", &DayClose::upiSales, &CashSession::upiSales},
    {"codSales", &DayClose::codSales, &CashSession::codSales},
    {"creditSales", &DayClose::creditSales, &CashSession::creditSales},
    {"discounts", &DayClose::discounts, &CashSession::discounts},
    {"cashRefunds", &DayClose::cashRefunds, &CashSession::cashRefunds},
    {"tips", &DayClose::tips, &CashSession::tips},
    {"cardTips", &DayClose::cardTips, &CashSession::cardTips},
    {"totalSales", &DayClose::totalSales, &CashSession::totalSales},
    {"vatCollected", &DayClose::vatCollected, &CashSession::vatCollected},
    {"openingFloat", &DayClose::openingFloat, &CashSession::openingFloat},
    {"closingFloat", &DayClose::closingFloat, &CashSession::closingFloat},
    {"paidInTotal", &DayClose::paidInTotal, nullptr},
    {"paidOutTotal", &DayClose::paidOutTotal, nullptr},
    {"expectedCash", &DayClose::expectedCash, &CashSession::expectedCash},
    {"countedCash", &DayClose::countedCash, &CashSession::countedCash},
    {"variance", &DayClose::variance, &CashSession::variance},
    {"tillSpend", &DayClose::tillSpend, &CashSession::tillSpend},
    {"tillExpenses", &DayClose::tillExpenses, &CashSession::tillExpenses},
    {"tillPurchases", &DayClose::tillPurchases, &CashSession::tillPurchases},
    {"tillCreditIn", &DayClose::tillCreditIn, &CashSession::tillCreditIn},
    {"tillCreditOut", &DayClose::tillCreditOut, &CashSession::tillCreditOut},
}};

struct TillFigure {
    double DayClose::*day;
    double CashSession::*shift;
};
const std::array<TillFigure, 5> kTill = {{{&DayClose::tillSpend, &CashSession::tillSpend},
                                          {&DayClose::tillExpenses, &CashSession::tillExpenses},
                                          {&DayClose::tillPurchases, &CashSession::tillPurchases},
                                          {&DayClose::tillCreditIn, &CashSession::tillCreditIn},
                                          {&DayClose::tillCreditOut, &CashSession::tillCreditOut}}};

// A single movement carrying a day total, when that total is above 0.
std::vector<CashMovement> totalAsMovement(double total, const DateTime &at) {
    if (!(total > 0)) return {};
    return {CashMovement{total, QStringLiteral("Shifts"), at}};
}

}  // namespace

DayClose DayClose::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("day close ") + textForm(map.value(QStringLiteral("date"))));
    DayClose d;
    d.date = loose::text(r, QStringLiteral("date"));
    d.closedBy = loose::text(r, QStringLiteral("closedBy"));
    d.note = loose::text(r, QStringLiteral("note"));
    if (const QVariant *ids = r.find(QStringLiteral("shiftIds")); ids && ids->typeId() == QMetaType::QVariantList)
        for (const QVariant &id : ids->toList()) d.shiftIds << textForm(id);
    d.shiftCount = loose::integer(r, QStringLiteral("shiftCount"));
    d.billCount = loose::integer(r, QStringLiteral("billCount"));
    d.voidCount = loose::integer(r, QStringLiteral("voidCount"));
    for (const Figure &f : kFigures) d.*f.day = r.amount(QString::fromLatin1(f.key));
    d.aggregatorSales = loose::amountsByKey(r, QStringLiteral("aggregatorSales"));
    d.customSales = loose::amountsByKey(r, QStringLiteral("customSales"));
    d.openedAt = r.timestamp(QStringLiteral("openedAt")).value_or(DateTime::now());
    d.closedAt = r.timestamp(QStringLiteral("closedAt")).value_or(DateTime::now());
    return d;
}

const QStringList &DayClose::mapKeys() {
    static const QStringList keys = {
        "date",         "shiftCount",      "shiftIds",    "cashSales", "cardSales",    "upiSales",     "codSales",
        "creditSales",  "aggregatorSales", "customSales", "discounts", "cashRefunds",  "tips",         "cardTips",
        "totalSales",   "vatCollected",    "billCount",   "voidCount", "openingFloat", "closingFloat", "paidInTotal",
        "paidOutTotal", "expectedCash",    "countedCash", "variance",  "tillSpend",    "tillExpenses", "tillPurchases",
        "tillCreditIn", "tillCreditOut",   "openedAt",    "closedAt",  "closedBy",     "note"};
    return keys;
}

QVariantMap DayClose::toMap() const {
    QVariantMap map{
        {QStringLiteral("date"), date},
        {QStringLiteral("shiftCount"), mapval::whole(shiftCount)},
        {QStringLiteral("shiftIds"), mapval::texts(shiftIds)},
        {QStringLiteral("aggregatorSales"), aggregatorSales.toVariantMap()},
        {QStringLiteral("customSales"), customSales.toVariantMap()},
        {QStringLiteral("billCount"), mapval::whole(billCount)},
        {QStringLiteral("voidCount"), mapval::whole(voidCount)},
        {QStringLiteral("openedAt"), mapval::timestamp(openedAt)},
        {QStringLiteral("closedAt"), mapval::timestamp(closedAt)},
        {QStringLiteral("closedBy"), closedBy},
        {QStringLiteral("note"), note},
    };
    for (const Figure &f : kFigures) map.insert(QString::fromLatin1(f.key), this->*f.day);
    return map;
}

DayClose DayClose::fromClosedSessions(const std::vector<CashSession> &sessions, const QString &closedBy,
                                      const QString &date, const QString &note) {
    DayClose d;
    d.date = date;
    d.closedBy = closedBy;
    d.note = note;
    d.closedAt = DateTime::now();
    d.openedAt = sessions.empty() ? d.closedAt : sessions.front().openedAt;
    d.shiftCount = static_cast<int64_t>(sessions.size());
    for (const CashSession &s : sessions) {
        d.shiftIds << s.sessionId;
        for (const auto &[key, amount] : s.aggregatorSales.entries) d.aggregatorSales.add(key, amount);
        for (const auto &[key, amount] : s.customSales.entries) d.customSales.add(key, amount);
        if (s.openedAt.isBefore(d.openedAt)) d.openedAt = s.openedAt;
        for (const Figure &f : kFigures)
            if (f.shift) d.*f.day += s.*f.shift;
        d.paidInTotal += s.totalPaidIn();
        d.paidOutTotal += s.totalPaidOut();
        d.billCount += s.billCount;
        d.voidCount += s.voidCount;
    }
    return d;
}

DayClose DayClose::withTillFrom(const std::vector<CashSession> &sessions) const {
    for (const TillFigure &f : kTill)
        if (money::isNonZero(this->*f.day)) return *this;
    std::array<double, kTill.size()> sums{};
    for (const CashSession &s : sessions)
        for (std::size_t i = 0; i < kTill.size(); ++i) sums[i] += s.*kTill[i].shift;
    bool any = false;
    for (double sum : sums) any = any || std::fabs(sum) >= 0.005;
    if (!any) return *this;
    DayClose filled = *this;
    for (std::size_t i = 0; i < kTill.size(); ++i) filled.*kTill[i].day = sums[i];
    return filled;
}

CashSession DayClose::toSyntheticSession() const {
    CashSession s;
    s.sessionId = QStringLiteral("day-") + date;
    s.status = QStringLiteral("closed");
    s.cashierName = QStringLiteral("All shifts");
    s.openedAt = openedAt;
    for (const Figure &f : kFigures)
        if (f.shift) s.*f.shift = this->*f.day;
    s.aggregatorSales = aggregatorSales;
    s.customSales = customSales;
    s.billCount = billCount;
    s.voidCount = voidCount;
    s.paidIn = totalAsMovement(paidInTotal, closedAt);
    s.paidOut = totalAsMovement(paidOutTotal, closedAt);
    s.closedAt = closedAt;
    s.closedBy = closedBy;
    s.note = note;
    return s;
}

QString ZShiftRow::shiftLabel() const {
    const QString shift = QStringLiteral("S") + QString::number(shiftNumber) + QLatin1Char(' ') + cashierName;
    if (counterTag.isEmpty()) return shift;
    return QStringLiteral("C") + counterTag + QChar(0x00B7) + shift;
}
