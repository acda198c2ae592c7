/*
 * Turns bills and fired parcels into the texts of the sheet's rows. The row functions share the
 * unit wording and the age text, and take the present moment as an argument, so the rows of one
 * pass can agree on it. Nothing is kept between calls.
 */
#include "features/cashier/sheets/pending_bills_model.h"

#include "core/widgets/price_text.h"

namespace features::cashier {

namespace {

bool isReady(OrderStatus status) {
    return status == OrderStatus::ready || status == OrderStatus::served;
}

}  // namespace

QString ageText(const DateTime &since, const DateTime &now) {
    // The division drops the remainder, so 59 seconds give 0 and read "now"; so does a start that
    // lies in the future.
    const int64_t minutes = (now.microsecondsSinceEpoch() - since.microsecondsSinceEpoch()) / 60'000'000;
    if (minutes < 1) return QStringLiteral("now");
    if (minutes < 60) return QStringLiteral("%1m ago").arg(minutes);
    // 135 minutes give 135 / 60 = 2 and 135 % 60 = 15, thus "2h 15m ago".
    return QStringLiteral("%1h %2m ago").arg(minutes / 60).arg(minutes % 60);
}

QString itemsText(int64_t n) {
    return n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n);
}

int64_t pendingBillItemCount(const Bill &bill) {
    int64_t n = 0;
    for (const BillItem &line : bill.items) n += line.quantity;
    return n;
}

PendingBillRowView pendingBillRow(const Bill &bill, const DateTime &now) {
    QString place;
    // A seat is named only along with its table; a bill without a table starts at the item count.
    if (bill.tableNumber) {
        place = QStringLiteral("T%1").arg(*bill.tableNumber);
        if (bill.seatNumber) place += QStringLiteral(" S%1").arg(*bill.seatNumber);
        place += QStringLiteral(" · ");
    }
    return {bill.billNumber,
            place + itemsText(pendingBillItemCount(bill)) + QStringLiteral(" · ") + ageText(bill.dateTime, now),
            PriceText::format(bill.total)};
}

FiredParcelRowView firedParcelRow(const FiredParcel &parcel, const DateTime &now) {
    // The pointers lead into `parcel` and are used just within this call. The primary order's
    // lines come first, so they also come first among the three names.
    std::vector<const WaiterOrderItem *> lines;
    for (const WaiterOrderItem &line : parcel.primary.items) lines.push_back(&line);
    int64_t added = 0;
    for (const WaiterOrder &child : parcel.children)
        for (const WaiterOrderItem &line : child.items) {
            lines.push_back(&line);
            // Counts units of the child orders alone. A primary line of 2 at 100 and a child line
            // of 1 at 50 give n = 3, added = 1 and approx = 250.
            added += line.quantity;
        }
    int64_t n = 0;
    double approx = 0;
    QStringList names;
    for (const WaiterOrderItem *line : lines) {
        n += line->quantity;
        approx += line->price * double(line->quantity);
        if (names.size() < 3) names << line->name;
    }
    QString named = names.join(QStringLiteral(", "));
    if (named.isEmpty()) named = QStringLiteral("%1 items").arg(n);
    QString detail = itemsText(n);
    if (added >= 1) detail += QStringLiteral(" (+%1 added)").arg(added);
    detail += QStringLiteral(" · ≈") + PriceText::format(approx) + QStringLiteral(" · ") +
              ageText(parcel.primary.createdAt, now);
    // The primary order's status decides; the children's are not looked at.
    const bool ready = isReady(parcel.primary.status);
    return {QStringLiteral("#") + parcel.primary.displayOrderNumber(), named, detail,
            ready ? QStringLiteral("READY · BILL") : QStringLiteral("BILL"), ready};
}

PendingBillsView pendingBillsView(const std::vector<std::shared_ptr<Bill>> &bills,
                                  const std::vector<FiredParcel> &parcels) {
    PendingBillsView view;
    view.empty = bills.empty() && parcels.empty();
    // Parcels do not enter the sum, so with parcels alone the total stays blank while the view is
    // not empty.
    if (bills.empty()) return view;
    double sum = 0;
    for (const auto &bill : bills) sum += bill->total;
    view.total = PriceText::format(sum);
    return view;
}

namespace pending_texts {

QString voidQuestion(const Bill &bill) {
    // The two-argument arg fills both places in one pass, so a percent sign in the bill number is
    // not taken for a place marker.
    return QStringLiteral("Void %1 · %2?").arg(bill.billNumber, PriceText::format(bill.total));
}

}  // namespace pending_texts

}  // namespace features::cashier
