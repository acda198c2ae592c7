// After the second day, computed here from what the cloud stores: every bill adds up, each
// series is numbered without gaps, the stored bills are exactly the ones the day made, each
// kitchen order of the floor and the road is billed by exactly one bill, and each closed shift's
// stored figures are its bills' to the paisa.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/money_checks.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace e2e {

void checkTheSecondDaysBills(DayRun &run) {
    run.step(QStringLiteral("the cloud's bills of both days add up, each series without gaps, each one the day made; "
                            "each shift's figures are its bills'"),
             [&] {
                 const CloudReader cloud = ownerCloud(run);
                 QList<QVariantMap> bills;
                 QStringList numbers;
                 QHash<QString, int> byNumber;
                 QSet<QString> voided;
                 for (const auto &doc : cloud.documents(QStringLiteral("bills"))) {
                     // The year of bills planted in the till's box stands for history the cloud had long
                     // before; the till may push some of it again: not the days' bills.
                     if (doc.first.startsWith(QLatin1String("e2e-earlier-"))) continue;
                     bills.append(doc.second);
                     const QString number = doc.second.value(QStringLiteral("billNumber")).toString();
                     numbers.append(number);
                     ++byNumber[number];
                     if (doc.second.value(QStringLiteral("isCancelled")).toBool()) voided.insert(number);
                 }
                 checkBillArithmetic(bills, cloud.document(QString()).value(QStringLiteral("gstPercentage")).toDouble());
                 checkNumbering(numbers);
                 checkLedger(run.day(), bills);
                 // A kitchen order that carries a bill number is billed by exactly that one bill; a
                 // voided bill's order is cancelled with it.
                 for (const auto &doc : cloud.documents(QStringLiteral("waiter_orders"))) {
                     const QString number = doc.second.value(QStringLiteral("billNumber")).toString();
                     if (number.isEmpty()) continue;
                     if (byNumber.value(number) != 1)
                         throw DriverError(QStringLiteral("kitchen order %1 names bill %2, which the cloud holds %3 times")
                                               .arg(doc.first, number)
                                               .arg(byNumber.value(number)));
                     const QString status = doc.second.value(QStringLiteral("status")).toString();
                     if (voided.contains(number) != (status == QLatin1String("cancelled")))
                         throw DriverError(QStringLiteral("kitchen order %1 is %2 while its bill %3 is %4")
                                               .arg(doc.first, status, number,
                                                    voided.contains(number) ? QStringLiteral("voided")
                                                                            : QStringLiteral("live")));
                 }
                 // Each closed shift's stored figures are its own bills', to the paisa, counter by counter.
                 const auto paise = [](double amount) { return qint64(std::llround(amount * 100.0)); };
                 for (const auto &doc : cloud.documents(QStringLiteral("cash_sessions"))) {
                     const QVariantMap &shift = doc.second;
                     if (shift.value(QStringLiteral("status")).toString() != QLatin1String("closed")) continue;
                     QHash<QString, double> sums;
                     int count = 0;
                     for (const QVariantMap &bill : bills) {
                         if (bill.value(QStringLiteral("sessionId")).toString() != doc.first ||
                             bill.value(QStringLiteral("isCancelled")).toBool())
                             continue;
                         const double total = bill.value(QStringLiteral("total")).toDouble();
                         sums[QStringLiteral("totalSales")] += total;
                         const QString method = bill.value(QStringLiteral("paymentMethod")).toString();
                         if (method == QLatin1String("Cash")) sums[QStringLiteral("cashSales")] += total;
                         if (method == QLatin1String("Card")) sums[QStringLiteral("cardSales")] += total;
                         if (method == QLatin1String("UPI")) sums[QStringLiteral("upiSales")] += total;
                         ++count;
                     }
                     for (const QString &figure : {QStringLiteral("totalSales"), QStringLiteral("cashSales"),
                                                   QStringLiteral("cardSales"), QStringLiteral("upiSales")})
                         if (paise(shift.value(figure).toDouble()) != paise(sums.value(figure)))
                             throw DriverError(QStringLiteral("shift %1 (counter %2) stores %3 %4, its bills add up to %5")
                                                   .arg(doc.first, shift.value(QStringLiteral("counterId")).toString(),
                                                        figure)
                                                   .arg(shift.value(figure).toDouble(), 0, 'f', 2)
                                                   .arg(sums.value(figure), 0, 'f', 2));
                     if (shift.value(QStringLiteral("billCount")).toInt() != count)
                         throw DriverError(QStringLiteral("shift %1 stores %2 bills, it has %3")
                                               .arg(doc.first)
                                               .arg(shift.value(QStringLiteral("billCount")).toInt())
                                               .arg(count));
                 }
                 run.figure(QStringLiteral("bills in the cloud after the second day: %1, sales %2")
                                .arg(bills.size())
                                .arg(salesOf(bills), 0, 'f', 2));
             });
}

}  // namespace e2e
