/*
 * Adds up the figures of a shift or a day from the stored bills, the expenses box and the purchase
 * bills and movements the caller hands in, and returns them as plain structs, with no state kept
 * between calls. Bills are picked by session id, except those rung without a shift, which are
 * picked by time. Cancelled and pending bills stay out of the sales sums and are at most tallied
 * apart. The Z report works in a fixed order: it settles the period from the shifts, takes the
 * money out over that period, then adds the bills of the sessions and a row per shift.
 */
#include "features/dayclose/session_figures.h"

#include "core/billing/items_sold.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "models/bill.h"
#include "models/expense.h"
#include "models/money_account.h"
#include "models/order_status.h"
#include "models/purchase_bill.h"

#include <QSet>

#include <algorithm>

namespace features::dayclose {

namespace {

// Compared exactly, with letter case, wherever pending bills are told apart from sales.
const QString kPending = QStringLiteral("Pending");
// Only its length is used, to cut this ending off a settlement method.
const QString kSettlement = QStringLiteral("Settlement");

// A bill without a session id matches no shift.
bool ofSession(const Bill &bill, const QString &sessionId) {
    return bill.sessionId && *bill.sessionId == sessionId;
}

// A bill of the shift's count: not void, not pending.
bool counted(const Bill &bill) {
    return !bill.isCancelled && bill.paymentMethod != kPending;
}

// The partner a settlement method names, when it is one of the nine.
std::optional<QString> settlementPartner(const QString &method) {
    if (!OrderChannel::isSettlementMethod(method)) return std::nullopt;
    // AbcSettlement has 13 characters and the ending has 10, so the first 3 are kept and lowered
    // to "abc". The result counts only if it is in the aggregator list.
    const QString trimmed = method.trimmed();
    const QString partner = trimmed.left(trimmed.size() - kSettlement.size()).toLower();
    if (!OrderChannel::aggregators().contains(partner)) return std::nullopt;
    return partner;
}

// The stored bills of the shifts, in the box's key order (the order every figure was first
// summed in).
BillRepository::Bills billsOf(const QStringList &sessionIds) {
    return BillRepository().getBySessions(sessionIds);
}

// The channel is trimmed but not lowered before the lookup, so letter case matters here, unlike
// for settlement methods.
bool isPartnerBill(const Bill &bill) {
    return bill.channel && OrderChannel::aggregators().contains(bill.channel->trimmed());
}

// The sales without tax of one bill.
double netOf(const Bill &bill) {
    // Prices without tax inside need no more than the discount taken off. With tax inside, the
    // bill's tax covers goods and delivery together, so only the goods' share is removed: subtotal
    // 100, discount 10, delivery 10 and tax 5 give n = 90, g = 100 and 90 - 5 * 90 / 100 = 85.5.
    // The test on g avoids a division by zero on a fully discounted bill without delivery.
    const double n = bill.subtotal - bill.discountAmount;
    if (!bill.vatInclusive) return n;
    const double g = n + bill.deliveryCharge;
    return g > 0 ? n - (bill.cgst + bill.sgst) * n / g : n;
}

}  // namespace

double SessionSales::aggregatorTotal() const {
    return aggregatorSales.sum();
}

double SessionSales::customTotal() const {
    return customSales.sum();
}

// Tips, discounts and VAT are kept beside these sums and are not added here; pending bills have
// their own total.
double SessionSales::totalSales() const {
    return cashSales + cardSales + upiSales + codSales + creditSales + aggregatorTotal() + customTotal();
}

// Each bill goes through the checks in order, cancelled first, then pending, then by payment
// method. A cancelled bill that was still pending is therefore counted once, as a void. An empty
// id gives all zeros without reading bills.
SessionSales computeSessionSales(const QString &sessionId) {
    SessionSales s;
    if (sessionId.isEmpty()) return s;
    for (const auto &stored : billsOf({sessionId})) {
        const Bill &bill = *stored;
        if (bill.isCancelled) {
            ++s.voidCount;
            continue;
        }
        const QString &method = bill.paymentMethod;
        if (method == kPending) {
            ++s.pendingCount;
            s.pendingTotal += bill.total;
            continue;
        }
        ++s.billCount;
        s.tips += bill.tipAmount;
        s.discounts += bill.discountAmount;
        s.vatCollected += bill.cgst + bill.sgst;
        // The whole tip of a split bill counts as a card tip, whatever part of the bill was paid
        // by card.
        if (method == QLatin1String("Card") || method == QLatin1String("Split")) s.cardTips += bill.tipAmount;
        if (method == QLatin1String("Cash")) {
            s.cashSales += bill.total;
        } else if (method == QLatin1String("Card")) {
            s.cardSales += bill.total;
        } else if (method == QLatin1String("UPI")) {
            s.upiSales += bill.total;
        } else if (method == QLatin1String("COD")) {
            s.codSales += bill.total;
        } else if (method == QLatin1String("Credit")) {
            s.creditSales += bill.total;
        } else if (method == QLatin1String("Split")) {
            // A split bill enters by its parts, not its total: 20 on credit, 50 by card and 30 in
            // cash raise three sums but billCount by one.
            s.creditSales += bill.splitCredit;
            s.cardSales += bill.splitCard;
            s.cashSales += bill.splitCash;
        } else if (OrderChannel::isSettlementMethod(method)) {
            // Settlements are tested before custom methods, so a method that passes both tests is
            // never booked as custom.
            if (const auto partner = settlementPartner(method)) s.aggregatorSales.add(*partner, bill.total);
        } else if (bill.isCustomMethod()) {
            s.customSales.add(method, bill.total);
        }
    }
    return s;
}

// Sets only the cash and till fields. The other fields keep their defaults, for a caller such as
// freshChanges to fill in.
CashSession::Changes tillChanges(double cashSales, const TillSpend &till) {
    CashSession::Changes c;
    c.cashSales = cashSales;
    c.tillCreditIn = till.creditIn;
    c.tillCreditOut = till.creditOut;
    c.tillExpenses = till.expenses;
    c.tillPurchases = till.purchases;
    c.tillSpend = till.spend;
    return c;
}

// Only records that carry this shift's id count, whatever their date. The count covers all three
// kinds of record, money put in included.
TillSpend tillSpendForSession(const QString &sessionId, const std::vector<PurchaseBill> &purchases,
                              const std::vector<AccountMovement> &movements) {
    TillSpend t;
    if (sessionId.isEmpty()) return t;
    for (const auto &expense : DatabaseService::expensesBox().values()) {
        if (expense->tillSessionId != sessionId) continue;
        t.expenses += expense->amount;
        ++t.count;
    }
    for (const auto &purchase : purchases) {
        if (purchase.tillSessionId != sessionId) continue;
        t.purchases += purchase.grandTotal;
        ++t.count;
    }
    for (const auto &movement : movements) {
        if (movement.tillSessionId != sessionId) continue;
        ++t.count;
        // Any direction other than exactly "in" is booked as money out.
        if (movement.direction == QLatin1String("in"))
            t.creditIn += movement.amount;
        else
            t.creditOut += movement.amount;
    }
    // Net money that left the till: expenses 20, purchases 30, out 10 and in 25 give 35. It goes
    // negative when more was put in than taken out.
    t.spend = t.expenses + t.purchases + t.creditOut - t.creditIn;
    return t;
}

BillTally billsAfterCount(const QString &sessionId, const DateTime &countedAt) {
    BillTally tally;
    for (const auto &stored : billsOf({sessionId})) {
        const Bill &bill = *stored;
        // The comparison is strict, so a bill stamped at the very moment of the count belongs to
        // the count and is not reported as later.
        if (!ofSession(bill, sessionId) || !counted(bill) || !bill.dateTime.isAfter(countedAt)) continue;
        tally.amount += bill.total;
        ++tally.count;
    }
    return tally;
}

BillTally unassignedBillsToday(const std::optional<DateTime> &businessDayStart) {
    const DateTime now = DateTime::now();
    // A business day start that is missing or not before now is replaced by one second before the
    // start of today.
    const DateTime start =
        businessDayStart && businessDayStart->isBefore(now) ? *businessDayStart : now.startOfDay().addSeconds(-1);
    BillTally tally;
    // The bills after the start, in the box's key order as every other figure here.
    BillRepository::Bills bills =
        BillRepository().getBetween(start, DateTime::fromMicrosecondsSinceEpoch(INT64_MAX / 2));
    // Adding doubles in another order can change the last digits, so the bills are sorted by key
    // before they are summed.
    std::sort(bills.begin(), bills.end(),
              [](const auto &a, const auto &b) { return box::Key(a->id) < box::Key(b->id); });
    for (const auto &stored : bills) {
        const Bill &bill = *stored;
        // An empty session id is treated like none at all.
        if (bill.sessionId && !bill.sessionId->isEmpty()) continue;
        if (!counted(bill)) continue;
        tally.amount += bill.total;
        ++tally.count;
    }
    return tally;
}

// Takes each bill at its full total without looking at the payment kind, so a split or settlement
// bill counts whole.
LiveSales liveSalesForSessions(const QStringList &sessionIds) {
    LiveSales live;
    for (const auto &stored : billsOf(sessionIds)) {
        const Bill &bill = *stored;
        if (!counted(bill)) continue;
        ++live.count;
        live.total += bill.total;
    }
    return live;
}

// The period includes its start and excludes its end, so a record on the border of two adjoining
// periods falls into the later one only. A missing bound, or an end not after the start, gives an
// empty result.
ZReportData moneyOut(const std::optional<DateTime> &from, const std::optional<DateTime> &to,
                     const std::vector<PurchaseBill> &purchases) {
    ZReportData out;
    if (!from || !to || !to->isAfter(*from)) return out;
    auto inPeriod = [&](const DateTime &t) { return !t.isBefore(*from) && t.isBefore(*to); };
    for (const auto &expense : DatabaseService::expensesBox().values()) {
        if (!inPeriod(expense->dateTime)) continue;
        ++out.expenseCount;
        out.expenseTotal += expense->amount;
        // The cash figure is a part of expenseTotal, not an addition to it. Spaces and letter case
        // in the method are ignored.
        if (expense->paymentMethod.trimmed().toLower() == QLatin1String("cash")) out.expenseCash += expense->amount;
        const QString category = expense->category.trimmed();
        out.expenseByCategory.add(category.isEmpty() ? QStringLiteral("Other") : category, expense->amount);
    }
    for (const auto &purchase : purchases) {
        if (!inPeriod(purchase.date)) continue;
        ++out.purchaseCount;
        out.purchaseTotal += purchase.grandTotal;
        out.purchaseInputVat += purchase.vatTotal;
        // Only "credit" counts as credit; any other payment type, an empty one included, is booked
        // as cash.
        if (purchase.paymentType.trimmed().toLower() == QLatin1String("credit"))
            out.purchaseCredit += purchase.grandTotal;
        else
            out.purchaseCash += purchase.grandTotal;
    }
    return out;
}

// The period limits only the expenses and purchases. Bills are chosen by their session ids, so
// passing a narrower from or to does not drop any of them.
ZReportData computeZReportData(const QStringList &sessionIds, const std::vector<PurchaseBill> &purchases,
                               const std::vector<CashSession> &sessions, std::optional<DateTime> from,
                               std::optional<DateTime> to) {
    std::vector<CashSession> ordered = sessions;
    // Shifts opened at the same time keep the caller's order. Sorting a copy also makes the front
    // element the earliest opening, which the default start relies on.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CashSession &a, const CashSession &b) { return a.openedAt.isBefore(b.openedAt); });
    const DateTime now = DateTime::now();
    if (!from && !ordered.empty()) from = ordered.front().openedAt;
    if (!to && !ordered.empty()) {
        // The default end is the latest close, with a shift still open ending now: one closed at
        // 14:00 and one open at 18:30 give 18:30.
        for (const auto &s : ordered) {
            const DateTime end = s.closedAt.value_or(now);
            if (!to || end.isAfter(*to)) to = end;
        }
    }
    // Has to come first, because it returns a whole new report that the steps below add to;
    // assigned later, it would wipe their figures.
    ZReportData z = moneyOut(from, to, purchases);
    // The set only decides whether bills are read at all. With no usable id the bill figures stay
    // untouched, while money out and the shift rows are still filled.
    QSet<QString> ids;
    for (const QString &id : sessionIds)
        if (!id.isEmpty()) ids.insert(id);

    if (!ids.isEmpty()) {
        ItemsSold items;
        const Bill *first = nullptr;
        const Bill *last = nullptr;
        double totals = 0;
        bool anyExclusive = false;
        for (const auto &stored : billsOf(sessionIds)) {
            const Bill &bill = *stored;
            if (bill.isCancelled) {
                ++z.cancelledCount;
                z.cancelledTotal += bill.total;
                continue;
            }
            if (bill.paymentMethod == kPending) continue;
            ++z.invoiceCount;
            totals += bill.total;
            z.grossSales += bill.subtotal;
            z.discounts += bill.discountAmount;
            z.roundOff += bill.roundOff;
            z.zoneCharges += bill.zoneCharge;
            z.deliveryCharges += bill.deliveryCharge;
            z.netSales += netOf(bill);
            if (bill.vatInclusive)
                z.anyVatInclusive = true;
            else
                anyExclusive = true;
            // The order of the tests decides the group, and a bill lands in exactly one. A
            // partner's delivery counts for the partner, a delivery that is picked up counts as
            // takeaway, and whatever matches nothing counts as dine-in.
            if (isPartnerBill(bill)) {
                z.partnerTotals.add(*bill.channel, bill.total);
                z.partnerCounts.add(*bill.channel, 1);
            } else if (bill.orderType == QLatin1String("Parcel") ||
                       (bill.orderType == QLatin1String("Delivery") && bill.isPickup)) {
                z.takeawayTotal += bill.total;
                ++z.takeawayCount;
            } else if (bill.orderType == QLatin1String("Delivery")) {
                z.deliveryTotal += bill.total;
                ++z.deliveryCount;
            } else {
                z.dineInTotal += bill.total;
                ++z.dineInCount;
            }
            // Both comparisons are strict, so among bills with the same time the one read first is
            // kept.
            if (!first || bill.dateTime.isBefore(first->dateTime)) first = &bill;
            if (!last || bill.dateTime.isAfter(last->dateTime)) last = &bill;
            // A discount of half a hundredth or less, such as 0.004, does not make a bill a
            // discounted one, though it is still in the discount sum.
            if (bill.discountAmount > 0.005) ++z.discountedCount;
            if (bill.discountType == QStringLiteral("loyalty")) {
                ++z.loyaltyCount;
                // Also contained in z.discounts, so the two must not be added together.
                z.loyaltyDiscount += bill.discountAmount;
            }
            for (const auto &line : bill.items) items.add(line.name, line);
        }
        if (first) z.firstBillNumber = first->billNumber;
        if (last) z.lastBillNumber = last->billNumber;
        // The average is of full bill totals, not net sales: three bills totalling 90 give 30. No
        // bills give 0 instead of a division by zero.
        z.averageBill = z.invoiceCount > 0 ? totals / double(z.invoiceCount) : 0;
        z.mixedVatModes = z.anyVatInclusive && anyExclusive;
        z.topItems = items.top(5);
    }

    // The rows take the amounts stored in each session record and are not recomputed from the
    // bills above. Counter "1" is passed on as an empty name.
    for (const auto &s : ordered) {
        const QString counter = s.effectiveCounterId();
        z.shiftRows.push_back({s.shiftNumber, s.cashierName, s.openedAt, s.closedAt, s.totalSales, s.variance,
                               s.cashSales, s.tillSpend, counter == QLatin1String("1") ? QString() : counter});
    }
    return z;
}

}  // namespace features::dayclose
