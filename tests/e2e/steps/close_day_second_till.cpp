// Till 2's own cash sale, then its close: its cashier counts what the shift's own bills put in the
// drawer (the float plus the cash bills stamped to that shift, as the test sums them from the
// cloud), the cloud's shift of counter 2 expects exactly that, and its Z report shows the sales
// those bills add up to.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/owner_cloud.h"
#include "steps/parcel_sale.h"
#include "steps/second_day_steps.h"

#include "features/dayclose/object_names.h"

#include <QRegularExpression>

#include <cmath>

namespace e2e {

namespace dayclose = features::dayclose::names;

namespace {

// Rounds to whole paise before comparing, because sums of doubles carry tiny errors: 0.1 + 0.2 is
// not exactly 0.3, but both give 30 here.
qint64 paise(double amount) {
    return std::llround(amount * 100.0);
}

// The first amount in a shown value ("₹1,000.00"); -1 without one.
double shownAmount(const QString &text) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(-?\\d[\\d,]*(?:\\.\\d+)?)")).match(text);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char(',')).toDouble() : -1;
}

// What the cloud's bills stamped to one shift add up to, summed here on their own.
struct ShiftBills {
    // Cash and card need not add up to the total, since a bill paid another way, such as by UPI,
    // is counted only in the total. Voided bills appear only in their own count.
    double cash = 0;
    double card = 0;
    double total = 0;
    int made = 0;
    int voided = 0;
};

ShiftBills billsOfShift(const CloudDocuments &bills, const QString &shiftId) {
    ShiftBills s;
    for (const auto &doc : bills) {
        const QVariantMap &bill = doc.second;
        // The shift stamped on the bill decides, not its time or its counter.
        if (bill.value(QStringLiteral("sessionId")).toString() != shiftId) continue;
        if (bill.value(QStringLiteral("isCancelled")).toBool()) {
            // A voided bill is counted and then left out of the money and of made, because the
            // drawer kept nothing from it.
            ++s.voided;
            continue;
        }
        const double total = bill.value(QStringLiteral("total")).toDouble();
        const QString method = bill.value(QStringLiteral("paymentMethod")).toString();
        // A split bill adds a part to cash and a part to card but its total only once: 300 paid as
        // 100 and 200 gives cash 100, card 200 and total 300.
        if (method == QLatin1String("Cash")) s.cash += total;
        if (method == QLatin1String("Split")) s.cash += bill.value(QStringLiteral("splitCash")).toDouble();
        if (method == QLatin1String("Card")) s.card += total;
        if (method == QLatin1String("Split")) s.card += bill.value(QStringLiteral("splitCard")).toDouble();
        s.total += total;
        ++s.made;
    }
    return s;
}

bool ofCounter2(const QVariantMap &shift) {
    // Compared as text, so a counter stored as the number 2 matches as well as the string.
    return shift.value(QStringLiteral("counterId")).toString() == QLatin1String("2");
}

// The name by which the run finds this device. Both functions below must use the same one.
const QString kSecondTill = QStringLiteral("till2");

}  // namespace

void secondTillSellsForCash(DayRun &run) {
    Device &second = run.device(kSecondTill);
    run.step(QStringLiteral("till 2: the loopback printer, then a cash parcel sale of its own, stamped to counter 2's shift"),
             [&] {
                 tillConnectsTheLoopbackPrinter(run, second);
                 // 140 with 5 % GST: 147.
                 ParcelSale sale{QStringLiteral("till 2's cash sale"), QStringLiteral("Veg Biryani"), false, QString(),
                                 QStringLiteral("Cash"), QStringLiteral("₹147"), 147};
                 // Sends the sale to till 2. It has to be set before sellParcel runs.
                 sale.till = &second;
                 sellParcel(run, sale);
                 // Read straight after the sale, because the last bill in the run's ledger is this
                 // one only until another sale is made.
                 const QString number = run.day().bills.last().number;
                 QVariantMap stored;
                 // The bill may reach the cloud some time after the sale, so the bills are read
                 // again until its number is found. The search also keeps the document for the
                 // checks below.
                 ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const CloudDocuments &bills) {
                     for (const auto &doc : bills)
                         if (doc.second.value(QStringLiteral("billNumber")).toString() == number) stored = doc.second;
                     return !stored.isEmpty();
                 });
                 // Looked up in the cloud and not on the till, so the bill's stamp is compared
                 // with the shift that the cloud itself holds as open.
                 QString openShift;
                 for (const auto &doc : ownerCloud(run).documents(QStringLiteral("cash_sessions")))
                     if (ofCounter2(doc.second) && doc.second.value(QStringLiteral("status")).toString() == QLatin1String("open"))
                         openShift = doc.first;
                 // The three stamps are checked together and the message gives all of them. A bill
                 // stamped to the right counter but to another shift fails as well.
                 if (stored.value(QStringLiteral("counterId")).toString() != QLatin1String("2") ||
                     stored.value(QStringLiteral("sessionId")).toString() != openShift ||
                     stored.value(QStringLiteral("paymentMethod")).toString() != QLatin1String("Cash"))
                     throw DriverError(QStringLiteral("till 2's bill %1 is stored on counter \"%2\", shift \"%3\", paid by \"%4\"; "
                                                      "counter 2's open shift is %5")
                                           .arg(number, stored.value(QStringLiteral("counterId")).toString(),
                                                stored.value(QStringLiteral("sessionId")).toString(),
                                                stored.value(QStringLiteral("paymentMethod")).toString(), openShift));
                 run.figure(QStringLiteral("till 2's cash sale: bill %1 of 147.00 on counter 2's shift").arg(number));
             });
}

