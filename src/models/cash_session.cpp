#include "models/cash_session.h"

#include "core/utils/money.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"
#include "models/map_write.h"

#include <array>

namespace {

using CS = CashSession;

template <typename M>
struct Keyed {
    const char *key;
    M CS::*member;
};

const std::array<Keyed<QString>, 9> kTexts = {{{"sessionId", &CS::sessionId},
                                               {"status", &CS::status},
                                               {"cashierId", &CS::cashierId},
                                               {"cashierName", &CS::cashierName},
                                               {"openedBy", &CS::openedBy},
                                               {"counterId", &CS::counterId},
                                               {"appVersion", &CS::appVersion},
                                               {"cashierRole", &CS::cashierRole},
                                               {"closedBy", &CS::closedBy}}};

const std::array<Keyed<double>, 22> kAmounts = {{{"openingFloat", &CS::openingFloat},
                                                 {"cashSales", &CS::cashSales},
                                                 {"cardSales", &CS::cardSales},
                                                 {"upiSales", &CS::upiSales},
                                                 {"codSales", &CS::codSales},
                                                 {"creditSales", &CS::creditSales},
                                                 {"discounts", &CS::discounts},
                                                 {"cashRefunds", &CS::cashRefunds},
                                                 {"totalSales", &CS::totalSales},
                                                 {"vatCollected", &CS::vatCollected},
                                                 {"tips", &CS::tips},
                                                 {"cardTips", &CS::cardTips},
                                                 {"expectedCash", &CS::expectedCash},
                                                 {"countedCash", &CS::countedCash},
                                                 {"variance", &CS::variance},
                                                 {"closingFloat", &CS::closingFloat},
                                                 {"tillSpend", &CS::tillSpend},
                                                 {"tillSpendAtCount", &CS::tillSpendAtCount},
                                                 {"tillExpenses", &CS::tillExpenses},
                                                 {"tillPurchases", &CS::tillPurchases},
                                                 {"tillCreditIn", &CS::tillCreditIn},
                                                 {"tillCreditOut", &CS::tillCreditOut}}};

const std::array<Keyed<int64_t>, 3> kCounts = {
    {{"shiftNumber", &CS::shiftNumber}, {"billCount", &CS::billCount}, {"voidCount", &CS::voidCount}}};

std::vector<CashMovement> movements(const MapReader &r, const QString &key) {
    std::vector<CashMovement> out;
    const QVariant *v = r.find(key);
    if (!v || v->typeId() != QMetaType::QVariantList) return out;
    for (const QVariant &e : v->toList())
        if (e.typeId() == QMetaType::QVariantMap) out.push_back(CashMovement::fromMap(e.toMap()));
    return out;
}

QVariantList movementMaps(const std::vector<CashMovement> &list) {
    QVariantList out;
    for (const CashMovement &m : list) out << m.toMap();
    return out;
}

double sumOf(const std::vector<CashMovement> &list) {
    double total = 0;
    for (const CashMovement &m : list) total += m.amount;
    return total;
}

}  // namespace

CashMovement CashMovement::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("cash movement"));
    CashMovement m;
    m.amount = r.amount(QStringLiteral("amount"));
    m.reason = loose::text(r, QStringLiteral("reason"));
    if (auto at = r.timestamp(QStringLiteral("at"))) m.at = *at;
    return m;
}

QVariantMap CashMovement::toMap() const {
    return {{QStringLiteral("amount"), amount},
            {QStringLiteral("reason"), reason},
            {QStringLiteral("at"), mapval::timestamp(at)}};
}

CashSession CashSession::fromMap(const QVariantMap &map) {
    const MapReader r(map, QStringLiteral("cash session ") + textForm(map.value(QStringLiteral("sessionId"))));
    CashSession s;
    for (const auto &f : kTexts) s.*f.member = loose::text(r, QString::fromLatin1(f.key), s.*f.member);
    for (const auto &f : kAmounts) s.*f.member = r.amount(QString::fromLatin1(f.key));
    for (const auto &f : kCounts) s.*f.member = loose::integer(r, QString::fromLatin1(f.key));
    s.note = loose::text(r, QStringLiteral("note"));
    s.openedAt = r.timestamp(QStringLiteral("openedAt")).value_or(DateTime::now());
    s.closedAt = r.timestamp(QStringLiteral("closedAt"));
    s.countedAt = r.timestamp(QStringLiteral("countedAt"));
    s.aggregatorSales = loose::amountsByKey(r, QStringLiteral("aggregatorSales"));
    s.customSales = loose::amountsByKey(r, QStringLiteral("customSales"));
    s.paidIn = movements(r, QStringLiteral("paidIn"));
    s.paidOut = movements(r, QStringLiteral("paidOut"));
    return s;
}

