/*
 * Turns a cash shift between its cloud document and memory, and does the arithmetic on its drawer.
 * Two field lists, one for a movement and one for a session, tie document keys to members; fromMap
 * and toMap walk the same list, so a key added there is both read and written. The session list
 * also supplies mapKeys, and it pulls in the money figures shared with the day through
 * shiftFigureFields. A close goes through copyWith, which leaves the original untouched, while
 * ShiftFigures::add changes its object in place to build up a day.
 */
#include "models/cash_session.h"

#include "core/utils/money.h"
#include "models/map_read.h"
#include "models/record_fields.h"
#include "models/shift_figure_fields.h"

#include <array>

namespace {

using namespace record_fields;

// The object parameter is a template, so one list serves a mutable movement being read and a const
// one being written.
constexpr auto movementFields = [](auto &m, auto &&field) {
    field({"amount"}, m.amount);
    field({"reason", looseForm}, m.reason);
    field({"at", stamp}, m.at, DateTime::fromMillisecondsSinceEpoch(0));
};

// The shift's document keys in the order they are listed; texts and counts are read the loose
// way, times are cloud timestamps.
constexpr auto sessionFields = [](auto &s, auto &&field) {
    field({"sessionId", looseForm}, s.sessionId);
    field({"status", looseForm}, s.status, QStringLiteral("open"));
    field({"cashierId", looseForm}, s.cashierId);
    field({"cashierName", looseForm}, s.cashierName);
    field({"openedBy", looseForm}, s.openedBy);
    // The default is worked out afresh at each walk of the list, so a document without an opening
    // time can give a different time at each read.
    field({"openedAt", stamp}, s.openedAt, DateTime::now());
    field({"shiftNumber", looseForm}, s.shiftNumber);
    field({"counterId", looseForm}, s.counterId);
    field({"appVersion", looseForm}, s.appVersion);
    field({"cashierRole", looseForm}, s.cashierRole);
    shiftFigureFields(s, field);
    field({"paidIn", listOrNone}, s.paidIn, nested<void>);
    field({"paidOut", listOrNone}, s.paidOut, nested<void>);
    field({"closedAt", stamp}, s.closedAt);
    field({"closedBy", looseForm}, s.closedBy);
    field({"note", looseForm}, s.note);
    field({"countedAt", stamp}, s.countedAt);
    field({"tillSpendAtCount"}, s.tillSpendAtCount);
};

// The figures a day sums as plain amounts.
constexpr std::array<double ShiftFigures::*, 21> kAmounts = {
    &ShiftFigures::openingFloat, &ShiftFigures::cashSales,    &ShiftFigures::cardSales,     &ShiftFigures::upiSales,
    &ShiftFigures::codSales,     &ShiftFigures::creditSales,  &ShiftFigures::discounts,     &ShiftFigures::cashRefunds,
    &ShiftFigures::totalSales,   &ShiftFigures::vatCollected, &ShiftFigures::tips,          &ShiftFigures::cardTips,
    &ShiftFigures::expectedCash, &ShiftFigures::countedCash,  &ShiftFigures::variance,      &ShiftFigures::closingFloat,
    &ShiftFigures::tillSpend,    &ShiftFigures::tillExpenses, &ShiftFigures::tillPurchases, &ShiftFigures::tillCreditIn,
    &ShiftFigures::tillCreditOut};

// An empty list gives 0, so a shift without movements needs no special case.
double sumOf(const std::vector<CashMovement> &list) {
    double total = 0;
    for (const CashMovement &m : list) total += m.amount;
    return total;
}

}  // namespace

// A plain amount missing from kAmounts would silently stay out of the day's sums, so a new double
// in ShiftFigures needs an entry there. Signed figures net out: variances of -5 and 5 sum to 0.
void ShiftFigures::add(const ShiftFigures &other) {
    for (auto amount : kAmounts) this->*amount += other.*amount;
    for (const auto &[key, amount] : other.aggregatorSales.entries) aggregatorSales.add(key, amount);
    for (const auto &[key, amount] : other.customSales.entries) customSales.add(key, amount);
    billCount += other.billCount;
    voidCount += other.voidCount;
}

CashMovement CashMovement::fromMap(const QVariantMap &map) {
    CashMovement m;
    readMap(m, movementFields, MapReader(map, QStringLiteral("cash movement")));
    return m;
}

QVariantMap CashMovement::toMap() const {
    return record_fields::toMap(*this, movementFields);
}

CashSession CashSession::fromMap(const QVariantMap &map) {
    return readMapNamed<CashSession>(sessionFields, map, QStringLiteral("cash session"), QStringLiteral("sessionId"));
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList &CashSession::mapKeys() {
    static const QStringList keys = record_fields::mapKeys<CashSession>(sessionFields);
    return keys;
}

QVariantMap CashSession::toMap() const {
    return record_fields::toMap(*this, sessionFields);
}

// An empty change keeps the old value, and a change holding 0 or an empty text overwrites it. A
// close time can be set this way but not taken back to none.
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

// Only blanks are dealt with: " 3 " gives "3", and the stored counterId stays as it is.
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

// The stored cashSales and tillSpend are left out on purpose of the sum, since the live values
// replace them. A float of 200 with live sales of 500, 50 paid in, 30 paid out, 20 refunded and
// 100 spent from the till gives 600.
double CashSession::expectedCashNow(double liveCashSales, double liveTillSpend) const {
    return openingFloat + liveCashSales + totalPaidIn() - totalPaidOut() - cashRefunds - liveTillSpend;
}

std::vector<DrawerLine> CashSession::tillDrawerLines() const {
    std::vector<DrawerLine> lines;
    auto addIfPresent = [&](double amount, const char *label) {
        // The label carries the sign, so the amount itself is printed without one.
        if (money::isNonZero(amount)) lines.push_back({std::fabs(amount), QString::fromUtf8(label)});
    };
    addIfPresent(tillExpenses, "- Expenses (till)");
    addIfPresent(tillPurchases, "- Purchases (till)");
    addIfPresent(tillCreditOut, "- Credit paid");
    addIfPresent(tillCreditIn, "+ Credit received");
    // What the four parts leave unexplained: a spend of 100 with expenses 60, purchases 30 and
    // credit received 10 has parts netting to 80, so 20 shows as paid from the till. With a spend
    // of 70 the rest is -10 and shows as 10 received. A record holding only the total gives a
    // single line.
    const double rest = tillSpend - ((tillExpenses + tillPurchases + tillCreditOut) - tillCreditIn);
    addIfPresent(rest, rest > 0 ? "- Paid from till" : "+ Received into till");
    return lines;
}
