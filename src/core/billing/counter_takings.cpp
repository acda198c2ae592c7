/*
 * Books bills into a fixed array with one row per counter. The slot is worked out from the bill
 * alone and the prefix passed in, so live and voided bills of one counter meet in the same row as
 * long as callers keep to one prefix. The inherited takings do their own share of each live bill,
 * and the columns here add what those leave out. Two arrays are merged slot by slot.
 */
#include "core/billing/counter_takings.h"

#include "core/billing/series_labels.h"
#include "models/order_status.h"

namespace counter_takings {

namespace {

int slotOfKey(QStringView key) {
    if (key.size() == 1 && key[0] >= QLatin1Char('1') && key[0] <= QLatin1Char('9')) return key[0].unicode() - '0';
    if (key == QLatin1String("W")) return kWindowsTill;
    return kUnknown;
}

// Which column a payment method fills beside the bill's cash, card and credit portions.
enum class Column { upi, cod, pending, online, other, none };

// The fixed names are tested first, then the settlement methods; a custom method gets its column
// only when none of these match. Whatever remains fills no extra column.
Column columnOf(const Bill &bill) {
    const QString &method = bill.paymentMethod;
    if (method == QLatin1String("UPI")) return Column::upi;
    if (method == QLatin1String("COD")) return Column::cod;
    if (method == QLatin1String("Pending")) return Column::pending;
    if (OrderChannel::isSettlementMethod(method)) return Column::online;
    return bill.isCustomMethod() ? Column::other : Column::none;
}

}  // namespace

int slotOf(const Bill &bill, const QString &billPrefix) {
    if (bill.counterId) {
        const QStringView id = QStringView(*bill.counterId).trimmed();
        // An id with text in it settles the matter, and the bill number is not consulted: "3"
        // gives 3, "12" or "x" gives 1. A blank id falls through to the number's marker.
        if (!id.isEmpty())
            return id.size() == 1 && id[0] >= QLatin1Char('1') && id[0] <= QLatin1Char('9') ? id[0].unicode() - '0' : 1;
    }
    const QString marker = markerOfBillNumber(bill.billNumber, billPrefix);
    if (marker.isEmpty()) return 1;
    // Judged by its second character: "C3" gives 3. A marker of another length goes in whole, so
    // "W" gives 10 and an unrecognised one 11.
    if (marker.size() == 2) return slotOfKey(QStringView(marker).mid(1));
    return slotOfKey(marker);
}

QString keyOfSlot(int slot) {
    if (slot == kWindowsTill) return QStringLiteral("W");
    if (slot == kUnknown) return QStringLiteral("?");
    // Holds for slots 1 to 9 only, where adding to the character 0 yields one digit.
    return QString(QChar(u'0' + slot));
}

void addLive(Slots &counters, const Bill &bill, const QString &billPrefix) {
    Takings &row = counters[std::size_t(slotOf(bill, billPrefix))];
    row.met = true;
    const Column column = columnOf(bill);
    if (column == Column::pending) {
        // Returns before addBill, so a pending bill's total never enters the row's sales until the
        // bill has another method.
        ++row.pendingCount;
        row.pendingTotal += bill.total;
        return;
    }
    row.addBill(bill);
    switch (column) {
        case Column::cod: row.cod += bill.total; break;
        case Column::online: row.online += bill.total; break;
        case Column::other: row.other += bill.total; break;
        case Column::upi:  // taken whole by the bill's takings
        case Column::pending:
        case Column::none: break;
    }
}

void addVoided(Slots &counters, const Bill &bill, const QString &billPrefix) {
    Takings &row = counters[std::size_t(slotOf(bill, billPrefix))];
    row.met = true;
    ++row.voidCount;
    row.voidTotal += bill.total;
}

void addLater(Slots &counters, const Slots &later) {
    for (std::size_t i = 0; i < counters.size(); ++i) {
        Takings &to = counters[i];
        const Takings &from = later[i];
        to.met = to.met || from.met;
        to.addLater(from);
        to.pendingCount += from.pendingCount;
        to.voidCount += from.voidCount;
        // The inherited addLater covers the inherited figures; the fields added by Takings are
        // summed here, so a new amount needs its place in this list or it is lost when days are
        // merged.
        for (auto field : {&Takings::cod, &Takings::online, &Takings::other, &Takings::pendingTotal, &Takings::voidTotal})
            to.*field += from.*field;
    }
}

}  // namespace counter_takings