const QStringList &CashSession::mapKeys() {
    static const QStringList keys = {
        "sessionId",    "status",          "cashierId",        "cashierName",  "openedBy",
        "openedAt",     "openingFloat",    "shiftNumber",      "counterId",    "appVersion",
        "cashierRole",  "cashSales",       "cardSales",        "upiSales",     "codSales",
        "creditSales",  "aggregatorSales", "customSales",      "discounts",    "cashRefunds",
        "totalSales",   "vatCollected",    "billCount",        "voidCount",    "tips",
        "cardTips",     "paidIn",          "paidOut",          "expectedCash", "countedCash",
        "variance",     "closingFloat",    "closedAt",         "closedBy",     "note",
        "countedAt",    "tillSpend",       "tillSpendAtCount", "tillExpenses", "tillPurchases",
        "tillCreditIn", "tillCreditOut"};
    return keys;
}

QVariantMap CashSession::toMap() const {
    QVariantMap map;
    for (const auto &f : kTexts) map.insert(QString::fromLatin1(f.key), this->*f.member);
    for (const auto &f : kAmounts) map.insert(QString::fromLatin1(f.key), this->*f.member);
    for (const auto &f : kCounts) map.insert(QString::fromLatin1(f.key), mapval::whole(this->*f.member));
    map.insert(QStringLiteral("note"), note);
    map.insert(QStringLiteral("openedAt"), mapval::timestamp(openedAt));
    map.insert(QStringLiteral("closedAt"), mapval::timestampOrNull(closedAt));
    map.insert(QStringLiteral("countedAt"), mapval::timestampOrNull(countedAt));
    map.insert(QStringLiteral("aggregatorSales"), aggregatorSales.toVariantMap());
    map.insert(QStringLiteral("customSales"), customSales.toVariantMap());
    map.insert(QStringLiteral("paidIn"), movementMaps(paidIn));
    map.insert(QStringLiteral("paidOut"), movementMaps(paidOut));
    return map;
}

CashSession CashSession::copyWith(const Changes &c) const {
    CashSession n = *this;
    auto set = [](auto &field, const auto &change) {
        if (change) field = *change;
    };
    set(n.status, c.status);
    set(n.cashSales, c.cashSales);
    set(n.cardSales, c.cardSales);
    set(n.upiSales, c.upiSales);
    set(n.codSales, c.codSales);
    set(n.creditSales, c.creditSales);
    set(n.aggregatorSales, c.aggregatorSales);
    set(n.customSales, c.customSales);
    set(n.discounts, c.discounts);
    set(n.totalSales, c.totalSales);
    set(n.vatCollected, c.vatCollected);
    set(n.billCount, c.billCount);
    set(n.voidCount, c.voidCount);
    set(n.tips, c.tips);
    set(n.cardTips, c.cardTips);
    set(n.expectedCash, c.expectedCash);
    set(n.countedCash, c.countedCash);
    set(n.variance, c.variance);
    set(n.closingFloat, c.closingFloat);
    set(n.closedAt, c.closedAt);
    set(n.closedBy, c.closedBy);
    set(n.note, c.note);
    set(n.tillSpend, c.tillSpend);
    set(n.tillExpenses, c.tillExpenses);
    set(n.tillPurchases, c.tillPurchases);
    set(n.tillCreditIn, c.tillCreditIn);
    set(n.tillCreditOut, c.tillCreditOut);
    return n;
}

QString CashSession::effectiveCounterId() const {
    const QString id = counterId.trimmed();
    return id.isEmpty() ? QStringLiteral("1") : id;
}

double CashSession::totalPaidIn() const {
    return sumOf(paidIn);
}
double CashSession::totalPaidOut() const {
    return sumOf(paidOut);
}

double CashSession::expectedCashNow(double liveCashSales, double liveTillSpend) const {
    return openingFloat + liveCashSales + totalPaidIn() - totalPaidOut() - cashRefunds - liveTillSpend;
}

std::vector<DrawerLine> CashSession::tillDrawerLines() const {
    std::vector<DrawerLine> lines;
    auto addIfPresent = [&](double amount, const char *label) {
        if (money::isNonZero(amount)) lines.push_back({std::fabs(amount), QString::fromUtf8(label)});
    };
    addIfPresent(tillExpenses, "- Expenses (till)");
    addIfPresent(tillPurchases, "- Purchases (till)");
    addIfPresent(tillCreditOut, "- Credit paid");
    addIfPresent(tillCreditIn, "+ Credit received");
    const double rest = tillSpend - ((tillExpenses + tillPurchases + tillCreditOut) - tillCreditIn);
    addIfPresent(rest, rest > 0 ? "- Paid from till" : "+ Received into till");
    return lines;
}