void closeDaySecondTill(DayRun &run) {
    Device &second = run.device(kSecondTill);
    // These three are filled by the first step and read by the later ones, so the steps must stay
    // in this order.
    QString shiftId;
    ShiftBills own;
    double counted = 0;
    run.step(QStringLiteral("till 2: the cashier counts the float plus the cash of the shift's own bills and closes"), [&] {
        // Read before the close, because the shift is found by its status "open", which closing
        // changes.
        const CloudReader cloud = ownerCloud(run);
        double openingFloat = 0;
        for (const auto &doc : cloud.documents(QStringLiteral("cash_sessions")))
            if (ofCounter2(doc.second) && doc.second.value(QStringLiteral("status")).toString() == QLatin1String("open")) {
                shiftId = doc.first;
                openingFloat = doc.second.value(QStringLiteral("openingFloat")).toDouble();
            }
        // Stops before the till is touched, since without a shift there is nothing to count.
        if (shiftId.isEmpty()) throw DriverError(QStringLiteral("the cloud holds no open shift of counter 2 to close"));
        // Summed from the bills and not from the till's own expected figure, so the count is an
        // independent test of that figure.
        own = billsOfShift(cloud.documents(QStringLiteral("bills")), shiftId);
        // Only cash belongs in the drawer: with a float of 500, 147 in cash and 200 by card, the
        // cashier counts 647.
        counted = openingFloat + own.cash;
        tillClosesShiftCounting(second, QString::number(counted, 'f', 2));
        run.figure(QStringLiteral("counter 2's shift: %1 bill(s), %2 in cash, counted %3")
                       .arg(own.made)
                       .arg(own.cash, 0, 'f', 2)
                       .arg(counted, 0, 'f', 2));
    });
    run.step(QStringLiteral("the cloud's shift of counter 2 expected what was counted, and stores its bills' sales"), [&] {
        // The close may take time to reach the cloud. The wait follows the id kept from the first
        // step and not the counter, which may have other shifts.
        const CloudDocuments shifts = ownerDocumentsUntil(run, QStringLiteral("cash_sessions"), [&](const CloudDocuments &docs) {
            for (const auto &doc : docs)
                if (doc.first == shiftId) return doc.second.value(QStringLiteral("status")).toString() == QLatin1String("closed");
            return false;
        });
        // Picks the same shift out of the documents that ended the wait, so the figures below come
        // from the state in which it was closed.
        QVariantMap shift;
        for (const auto &doc : shifts)
            if (doc.first == shiftId) shift = doc.second;
        // Expected and counted cash must both equal the count made from the bills, which leaves a
        // variance of 0. The other three hold the stored sales against the same bills.
        const struct {
            const char *field;
            double want;
        } figures[] = {{"expectedCash", counted}, {"countedCash", counted}, {"variance", 0},
                       {"cashSales", own.cash},   {"cardSales", own.card},  {"totalSales", own.total}};
        // Comes before the figures, so a shift that did not close is reported as that and not as a
        // wrong amount.
        if (shift.value(QStringLiteral("status")).toString() != QLatin1String("closed"))
            throw DriverError(QStringLiteral("counter 2's shift %1 is %2 after its close")
                                  .arg(shiftId, shift.value(QStringLiteral("status")).toString()));
        for (const auto &f : figures) {
            const double stored = shift.value(QLatin1String(f.field)).toDouble();
            // Compared in whole paise, so rounding noise in the sums is not taken for a
            // difference.
            if (paise(stored) != paise(f.want))
                throw DriverError(QStringLiteral("counter 2's closed shift stores %1 %2, its bills and count make %3")
                                      .arg(QLatin1String(f.field))
                                      .arg(stored, 0, 'f', 2)
                                      .arg(f.want, 0, 'f', 2));
        }
        // The stored count is held against the bills that were not voided.
        if (shift.value(QStringLiteral("billCount")).toInt() != own.made)
            throw DriverError(QStringLiteral("counter 2's closed shift stores %1 bills, the cloud stamps %2 to it")
                                  .arg(shift.value(QStringLiteral("billCount")).toInt())
                                  .arg(own.made));
    });
    run.step(QStringLiteral("till 2: the Z report shows the sales of the shift's own bills"), [&] {
        const struct {
            QString label;
            double want;
        } rows[] = {{QStringLiteral("Cash"), own.cash}, {QStringLiteral("Card"), own.card},
                    {QStringLiteral("Total sales"), own.total}};
        // The labels are also the keys by which the report's rows are found, so they must match
        // its wording exactly.
        for (const auto &row : rows) {
            const auto shown = second.control(dayclose::zReportSalesValue(row.label));
            // A missing row, or one without a number, becomes -1. The sums of the bills are not
            // negative, so that fails the comparison and is not read as 0.
            const double amount = shown ? shownAmount(shown->text) : -1;
            if (paise(amount) != paise(row.want))
                throw DriverError(QStringLiteral("till 2's Z report shows %1 as \"%2\", its bills add up to %3")
                                      .arg(row.label, shown ? shown->text : QStringLiteral("nothing"))
                                      .arg(row.want, 0, 'f', 2));
        }
        const auto bills = second.control(dayclose::zReportSalesValue(QStringLiteral("Bills / Voids")));
        // One row holds both counts: one bill and no void must read "1 / 0".
        const QString want = QStringLiteral("%1 / %2").arg(own.made).arg(own.voided);
        if (!bills || bills->text != want)
            throw DriverError(QStringLiteral("till 2's Z report counts bills / voids as \"%1\", not %2")
                                  .arg(bills ? bills->text : QStringLiteral("nothing"), want));
        // The report is put away only after its rows have been read. Waiting for it to go leaves
        // the till clear for whatever follows.
        second.click(dayclose::kZReportDone);
        second.waitGone(dayclose::kZReport);
    });
}

}  // namespace e2e
